/*
 * Turns crawl results into the Sitemap tab's CSV rows: page URLs kept by is_sitemap_page, and one
 * row per cross-check finding.
 */
#include "export/sitemap_csv.h"

#include "audit/sitemap/sitemap.h"

namespace export_ {

const std::vector<std::string>& sitemap_urls_csv_headers() {
    static const std::vector<std::string> h = {"URL", "HTTP Status", "Title"};
    return h;
}

const std::vector<std::string>& live_crosscheck_csv_headers() {
    static const std::vector<std::string> h = {"Issue Type", "URL", "Details"};
    return h;
}

std::vector<CsvRow> sitemap_urls_csv_rows(std::span<const crawler::CrawledPage> pages) {
    std::vector<CsvRow> rows;
    for (const crawler::CrawledPage& p : pages) {
        // The filter decides how many pages are kept, so this list is not reserved ahead, unlike
        // the findings list below.
        if (audit::sitemap::is_sitemap_page(p)) rows.push_back({p.url, std::to_string(p.status), p.title});
    }
    return rows;
}

std::vector<CsvRow> live_crosscheck_csv_rows(
    std::span<const audit::sitemap::SitemapCrossCheckItem> findings) {
    std::vector<CsvRow> rows;
    rows.reserve(findings.size());
    for (const auto& f : findings) rows.push_back({std::string(label(f.kind)), f.url, f.message});
    return rows;
}

}  // namespace export_
