// The URL parser against the web-platform-tests conformance tables in
// tests/data/url: every case whose base or result is http(s), and every
// failure case whose base or input is http(s), must parse exactly as listed;
// each domain of toascii.json must give the listed host inside an https URL.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "crawler/url.h"

namespace {

using crawler::Url;
using nlohmann::json;

json load(const std::string& name) {
    std::ifstream f(std::string(ORVANE_TESTDATA_DIR) + "/url/" + name, std::ios::binary);
    EXPECT_TRUE(f) << name;
    std::stringstream ss;
    ss << f.rdbuf();
    return json::parse(ss.str());
}

bool is_http_text(const std::string& s) {
    // The scheme as the parser reads it: leading C0 controls and spaces,
    // tabs and newlines do not count, letter case does not matter.
    std::string t;
    for (char c : s) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (t.empty() && static_cast<unsigned char>(c) <= 0x20) continue;
        t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (t.size() == 6) break;
    }
    return t.rfind("http:", 0) == 0 || t.rfind("https:", 0) == 0;
}

// Cases we do not meet, keyed by input and base, with the reason.
const std::map<std::pair<std::string, std::string>, std::string>& skipped_url_cases() {
    static const std::map<std::pair<std::string, std::string>, std::string> cases = {
    };
    return cases;
}

const std::map<std::string, std::string>& skipped_toascii_cases() {
    static const std::map<std::string, std::string> cases = {
        {"x01234567890123456789012345678901234567890123456789012345678901\u2020",
         "libidn2 refuses an A-label longer than 63 bytes, a DNS limit the URL rules do not apply"},
    };
    return cases;
}

// The parts of a parsed URL as the conformance table writes them.
std::string describe(const Url& u) {
    const std::string host(u.host().value_or(""));
    const std::string port = u.port() ? std::to_string(*u.port()) : "";
    const std::string query(u.query().value_or(""));
    const std::string fragment(u.fragment().value_or(""));
    std::ostringstream o;
    o << "href=" << u.str() << " protocol=" << u.scheme() << ": username=" << u.username()
      << " password=" << u.password() << " host=" << host << (port.empty() ? "" : ":") << port
      << " hostname=" << host << " port=" << port << " pathname=" << u.path()
      << " search=" << (query.empty() ? "" : "?") << query << " hash=" << (fragment.empty() ? "" : "#")
      << fragment;
    return o.str();
}

std::string expected_description(const json& c) {
    std::ostringstream o;
    o << "href=" << c["href"].get<std::string>() << " protocol=" << c["protocol"].get<std::string>()
      << " username=" << c["username"].get<std::string>() << " password=" << c["password"].get<std::string>()
      << " host=" << c["host"].get<std::string>() << " hostname=" << c["hostname"].get<std::string>()
      << " port=" << c["port"].get<std::string>() << " pathname=" << c["pathname"].get<std::string>()
      << " search=" << c["search"].get<std::string>() << " hash=" << c["hash"].get<std::string>();
    return o.str();
}

TEST(UrlConformance, UrlTestData) {
    const json data = load("urltestdata.json");
    int run = 0, passed = 0, skipped = 0, other_schemes = 0;
    std::map<std::pair<std::string, std::string>, bool> skip_seen;
    for (const json& c : data) {
        if (!c.is_object()) continue;
        const std::string input = c["input"].get<std::string>();
        const std::string base_text = c["base"].is_null() ? "" : c["base"].get<std::string>();
        const bool failure = c.value("failure", false);
        const bool selected = is_http_text(base_text) || (!failure && is_http_text(c["href"].get<std::string>())) ||
                              (failure && is_http_text(input));
        std::optional<Url> base;
        if (!base_text.empty()) {
            auto b = Url::parse(base_text);
            ASSERT_TRUE(b.ok()) << "base " << base_text << ": " << b.error();
            base = b.value();
        }
        const auto result = base ? Url::parse(input, *base) : Url::parse(input);

        if (!selected) {
            // Other schemes need only be told apart from http(s).
            if (!failure && result.ok()) {
                ++other_schemes;
                EXPECT_FALSE(result.value().is_http()) << input;
                EXPECT_EQ(std::string(result.value().scheme()) + ":", c["protocol"].get<std::string>()) << input;
            }
            continue;
        }

        ++run;
        const std::string got = result.ok() ? describe(result.value()) : "failure: " + result.error();
        const std::string want = failure ? "failure" : expected_description(c);
        const bool ok = failure ? !result.ok() : (result.ok() && got == want);
        const auto key = std::make_pair(input, base_text);
        const auto skip = skipped_url_cases().find(key);
        if (skip != skipped_url_cases().end()) {
            ++skipped;
            skip_seen[key] = true;
            EXPECT_FALSE(ok) << "listed as not met but passes now, remove it: " << input << " (base " << base_text
                             << ")";
            continue;
        }
        EXPECT_TRUE(ok) << "input: " << input << "\n base: " << base_text << "\n  got: " << got
                        << "\n want: " << want;
        passed += ok;
    }
    for (const auto& [key, reason] : skipped_url_cases()) {
        EXPECT_TRUE(skip_seen.count(key)) << "listed case not in the data: " << key.first;
    }
    std::printf("urltestdata: %d http(s) cases run, %d passed, %d listed as not met; %d other-scheme cases "
                "recognised\n",
                run, passed, skipped, other_schemes);
}

TEST(UrlConformance, ToAscii) {
    const json data = load("toascii.json");
    int run = 0, passed = 0, skipped = 0;
    for (const json& c : data) {
        if (!c.is_object()) continue;
        const std::string input = c["input"].get<std::string>();
        ++run;
        const auto result = Url::parse("https://" + input + "/x");
        std::string got = result.ok() ? std::string(result.value().host().value_or("<none>")) : "failure";
        if (result.ok() && result.value().path() != "/x") got += " with path " + std::string(result.value().path());
        const std::string want = c["output"].is_null() ? "failure" : c["output"].get<std::string>();
        const bool ok = got == want;
        if (skipped_toascii_cases().count(input)) {
            ++skipped;
            EXPECT_FALSE(ok) << "listed as not met but passes now, remove it: " << input;
            continue;
        }
        EXPECT_EQ(got, want) << "input: " << input << (result.ok() ? "" : " (" + result.error() + ")");
        passed += ok;
    }
    std::printf("toascii: %d cases run, %d passed, %d listed as not met\n", run, passed, skipped);
}

}  // namespace
