// The live sitemaps and robots.txt against what the crawl found.

#include <string>
#include <unordered_set>

#include "audit/sitemap/robots_rules.h"
#include "audit/sitemap/sitemap.h"

namespace sitemap {

namespace {

using KeySet = std::unordered_set<std::string>;

constexpr std::string_view kBrokenInSitemap =
    "Listed in live sitemap.xml but returned 4xx/5xx or failed.";
constexpr std::string_view kRedirectInSitemap =
    "Listed in live sitemap.xml but redirects to another URL.";
constexpr std::string_view kNoindexInSitemap = "Listed in live sitemap.xml but marked noindex.";
constexpr std::string_view kSitemapUrlBlocked = "Listed in live sitemap.xml but matches Disallow: ";
constexpr std::string_view kMissingFromSitemap =
    "Healthy 200 OK indexable page not found in live sitemap.xml.";
constexpr std::string_view kPageBlocked = "Crawled URL matches robots.txt Disallow: ";

void add(std::vector<SitemapCrossCheckItem>& out, const std::string& url, std::string message,
         SitemapIssueKind kind) {
    out.push_back(SitemapCrossCheckItem{url, std::move(message), kind});
}

}  // namespace

std::vector<SitemapCrossCheckItem> compute_sitemap_cross_check(
    std::span<const crawler::CrawledPage> pages, std::span<const crawler::BrokenLink> broken,
    std::span<const crawler::RedirectLink> redirects, std::span<const std::string> live_sitemap_urls,
    const std::optional<crawler::RobotsAudit>& robots) {
    KeySet listed;
    KeySet broken_keys;
    KeySet redirect_keys;
    KeySet noindex_keys;
    listed.reserve(live_sitemap_urls.size());
    broken_keys.reserve(broken.size());
    redirect_keys.reserve(redirects.size());
    for (const auto& u : live_sitemap_urls) listed.insert(norm_url_key(u));
    for (const auto& b : broken) broken_keys.insert(norm_url_key(b.url));
    for (const auto& r : redirects) {
        std::string from = norm_url_key(r.requested);
        // A redirect that only adds or drops a trailing slash or changes
        // letter case lands on the URL the sitemap lists.
        if (from == norm_url_key(r.final_url)) continue;
        redirect_keys.insert(std::move(from));
    }
    std::vector<std::string> page_keys(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        page_keys[i] = norm_url_key(pages[i].url);
        if (pages[i].noindex) noindex_keys.insert(page_keys[i]);
    }

    const RobotsRules rules = robots ? RobotsRules(robots->disallow_rules, robots->allow_rules)
                                     : RobotsRules();

    std::vector<SitemapCrossCheckItem> out;
    for (const std::string& u : live_sitemap_urls) {
        const std::string k = norm_url_key(u);
        if (broken_keys.contains(k)) {
            add(out, u, std::string(kBrokenInSitemap), SitemapIssueKind::BrokenInSitemap);
        } else if (redirect_keys.contains(k)) {
            add(out, u, std::string(kRedirectInSitemap), SitemapIssueKind::RedirectInSitemap);
        } else if (noindex_keys.contains(k)) {
            add(out, u, std::string(kNoindexInSitemap), SitemapIssueKind::NoindexInSitemap);
        }
        if (const auto rule = rules.blocking_rule(u)) {
            add(out, u, std::string(kSitemapUrlBlocked) + std::string(*rule),
                SitemapIssueKind::BlockedByRobots);
        }
    }

    if (pages.empty()) return out;

    if (!listed.empty()) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (is_sitemap_page(pages[i]) && !listed.contains(page_keys[i])) {
                add(out, pages[i].url, std::string(kMissingFromSitemap),
                    SitemapIssueKind::MissingFromSitemap);
            }
        }
    }

    // A page the sitemap lists was reported above as the sitemap URL.
    if (!rules.empty()) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (listed.contains(page_keys[i])) continue;
            if (const auto rule = rules.blocking_rule(pages[i].url)) {
                add(out, pages[i].url, std::string(kPageBlocked) + std::string(*rule),
                    SitemapIssueKind::BlockedByRobots);
            }
        }
    }
    return out;
}

}  // namespace sitemap
