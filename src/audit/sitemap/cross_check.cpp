// The live sitemaps and robots.txt against what the crawl found.

#include <cstdint>
#include <string>

#include "audit/sitemap/robots_rules.h"
#include "audit/sitemap/sitemap.h"
#include "audit/url_flags.h"

namespace audit::sitemap {

namespace {

constexpr std::string_view kBrokenInSitemap =
    "Listed in live sitemap.xml but returned 4xx/5xx or failed.";
constexpr std::string_view kRedirectInSitemap =
    "Listed in live sitemap.xml but redirects to another URL.";
constexpr std::string_view kNoindexInSitemap = "Listed in live sitemap.xml but marked noindex.";
// The matching rule text is appended right after this prefix's final space, as it is for
// kPageBlocked.
constexpr std::string_view kSitemapUrlBlocked = "Listed in live sitemap.xml but matches Disallow: ";
constexpr std::string_view kMissingFromSitemap =
    "Healthy 200 OK indexable page not found in live sitemap.xml.";
constexpr std::string_view kPageBlocked = "Crawled URL matches robots.txt Disallow: ";

void add(std::vector<SitemapCrossCheckItem>& out, const std::string& url, std::string message,
         SitemapIssueKind kind) {
    out.push_back(SitemapCrossCheckItem{url, std::move(message), kind});
}

}  // namespace

// Builds one flag table from the crawl, sized for the sitemap URLs as extra entries. It marks
// every live sitemap URL as listed, then walks the sitemap URLs and the crawled pages against
// those flags and the compiled robots.txt rules.
std::vector<SitemapCrossCheckItem> compute_sitemap_cross_check(
    std::span<const crawler::CrawledPage> pages, std::span<const crawler::BrokenLink> broken,
    std::span<const crawler::RedirectLink> redirects, std::span<const std::string> live_sitemap_urls,
    const std::optional<crawler::RobotsAudit>& robots) {
    using audit::detail::kUrlBroken, audit::detail::kUrlListed, audit::detail::kUrlNoindex,
        audit::detail::kUrlRedirected;
    // A redirect that only adds or drops a trailing slash or changes letter
    // case lands on the URL the sitemap lists: it is not marked.
    audit::detail::UrlFlags flags(norm_url_key, pages, broken, redirects, live_sitemap_urls.size());
    // Marked before any lookup, so the page passes below can ask whether the sitemap lists a
    // page's key.
    for (const auto& u : live_sitemap_urls) flags.mark(u, kUrlListed);
    const bool any_listed = !live_sitemap_urls.empty();

    // Without a robots audit the rules are empty, and both Disallow checks below find nothing.
    const RobotsRules rules = robots ? RobotsRules(robots->disallow_rules, robots->allow_rules)
                                     : RobotsRules();

    std::vector<SitemapCrossCheckItem> out;
    for (const std::string& u : live_sitemap_urls) {
        // The lookup goes through norm_url_key, so a sitemap URL that differs from the crawled one
        // only in case, trailing slashes or outer white space still finds its crawl flags.
        const std::uint8_t f = flags.of(u);
        // At most one status finding per URL: broken beats redirect, and redirect beats noindex. A
        // URL that is both broken and noindex is reported only as broken.
        if (f & kUrlBroken) {
            add(out, u, std::string(kBrokenInSitemap), SitemapIssueKind::BrokenInSitemap);
        } else if (f & kUrlRedirected) {
            add(out, u, std::string(kRedirectInSitemap), SitemapIssueKind::RedirectInSitemap);
        } else if (f & kUrlNoindex) {
            add(out, u, std::string(kNoindexInSitemap), SitemapIssueKind::NoindexInSitemap);
        }
        // This check is independent of the status finding, so a broken URL that is also disallowed
        // yields two items.
        if (const auto rule = rules.blocking_rule(u)) {
            add(out, u, std::string(kSitemapUrlBlocked) + std::string(*rule),
                SitemapIssueKind::BlockedByRobots);
        }
    }

    // With no pages the remaining passes have nothing to check.
    if (pages.empty()) return out;

    // listed stays all false when the live sitemap is empty. Then no page is reported missing, and
    // every crawled page goes to the Disallow pass.
    std::vector<bool> listed(pages.size(), false);
    if (any_listed) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            listed[i] = (flags.of(pages[i].url) & kUrlListed) != 0;
        }
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // A healthy page counts as listed when any sitemap URL has the same key, even if the
            // sitemap spells it differently.
            if (is_sitemap_page(pages[i]) && !listed[i]) {
                add(out, pages[i].url, std::string(kMissingFromSitemap),
                    SitemapIssueKind::MissingFromSitemap);
            }
        }
    }

    // A page the sitemap lists was reported above as the sitemap URL.
    if (!rules.empty()) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (listed[i]) continue;
            if (const auto rule = rules.blocking_rule(pages[i].url)) {
                add(out, pages[i].url, std::string(kPageBlocked) + std::string(*rule),
                    SitemapIssueKind::BlockedByRobots);
            }
        }
    }
    return out;
}

}  // namespace audit::sitemap
