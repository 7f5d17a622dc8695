// The cells of the Sitemap tab's two CSV exports: the URLs of the generated
// sitemap and the live-sitemap cross-check.
#include "export/sitemap_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<export_::CsvRow>;

// Builds a page with only the four fields the export reads in these tests set; every other field
// keeps its default.
crawler::CrawledPage page(std::string url, std::uint16_t status, bool noindex, std::string title) {
    crawler::CrawledPage p;
    p.url = std::move(url);
    p.status = status;
    p.noindex = noindex;
    p.title = std::move(title);
    return p;
}

// The expected rows show the filter: statuses 200 and 299 without noindex are kept, while 300, 404
// and the noindex page are dropped. A repeated URL gives a second row in crawl order. Titles pass
// unchanged, including quotes, commas and surrounding spaces.
TEST(SitemapUrlsCsv, HealthyPagesInCrawlOrder) {
    const std::vector<crawler::CrawledPage> pages = {
        page("https://a.test/", 200, false, "Home, \"sweet\" home"),
        page("https://a.test/edge", 299, false, ""),  // an empty title, an empty cell
        page("https://a.test/moved", 300, false, "Moved"),
        page("https://a.test/hidden", 200, true, "Noindex"),
        page("https://a.test/gone", 404, false, "Gone"),
        page("https://a.test/", 200, false, "  Home again "),  // repeated URL, title as stored
    };
    EXPECT_EQ(export_::sitemap_urls_csv_headers(),
              (std::vector<std::string>{"URL", "HTTP Status", "Title"}));
    // Cells hold raw text with no CSV quoting applied, as the comma-and-quote title shows.
    EXPECT_EQ(export_::sitemap_urls_csv_rows(pages),
              (Rows{{"https://a.test/", "200", "Home, \"sweet\" home"},
                    {"https://a.test/edge", "299", ""},
                    {"https://a.test/", "200", "  Home again "}}));
    // An empty crawl yields no rows at all; the header row comes only from the separate headers
    // call.
    EXPECT_TRUE(export_::sitemap_urls_csv_rows({}).empty());
}

TEST(LiveCrossCheckCsv, EveryFindingInOrderWithItsWholeUrl) {
    using K = sitemap::SitemapIssueKind;
    // The URL is 95 characters (15 plus 80), to show the cell keeps the whole URL unshortened.
    const std::string long_url = "https://a.test/" + std::string(80, 'p');
    const std::vector<sitemap::SitemapCrossCheckItem> findings = {
        {long_url, "Listed, but answers HTTP 404", K::BrokenInSitemap},
        {"https://a.test/a", "Blocked by \"Disallow: /a\"", K::BlockedByRobots},
        {"https://a.test/b", "m2", K::MissingFromSitemap},
        {"https://a.test/c", "m3", K::RedirectInSitemap},
        {"https://a.test/d", "m4", K::NoindexInSitemap},
    };
    EXPECT_EQ(export_::live_crosscheck_csv_headers(),
              (std::vector<std::string>{"Issue Type", "URL", "Details"}));
    // Each issue kind maps to its own label in the first column. URL and message pass unchanged,
    // and rows stay in input order.
    EXPECT_EQ(export_::live_crosscheck_csv_rows(findings),
              (Rows{{"Broken in Live Sitemap", long_url, "Listed, but answers HTTP 404"},
                    {"Blocked by robots.txt", "https://a.test/a", "Blocked by \"Disallow: /a\""},
                    {"Missing from Live Sitemap", "https://a.test/b", "m2"},
                    {"Redirect in Live Sitemap", "https://a.test/c", "m3"},
                    {"Noindex in Live Sitemap", "https://a.test/d", "m4"}}));
}

}  // namespace
