#pragma once
// The two CSV exports of the Sitemap tab: the URLs of the generated sitemap
// (one row per healthy crawled page) and the live-sitemap cross-check (one
// row per finding). The tab and headless_scan build their files here.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/rows.h"
#include "crawler/records.h"
#include "export/csv.h"

namespace export_ {

inline constexpr std::string_view kSitemapUrlsCsvFile = "sitemap-urls.csv";
inline constexpr std::string_view kLiveCrossCheckCsvFile = "live-sitemap-crosscheck.csv";

const std::vector<std::string>& sitemap_urls_csv_headers();         // "URL", "HTTP Status", "Title"
const std::vector<std::string>& live_crosscheck_csv_headers();      // "Issue Type", "URL", "Details"

// One row per page that belongs in the generated sitemap (status 200-299,
// not noindex), in crawl order and without removing repeated URLs: its URL,
// its status in decimal and its title as stored.
std::vector<CsvRow> sitemap_urls_csv_rows(std::span<const crawler::CrawledPage> pages);

// One row per finding, in list order: the kind's label, the whole URL, the
// message.
std::vector<CsvRow> live_crosscheck_csv_rows(
    std::span<const audit::sitemap::SitemapCrossCheckItem> findings);

}  // namespace export_
