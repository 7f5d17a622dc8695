#pragma once
// The generated sitemap.xml, robots.txt Disallow matching and the live-sitemap
// cross-check. Pure functions; none of them fails.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/rows.h"
#include "crawler/records.h"

namespace audit::sitemap {

// Pages that belong in the generated sitemap: final status 200-299 and not
// noindex.
bool is_sitemap_page(const crawler::CrawledPage& page);

// Sitemaps 0.9 document of the distinct URLs of the sitemap pages in byte
// order, each with changefreq weekly and priority 0.8; LF after every line.
// With no such page it is the header lines and the closing urlset line.
std::string generate_sitemap_xml(std::span<const crawler::CrawledPage> pages);

// The Disallow rule that keeps a crawler away from `url`, or none. The path
// of an absolute URL is matched (no query, no fragment); any other text is
// matched as a whole. Rules are case-sensitive prefixes in which "*" matches
// any run of characters and a final "$" anchors the end; an empty rule
// matches nothing and "/" matches everything. An Allow rule at least as long
// as every matching Disallow rule lets the URL through (longest match wins,
// ties go to Allow). The rule returned is the first in list order that
// blocks on its own against the matching Allow rules.
std::optional<std::string> url_matches_disallow(std::string_view url,
                                                std::span<const std::string> rules,
                                                std::span<const std::string> allow_rules = {});

// Comparison key of the cross-check: white space trimmed at both ends, every
// trailing "/" removed, ASCII letters lower-cased.
std::string norm_url_key(std::string_view url);

// Disagreements between the live sitemaps, robots.txt and the crawl, in this
// order: per live sitemap URL its status finding (broken, redirect or
// noindex) and its Disallow finding; then healthy pages missing from a
// non-empty live sitemap; then crawled pages outside the live sitemap that a
// Disallow rule blocks. Nothing is de-duplicated.
std::vector<SitemapCrossCheckItem> compute_sitemap_cross_check(
    std::span<const crawler::CrawledPage> pages, std::span<const crawler::BrokenLink> broken,
    std::span<const crawler::RedirectLink> redirects, std::span<const std::string> live_sitemap_urls,
    const std::optional<crawler::RobotsAudit>& robots);

}  // namespace audit::sitemap
