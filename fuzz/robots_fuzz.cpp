// robots.txt reading and Disallow matching. Input: the robots.txt body, then
// after a NUL byte the URLs or paths to match, one per line.
//
// Properties: the rules read are trimmed, free of comments and line breaks,
// listed once, and "/" among them is what disallow_all says; the compiled
// matcher blocks exactly what the literal matching of each rule, with
// longest-match precedence, blocks; and the literal matching of one rule
// agrees with a plain backtracking-free glob match.

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audit/sitemap/robots_rules.h"
#include "audit/sitemap/sitemap.h"
#include "common/text.h"
#include "crawler/robots.h"
#include "fuzz_support.h"

namespace {

using audit::sitemap::rule_matches;

// "*" matches any run of bytes, a final "$" anchors the end, every other byte
// matches itself; an empty rule matches nothing and "/" everything. Kept
// apart from rule_matches on purpose: dynamic programming over the rule's
// positions, one path byte at a time.
bool glob_matches(std::string_view rule, std::string_view path) {
    if (rule.empty()) return false;
    if (rule == "/") return true;
    const bool anchored = rule.ends_with('$');
    if (anchored) rule.remove_suffix(1);
    // at[i]: the first i rule bytes match the path bytes read so far.
    std::vector<char> at(rule.size() + 1, 0), next(rule.size() + 1, 0);
    at[0] = 1;
    for (std::size_t i = 0; i < rule.size() && rule[i] == '*'; ++i) at[i + 1] = 1;
    for (const char c : path) {
        if (!anchored && at[rule.size()]) return true;
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t i = 0; i <= rule.size(); ++i) {
            if (!at[i]) continue;
            if (i < rule.size() && rule[i] == '*') next[i] = 1;
            if (i < rule.size() && rule[i] == c) next[i + 1] = 1;
        }
        for (std::size_t i = 0; i < rule.size(); ++i) {
            if (next[i] && rule[i] == '*') next[i + 1] = 1;
        }
        at.swap(next);
    }
    return at[rule.size()] != 0;
}

// The first Disallow rule, in list order, that matches and is longer than
// every matching Allow rule.
std::optional<std::string> literal_blocking_rule(const std::vector<std::string>& disallow,
                                                 const std::vector<std::string>& allow,
                                                 std::string_view path) {
    std::size_t allow_len = 0;
    for (const std::string& a : allow) {
        if (rule_matches(a, path)) allow_len = std::max(allow_len, a.size());
    }
    for (const std::string& d : disallow) {
        if (d.size() > allow_len && rule_matches(d, path)) return d;
    }
    return std::nullopt;
}

void check_rule_list(const std::vector<std::string>& rules) {
    std::set<std::string_view> seen;
    for (const std::string& r : rules) {
        FUZZ_CHECK(!r.empty() && text::trim_view(r) == r, r);
        FUZZ_CHECK(r.find_first_of("#\r\n") == std::string::npos, r);
        FUZZ_CHECK(seen.insert(r).second, r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::split(fuzz::as_text(data, size), '\0', 2);
    const crawler::RobotsAudit robots = crawler::parse_robots_txt(parts[0]);

    FUZZ_CHECK(robots.content == parts[0], "");
    check_rule_list(robots.disallow_rules);
    check_rule_list(robots.allow_rules);
    check_rule_list(robots.sitemaps);
    const bool has_root =
        std::find(robots.disallow_rules.begin(), robots.disallow_rules.end(), "/") != robots.disallow_rules.end();
    FUZZ_CHECK(robots.disallow_all == has_root, "");
    FUZZ_CHECK(robots.sitemaps.empty() || robots.has_sitemap_directive, "");

    // Paths: the lines after the NUL, then each rule as written, cut short
    // by one byte and followed by more.
    std::vector<std::string> urls;
    for (std::string_view rest = parts[1]; !rest.empty();) {
        const std::size_t nl = rest.find('\n');
        urls.emplace_back(rest.substr(0, nl));
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
    std::vector<std::string> paths;
    for (const auto* list : {&robots.disallow_rules, &robots.allow_rules}) {
        for (const std::string& r : *list) {
            paths.push_back(r);
            paths.push_back(r.substr(0, r.size() - 1));
            paths.push_back(r + "/x.html");
        }
    }
    paths.emplace_back("");

    const audit::sitemap::RobotsRules compiled(robots.disallow_rules, robots.allow_rules);
    for (const std::string& url : urls) {
        const std::string path = audit::sitemap::matching_path(url);
        const auto expected = literal_blocking_rule(robots.disallow_rules, robots.allow_rules, path);
        const auto got = compiled.blocking_rule(url);
        FUZZ_CHECK(got.has_value() == expected.has_value() && (!got || *got == *expected), url);
        FUZZ_CHECK(audit::sitemap::url_matches_disallow(url, robots.disallow_rules, robots.allow_rules) == expected,
                   url);
        paths.push_back(path);
    }
    for (const std::string& path : paths) {
        const auto expected = literal_blocking_rule(robots.disallow_rules, robots.allow_rules, path);
        const auto got = compiled.blocking_rule_for_path(path);
        FUZZ_CHECK(got.has_value() == expected.has_value() && (!got || *got == *expected), path);
    }

    // The glob match is quadratic: a bounded sample of rule and path pairs.
    constexpr std::size_t kSample = 24;
    std::vector<std::string_view> rules(robots.disallow_rules.begin(), robots.disallow_rules.end());
    rules.insert(rules.end(), robots.allow_rules.begin(), robots.allow_rules.end());
    for (std::size_t i = 0; i < rules.size() && i < kSample; ++i) {
        for (std::size_t j = 0; j < paths.size() && j < kSample; ++j) {
            FUZZ_CHECK(rule_matches(rules[i], paths[j]) == glob_matches(rules[i], paths[j]),
                       std::string(rules[i]) + " | " + paths[j]);
        }
    }
    return 0;
}
