/*
 * Tests sitemap::compute_sitemap_cross_check, which checks crawled pages, broken links and
 * redirects against the live sitemap list and the robots.txt rules. Two helpers build a found
 * robots audit and flatten the result into (url, message, kind) tuples, so each test compares
 * whole vectors, order included. The expected vectors fix that order: findings for sitemap entries
 * first, in list order, then findings for crawled pages, in crawl order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/sitemap/sitemap.h"
#include "audit_test_util.h"

namespace {

using audit_test::page;
using audit_test::redirect;
using crawler::BrokenLink;
using crawler::CrawledPage;
using crawler::RedirectLink;
using crawler::RobotsAudit;
using sitemap::SitemapIssueKind;

// Marks the audit as found. Passing std::nullopt to the function instead stands for having no
// robots.txt at all.
RobotsAudit robots(std::vector<std::string> disallow, std::vector<std::string> allow = {}) {
    RobotsAudit r;
    r.found = true;
    r.disallow_rules = std::move(disallow);
    r.allow_rules = std::move(allow);
    return r;
}

using Finding = std::tuple<std::string, std::string, SitemapIssueKind>;

// Keeps the function's order, so EXPECT_EQ prints any difference as readable tuples.
std::vector<Finding> findings(const std::vector<sitemap::SitemapCrossCheckItem>& items) {
    std::vector<Finding> out;
    for (const auto& i : items) out.emplace_back(i.url, i.message, i.kind);
    return out;
}

// Messages are compared as whole strings, so any change to their wording in the checked code fails
// these tests.
constexpr const char* kBroken = "Listed in live sitemap.xml but returned 4xx/5xx or failed.";
constexpr const char* kRedirect = "Listed in live sitemap.xml but redirects to another URL.";
constexpr const char* kNoindex = "Listed in live sitemap.xml but marked noindex.";
constexpr const char* kMissing = "Healthy 200 OK indexable page not found in live sitemap.xml.";

// Disallow messages end with the rule that matched, as written in robots.txt.
std::string listed_blocked(const std::string& rule) {
    return "Listed in live sitemap.xml but matches Disallow: " + rule;
}
std::string page_blocked(const std::string& rule) {
    return "Crawled URL matches robots.txt Disallow: " + rule;
}

// Several inputs give no finding: "/" is listed and healthy, "/hidden-unlisted" is noindex and so
// not counted as missing, and "/private/open" is let back in by its Allow rule. A 204 page counts
// as healthy, and the 404 page is still checked against Disallow.
TEST(SitemapCrossCheck, PassesAndTheirOrder) {
    const std::vector<CrawledPage> pages = {
        page("https://s/"),
        page("https://s/hidden", 200, true),        // listed, noindex
        page("https://s/unlisted"),                 // healthy, missing from sitemap
        page("https://s/empty", 204),               // healthy too
        page("https://s/hidden-unlisted", 200, true),
        page("https://s/private/page"),             // listed and blocked: pass 1 only
        page("https://s/private/unlisted"),         // blocked and missing
        page("https://s/gone", 404),                // blocked by any status
        page("https://s/private/open"),             // allowed back in
    };
    const std::vector<BrokenLink> broken = {{"https://s/broken", "HTTP 404", "https://s/"}};
    const std::vector<RedirectLink> redirects = {
        redirect("https://s/old", "https://s/new"),
        redirect("https://s/both", "https://s/elsewhere"),
        // Letter case or a trailing slash only: not reported.
        redirect("https://s/Slash", "https://s/slash/"),
    };
    const std::vector<std::string> live = {
        "https://s/",
        "  https://S/BROKEN//  ",
        "https://s/old",
        "https://s/hidden",
        "https://s/private/page",
        "https://s/slash",
        "https://s/broken",  // listed twice: reported twice
        "https://s/private/open",
    };
    const auto got = sitemap::compute_sitemap_cross_check(
        pages, broken, redirects, live, robots({"/private", "/gone"}, {"/private/open"}));

    // "/private/unlisted" shows both page findings in a fixed order: missing first, then blocked.
    const std::vector<Finding> want = {
        {"  https://S/BROKEN//  ", kBroken, SitemapIssueKind::BrokenInSitemap},
        {"https://s/old", kRedirect, SitemapIssueKind::RedirectInSitemap},
        {"https://s/hidden", kNoindex, SitemapIssueKind::NoindexInSitemap},
        {"https://s/private/page", listed_blocked("/private"), SitemapIssueKind::BlockedByRobots},
        {"https://s/broken", kBroken, SitemapIssueKind::BrokenInSitemap},
        {"https://s/unlisted", kMissing, SitemapIssueKind::MissingFromSitemap},
        {"https://s/empty", kMissing, SitemapIssueKind::MissingFromSitemap},
        {"https://s/private/unlisted", kMissing, SitemapIssueKind::MissingFromSitemap},
        {"https://s/private/unlisted", page_blocked("/private"), SitemapIssueKind::BlockedByRobots},
        {"https://s/gone", page_blocked("/gone"), SitemapIssueKind::BlockedByRobots},
    };
    EXPECT_EQ(findings(got), want);
}

// Each listed URL gets at most one status finding. "/x" is both a redirect source and noindex, and
// is reported only as a redirect. "/y" is both broken and a redirect source, and is reported only
// as broken. The rule "/" matches every path, so each URL's Disallow finding follows its status
// finding.
TEST(SitemapCrossCheck, StatusFindingPrecedenceThenDisallow) {
    // A redirect source that is also a noindex page is a redirect; with a
    // matching rule it gets a second finding.
    const std::vector<CrawledPage> pages = {page("https://s/x", 200, true)};
    const std::vector<BrokenLink> broken = {{"https://s/y", "Timeout", "https://s/"}};
    const std::vector<RedirectLink> redirects = {redirect("https://s/x", "https://s/z"),
                                                 redirect("https://s/y", "https://s/w")};
    const std::vector<std::string> live = {"https://s/x", "https://s/y"};
    const auto got =
        sitemap::compute_sitemap_cross_check(pages, broken, redirects, live, robots({"/"}));
    const std::vector<Finding> want = {
        {"https://s/x", kRedirect, SitemapIssueKind::RedirectInSitemap},
        {"https://s/x", listed_blocked("/"), SitemapIssueKind::BlockedByRobots},
        {"https://s/y", kBroken, SitemapIssueKind::BrokenInSitemap},
        {"https://s/y", listed_blocked("/"), SitemapIssueKind::BlockedByRobots},
    };
    EXPECT_EQ(findings(got), want);
}

// Without a sitemap, "/a" is not reported as missing. Without robots.txt, the listed 500 page
// "/b/c" gets no finding, while "/a" becomes missing. The rule "/b/" matches "/b/c" as a prefix.
TEST(SitemapCrossCheck, WithoutLiveSitemapOrRobots) {
    const std::vector<CrawledPage> pages = {page("https://s/a"), page("https://s/b/c", 500)};
    // No live sitemap: no pass 1 or 2, but blocked pages are still reported.
    auto got = sitemap::compute_sitemap_cross_check(pages, {}, {}, {}, robots({"/b"}));
    EXPECT_EQ(findings(got),
              (std::vector<Finding>{
                  {"https://s/b/c", page_blocked("/b"), SitemapIssueKind::BlockedByRobots}}));
    // No robots.txt: no Disallow findings at all.
    const std::vector<std::string> live = {"https://s/b/c"};
    got = sitemap::compute_sitemap_cross_check(pages, {}, {}, live, std::nullopt);
    EXPECT_EQ(findings(got), (std::vector<Finding>{{"https://s/a", kMissing,
                                                    SitemapIssueKind::MissingFromSitemap}}));
    // No pages: only the sitemap URLs are looked at.
    got = sitemap::compute_sitemap_cross_check({}, {}, {}, live, robots({"/b/"}));
    EXPECT_EQ(findings(got), (std::vector<Finding>{{"https://s/b/c", listed_blocked("/b/"),
                                                    SitemapIssueKind::BlockedByRobots}}));
}

}  // namespace
