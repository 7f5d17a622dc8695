// The live sitemaps and robots.txt against what the crawl found.

#include <cstdint>
#include <string>

#include "audit/keys.h"
#include "audit/sitemap/robots_rules.h"
#include "audit/sitemap/sitemap.h"

namespace sitemap {

namespace {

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
    // One map from key to the lists it occurs in: a single lookup answers
    // every membership question about a URL.
    enum : std::uint8_t { kListed = 1, kBroken = 2, kRedirect = 4, kNoindex = 8 };
    audit::detail::TextMap<std::uint8_t> seen(live_sitemap_urls.size() + broken.size() +
                                              redirects.size());
    const auto mark = [&seen](const std::string& key, std::uint8_t flag) {
        *seen.try_emplace(key, 0).first |= flag;
    };
    const auto flags_of = [&seen](std::string_view url) -> std::uint8_t {
        const std::uint8_t* f = seen.find(norm_url_key(url));
        return f == nullptr ? 0 : *f;
    };

    for (const auto& u : live_sitemap_urls) mark(norm_url_key(u), kListed);
    for (const auto& b : broken) mark(norm_url_key(b.url), kBroken);
    for (const auto& r : redirects) {
        const std::string from = norm_url_key(r.requested);
        // A redirect that only adds or drops a trailing slash or changes
        // letter case lands on the URL the sitemap lists.
        if (from == norm_url_key(r.final_url)) continue;
        mark(from, kRedirect);
    }
    for (const auto& p : pages) {
        if (p.noindex) mark(norm_url_key(p.url), kNoindex);
    }
    const bool any_listed = !live_sitemap_urls.empty();

    const RobotsRules rules = robots ? RobotsRules(robots->disallow_rules, robots->allow_rules)
                                     : RobotsRules();

    std::vector<SitemapCrossCheckItem> out;
    for (const std::string& u : live_sitemap_urls) {
        const std::uint8_t f = flags_of(u);
        if (f & kBroken) {
            add(out, u, std::string(kBrokenInSitemap), SitemapIssueKind::BrokenInSitemap);
        } else if (f & kRedirect) {
            add(out, u, std::string(kRedirectInSitemap), SitemapIssueKind::RedirectInSitemap);
        } else if (f & kNoindex) {
            add(out, u, std::string(kNoindexInSitemap), SitemapIssueKind::NoindexInSitemap);
        }
        if (const auto rule = rules.blocking_rule(u)) {
            add(out, u, std::string(kSitemapUrlBlocked) + std::string(*rule),
                SitemapIssueKind::BlockedByRobots);
        }
    }

    if (pages.empty()) return out;

    std::vector<bool> listed(pages.size(), false);
    if (any_listed) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            listed[i] = (flags_of(pages[i].url) & kListed) != 0;
        }
        for (std::size_t i = 0; i < pages.size(); ++i) {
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

}  // namespace sitemap
