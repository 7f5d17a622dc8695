/*
 * Tests sitemap generation and the robots rule matching used alongside it. generate_sitemap_xml
 * emits one fixed-format url entry per distinct eligible page, sorted and XML-escaped, and
 * SitemapBuilder must give the same text incrementally as pages arrive in batches. norm_url_key
 * folds a URL into a comparison key. url_matches_disallow, RobotsRules and rule_matches decide
 * which Disallow rule blocks a path, with wildcards, end anchors and longest-match Allow
 * overrides. Two randomised tests compare a fast path with a plain reference: the compiled
 * RobotsRules against rule-by-rule matching, and the builder against the generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "audit/sitemap/robots_rules.h"
#include "audit/sitemap/sitemap.h"
#include "audit/sitemap/sitemap_builder.h"
#include "audit_test_util.h"

namespace {

using audit_test::page;
using crawler::CrawledPage;

// Every expected document starts with this header byte for byte, newlines included.
constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";

// changefreq and priority are the same for every entry, so expected text depends only on which
// URLs appear, their order and their escaping.
std::string entry(const std::string& loc) {
    return "  <url>\n    <loc>" + loc +
           "</loc>\n    <changefreq>weekly</changefreq>\n    <priority>0.8</priority>\n  </url>\n";
}

// An empty page list and a list whose pages are all excluded (status 404, or true as the helper's
// third argument) must give the same empty urlset.
TEST(GenerateSitemapXml, EmptyDocument) {
    const std::string want = std::string(kHead) + "</urlset>\n";
    EXPECT_EQ(sitemap::generate_sitemap_xml({}), want);
    EXPECT_EQ(sitemap::generate_sitemap_xml(std::vector<CrawledPage>{
                  page("https://s/a", 404), page("https://s/b", 200, true)}),
              want);
}

TEST(GenerateSitemapXml, SelectionOrderEscapingAndDeduplication) {
    const std::vector<CrawledPage> pages = {
        page("https://s/b"),
        page("https://s/a/"),
        page("https://s/a"),
        page("https://s/A"),
        page("https://s/b"),  // same text twice: one entry
        page("https://s/no-content", 204),
        page("https://s/early", 199),
        page("https://s/redirect", 300),
        page("https://s/last-ok", 299),
        page("https://s/hidden", 200, true),
        page("https://s/q?x=1&y='2'"),
        page("https://s/<\">"),
        page("https://s/\xC3\xA9"),
    };
    // Entries follow plain byte order of the URL text: '<' or its entity first, 'A' (0x41) before
    // 'a' (0x61), '/a' before '/a/', and the byte 0xC3 after every ASCII byte. Only identical
    // texts are merged, so /a, /a/ and /A stay separate. Statuses 200 through 299 are kept, so 204
    // and 299 appear while 199 and 300 do not. The characters &, <, >, double quote and single
    // quote become entities, and bytes above 0x7F pass through unchanged.
    const std::string want = std::string(kHead) + entry("https://s/&lt;&quot;&gt;") +
                             entry("https://s/A") + entry("https://s/a") + entry("https://s/a/") +
                             entry("https://s/b") + entry("https://s/last-ok") +
                             entry("https://s/no-content") +
                             entry("https://s/q?x=1&amp;y=&apos;2&apos;") +
                             entry("https://s/\xC3\xA9") + "</urlset>\n";
    EXPECT_EQ(sitemap::generate_sitemap_xml(pages), want);
}

TEST(NormUrlKey, TrimsDropsTrailingSlashesAndFoldsAscii) {
    struct Case {
        const char* in;
        const char* key;
    };
    const Case cases[] = {
        {"  HTTPS://Example.com/Path//  ", "https://example.com/path"},
        {"\xC2\xA0https://s/x/\t\n", "https://s/x"},
        {"https://s/\xC3\x89/", "https://s/\xC3\x89"},
        {"///", ""},
        {"https://s/a/ /", "https://s/a/ "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sitemap::norm_url_key(c.in), c.key) << c.in;
}

TEST(UrlMatchesDisallow, Rules) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        const char* url;
        V disallow;
        V allow;
        const char* want;  // nullptr: none
    };
    const Case cases[] = {
        {"no rules", "https://s/x", {}, {}, nullptr},
        {"prefix", "https://s/private-area", {"/private"}, {}, "/private"},
        {"prefix below", "https://s/private/x", {"/private"}, {}, "/private"},
        {"case-sensitive", "https://s/Private", {"/private"}, {}, nullptr},
        {"root matches all", "https://s/", {"/"}, {}, "/"},
        {"root matches non-url text", "not a url", {"/"}, {}, "/"},
        {"root matches empty text", "", {"/"}, {}, "/"},
        {"empty rule never", "https://s/x", {"", "/y"}, {}, nullptr},
        {"path only, not query", "https://s/page?private=1", {"/page?private"}, {}, nullptr},
        {"fragment ignored", "https://s/a#/b", {"/a#"}, {}, nullptr},
        {"non-url text whole", "/private/x?y", {"/private/x?"}, {}, "/private/x?"},
        {"first in list order", "https://s/abc", {"/x", "/a", "/abc"}, {}, "/a"},
        {"url with spaces and host case", "  HTTPS://S.example/dir/f  ", {"/dir/"}, {}, "/dir/"},
        {"empty path is /", "https://s", {"/$"}, {}, "/$"},
        {"dot segments resolved", "https://s/public/../private/x", {"/private"}, {}, "/private"},
        {"percent-encoded path", "https://s/caf\xC3\xA9", {"/caf%C3%A9"}, {}, "/caf%C3%A9"},
        // Wildcards and end anchors.
        {"star", "https://s/files/report.pdf", {"/*.pdf"}, {}, "/*.pdf"},
        {"star needs its literal", "https://s/files/report.doc", {"/*.pdf"}, {}, nullptr},
        {"anchor end", "https://s/report.pdf", {"/*.pdf$"}, {}, "/*.pdf$"},
        {"anchor rejects more", "https://s/report.pdf/x", {"/*.pdf$"}, {}, nullptr},
        {"plain anchor", "https://s/a", {"/a$"}, {}, "/a$"},
        {"plain anchor longer path", "https://s/ab", {"/a$"}, {}, nullptr},
        {"dollar inside is literal", "https://s/a$b", {"/a$b"}, {}, "/a$b"},
        {"several stars", "https://s/a/x/b/y/c", {"/a*b*c"}, {}, "/a*b*c"},
        {"several stars order", "https://s/a/c/b", {"/a*b*c"}, {}, nullptr},
        {"star then anchor", "https://s/shop/cart", {"/shop*$"}, {}, "/shop*$"},
        {"bare star", "https://s/anything", {"*"}, {}, "*"},
        // Allow wins by longest match; ties go to Allow.
        {"longer allow wins", "https://s/private/open/x", {"/private"}, {"/private/open"}, nullptr},
        {"shorter allow loses", "https://s/private/x", {"/private/"}, {"/priv"}, "/private/"},
        {"tie goes to allow", "https://s/page", {"/page"}, {"/page"}, nullptr},
        {"allow root vs disallow root", "https://s/x", {"/"}, {"/"}, nullptr},
        {"allow only where it matches", "https://s/other", {"/"}, {"/open"}, "/"},
        {"wildcard allow", "https://s/private/a.html", {"/private"}, {"/private/*.html"}, nullptr},
        {"shorter wildcard allow loses", "https://s/private/a.html", {"/private"}, {"/*.html"},
         "/private"},
        {"allow pattern length counts", "https://s/p/x.html", {"/p/x"}, {"/*.html"}, nullptr},
        {"reported rule beats the allow", "https://s/abc/x", {"/a", "/abc/"}, {"/ab"}, "/abc/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = sitemap::url_matches_disallow(c.url, c.disallow, c.allow);
        if (c.want == nullptr) {
            // gtest streams the message only when the expectation fails, that is when got holds a
            // value, so the dereference shows the unexpected rule.
            EXPECT_FALSE(got.has_value()) << *got;
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.want);
        }
    }
}

// Reference: every rule tested one by one with the plain definition.
std::optional<std::string> reference_block(const std::string& path,
                                           const std::vector<std::string>& disallow,
                                           const std::vector<std::string>& allow) {
    // The longest matching Allow sets the bar; the first Disallow in list order that is strictly
    // longer and matches blocks, so equal lengths go to Allow. With no matching Allow the bar is
    // 0, so any matching non-empty Disallow blocks and an empty one never can.
    std::size_t allow_len = 0;
    for (const auto& a : allow) {
        if (sitemap::rule_matches(a, path)) allow_len = std::max(allow_len, a.size());
    }
    for (const auto& d : disallow) {
        if (d.size() > allow_len && sitemap::rule_matches(d, path)) return d;
    }
    return std::nullopt;
}

TEST(RobotsRules, CompiledMatcherAgreesWithRuleByRuleMatching) {
    std::mt19937 rng(77);
    // A five-character alphabet keeps random rules short and dense in wildcards, anchors and
    // repeated letters, where matcher edge cases cluster.
    const std::string alphabet = "/ab*$";
    auto word = [&](std::size_t max) {
        std::string s;
        const std::size_t n = rng() % (max + 1);
        for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> disallow(rng() % 6);
        std::vector<std::string> allow(rng() % 4);
        for (auto& r : disallow) r = word(5);
        for (auto& r : allow) r = word(5);
        const sitemap::RobotsRules rules(disallow, allow);
        for (int k = 0; k < 10; ++k) {
            std::string path = word(7);
            // Stars are replaced so only rules carry wildcards; paths can still contain '$' and
            // '/'.
            std::replace(path.begin(), path.end(), '*', 'a');
            const auto got = rules.blocking_rule_for_path(path);
            const auto want = reference_block(path, disallow, allow);
            ASSERT_EQ(got.has_value(), want.has_value()) << "path '" << path << "'";
            if (got) {
                // The exact rule text must agree, not just whether something blocks, so the
                // compiled matcher must pick the same rule when several match.
                ASSERT_EQ(std::string(*got), *want) << "path '" << path << "'";
            }
        }
    }
}

TEST(RuleMatches, WildcardBoundaries) {
    struct Case {
        const char* rule;
        const char* path;
        bool match;
    };
    const Case cases[] = {
        {"$", "", true},          {"$", "/", false},       {"*$", "", true},
        {"/a*a", "/a", false},    {"/a*a", "/aa", true},    {"/*a$", "/ba", true},
        {"/*a$", "/bab", false},  {"/*ab$", "/abab", true}, {"/**", "/", true},
        {"/x*y$", "/xy", true},   {"/x*xy$", "/xy", false}, {"/", "", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sitemap::rule_matches(c.rule, c.path), c.match)
            << "rule '" << c.rule << "' path '" << c.path << "'";
    }
}

// The incremental builder must give the generator's exact text after any
// sequence of frames, including reads between frames and a replaced list.
TEST(SitemapBuilder, MatchesGeneratorAfterRandomBatches) {
    std::mt19937 rng(4242);
    // The URL pool holds near-duplicates that differ only by slash, case or escaped characters,
    // and statuses sit on both sides of the 200 to 299 range, so selection, merging and sorting
    // are all exercised.
    const std::vector<std::string> urls = {"https://s/",  "https://s",    "https://s/A",
                                           "https://s/a", "https://s/a/", "https://s/a&b",
                                           "https://s/\xC3\xA9", "https://s/'q'"};
    const std::uint16_t statuses[] = {199, 200, 204, 299, 300, 404};
    for (int round = 0; round < 40; ++round) {
        std::vector<CrawledPage> pages;
        sitemap::SitemapBuilder builder;
        for (int frame = 0; frame < 30; ++frame) {
            const std::size_t first = pages.size();
            const std::size_t batch = rng() % 6;
            for (std::size_t i = 0; i < batch; ++i) {
                std::string u = urls[rng() % urls.size()];
                if (rng() % 3 == 0) u += std::to_string(rng() % 40);
                // The page list only grows and add_pages gets the index where the new batch
                // starts; with true about one time in five for the helper's third argument.
                pages.push_back(page(u, statuses[rng() % std::size(statuses)], rng() % 5 == 0));
            }
            if (rng() % 25 == 0) {
                pages.erase(pages.begin(), pages.begin() + static_cast<long>(first));
                // After older pages are erased, passing 0 must make the builder drop what it held
                // from the earlier list, since the erased pages must vanish from its output.
                builder.add_pages(pages, 0);
            } else {
                builder.add_pages(pages, first);
            }
            // Skipping some reads checks that the output is still right when several batches
            // arrive between calls to xml().
            if (rng() % 3 == 0) continue;  // not read in every frame
            ASSERT_EQ(builder.xml(), sitemap::generate_sitemap_xml(pages))
                << "round " << round << " frame " << frame;
        }
        ASSERT_EQ(builder.xml(), sitemap::generate_sitemap_xml(pages));
        // clear() must return the builder to the empty document, so the next round starts fresh.
        builder.clear();
        EXPECT_EQ(builder.xml(), sitemap::generate_sitemap_xml({}));
    }
}

}  // namespace
