// URL parsing and resolution against a base, the setters, and the URL helpers
// of the crawl. Input: reference NUL base NUL text; without a base the
// reference is also resolved against a fixed page URL, and the text feeds the
// path and fragment setters and the exclusion patterns.
//
// Properties: every parsed URL reserialises from its own components and
// reparses to itself; the hosts of http(s), ws(s), ftp and file URLs are
// lower-case; a serialised http(s) URL holds only printable ASCII without
// space; the clean form and the typed start URL keep these and lose their
// fragment.

#include <string>

#include "crawler/url.h"
#include "crawler/url_helpers.h"
#include "fuzz_support.h"

namespace {

using crawler::Url;

std::string from_components(const Url& u) {
    std::string s(u.scheme());
    s += ':';
    if (const auto host = u.host()) {
        s += "//";
        if (!u.username().empty() || !u.password().empty()) {
            s += u.username();
            if (!u.password().empty()) {
                s += ':';
                s += u.password();
            }
            s += '@';
        }
        s += *host;
        if (u.port()) s += ':' + std::to_string(*u.port());
    } else if (u.path().starts_with("//")) {
        s += "/.";
    }
    s += u.path();
    if (const auto q = u.query()) {
        s += '?';
        s += *q;
    }
    if (const auto f = u.fragment()) {
        s += '#';
        s += *f;
    }
    return s;
}

void check_url(const Url& u) {
    const std::string& href = u.str();
    FUZZ_CHECK(from_components(u) == href, href);
    const auto again = Url::parse(href);
    FUZZ_CHECK(again.ok(), href);
    FUZZ_CHECK(again.value() == u, href + " -> " + again.value().str());
    const auto host = u.host();
    if (u.is_special() && host) {
        for (const char c : *host) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'), href);
    }
    if (!u.is_http()) return;

    FUZZ_CHECK(host && !host->empty(), href);
    for (const char c : href) {
        const auto b = static_cast<unsigned char>(c);
        FUZZ_CHECK(b > 0x20 && b < 0x7F, href);
    }
    FUZZ_CHECK(u.path().starts_with("/"), href);
    FUZZ_CHECK(u.port() != (u.scheme() == "http" ? 80 : 443), href);
}

void check_helpers(const Url& u, std::string_view text) {
    const Url clean = crawler::clean_url(u);
    check_url(clean);
    FUZZ_CHECK(!clean.fragment(), clean.str());
    FUZZ_CHECK(!u.is_http() || !clean.path().empty(), clean.str());
    FUZZ_CHECK(crawler::same_site(u, clean) == u.host().has_value(), u.str());

    const std::string key = crawler::url_key(u.str());
    FUZZ_CHECK(crawler::url_key(key) == key, u.str());
    (void)crawler::is_non_html_asset(u);
    (void)crawler::should_exclude_url(u.str(), {std::string(text), "/"});

    Url with_path = u;
    with_path.set_path(text);
    check_url(with_path);
    FUZZ_CHECK(with_path.query() == u.query() && with_path.fragment() == u.fragment(), with_path.str());

    Url with_fragment = u;
    with_fragment.set_fragment(text);
    check_url(with_fragment);
    FUZZ_CHECK(with_fragment.fragment().has_value(), with_fragment.str());

    Url without_query = u;
    without_query.clear_query();
    check_url(without_query);
    FUZZ_CHECK(!without_query.query(), without_query.str());
}

const Url& fixed_base() {
    static const Url base = Url::parse("https://www.example.com/dir/page.html?q=1#top").value();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::split(fuzz::as_text(data, size), '\0', 3);
    const std::string_view input = parts[0], base_text = parts[1], text = parts[2];

    if (auto absolute = Url::parse(input)) {
        check_url(absolute.value());
        check_helpers(absolute.value(), text);
    }

    const auto base = base_text.empty() ? common::Result<Url>(fixed_base()) : Url::parse(base_text);
    if (base.ok()) {
        check_url(base.value());
        if (auto joined = Url::parse(input, base.value())) {
            check_url(joined.value());
            check_helpers(joined.value(), text);
        }
    }

    if (auto start = crawler::normalize_start_url(input)) {
        const Url& u = start.value();
        check_url(u);
        FUZZ_CHECK(u.is_http() && !u.fragment(), u.str());
    }
    return 0;
}
