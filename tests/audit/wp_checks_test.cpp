/*
 * Tests build_wp_audit_checks, which turns site-level WordPress signals and the crawled pages into
 * an ordered list of check items, each with a name, status, detail text and recommendation. A site
 * not marked as WordPress gets no items whatever its other signals. A WordPress site gets five
 * fixed items in a set order, followed by thin taxonomy archives, XML-RPC and the exposed version,
 * each only when its condition holds. Page-based items count over page URLs and image sources with
 * case-insensitive matching, and all strings are compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/wordpress/checks.h"

namespace {

using wordpress::WpCheckItem;
using wordpress::WpCheckStatus;

// The defaults (500 words, indexable) keep a page clear of the thin-taxonomy check unless a test
// asks otherwise.
crawler::CrawledPage page_at(std::string url, std::uint64_t words = 500, bool noindex = false) {
    crawler::CrawledPage page;
    page.url = std::move(url);
    page.word_count = words;
    page.noindex = noindex;
    return page;
}

// Only is_wordpress is set; every other signal keeps its default, which gives the bare-site
// results.
wordpress::WordPressSiteSignals wp_site() {
    wordpress::WordPressSiteSignals s;
    s.is_wordpress = true;
    return s;
}

// Returns a pointer into items, so it is valid only while that vector lives; nullptr means the
// check was not emitted.
const WpCheckItem* find_check(const std::vector<WpCheckItem>& items, const std::string& check) {
    for (const auto& item : items)
        if (item.check == check) return &item;
    return nullptr;
}

std::vector<std::string> check_names(const std::vector<WpCheckItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.check);
    return names;
}

TEST(WpChecks, NotWordPressGivesNothing) {
    wordpress::WordPressSiteSignals s;
    s.seo_plugin = "Yoast SEO";
    s.wp_version = "6.5";
    s.cache_header = "x-cache: HIT";
    s.xmlrpc_reachable = true;
    // Plugin, version, cache and XML-RPC signals are all set, yet without is_wordpress the list is
    // empty.
    EXPECT_TRUE(wordpress::build_wp_audit_checks(s, {page_at("https://x.com/?p=1")}).empty());
}

TEST(WpChecks, BareWordPressSiteGetsTheFiveFixedItems) {
    // With no pages the count-based items fall back to their clean results, so Permalinks and
    // Media Library are both Ok.
    const auto items = wordpress::build_wp_audit_checks(wp_site(), {});
    const std::vector<WpCheckItem> expected = {
        {"SEO Plugin", WpCheckStatus::Warning, "No Yoast SEO, Rank Math, or AIOSEO signature found",
         "Install Yoast SEO or Rank Math (free) to manage titles, meta descriptions, and XML "
         "sitemaps."},
        {"Permalink Structure", WpCheckStatus::Ok, "Clean SEO-friendly permalinks detected",
         "No action needed."},
        {"WordPress XML Sitemap", WpCheckStatus::Warning,
         "Neither /sitemap_index.xml nor /wp-sitemap.xml returned 200 OK",
         "Enable XML Sitemaps in Yoast/Rank Math or WordPress settings."},
        {"Page Caching", WpCheckStatus::Warning, "No common WordPress/CDN cache header detected",
         "Enable page caching (e.g., WP Super Cache, W3 Total Cache, LiteSpeed Cache, or "
         "Cloudflare)."},
        {"Media Library WebP", WpCheckStatus::Ok,
         "All scanned /wp-content/uploads/ images use modern formats", "No action needed."},
    };
    // Asserted so the indexed loop never reads past either vector.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].check);
        EXPECT_EQ(items[i].check, expected[i].check);
        EXPECT_EQ(items[i].status, expected[i].status);
        EXPECT_EQ(items[i].details, expected[i].details);
        EXPECT_EQ(items[i].recommendation, expected[i].recommendation);
    }
}

TEST(WpChecks, EveryItemInItsFixedOrder) {
    auto s = wp_site();
    s.seo_plugin = "Rank Math";
    s.cache_header = "x-litespeed-cache: hit";
    s.sitemap_index_ok = true;
    s.wp_sitemap_ok = true;
    s.xmlrpc_reachable = true;
    s.wp_version = "6.4.3";
    // This date-folder URL sits beside a ?p= URL, which shows that the query finding takes the
    // Permalink item.
    auto uploads = page_at("https://blog.example.com/2023/11/hello/");
    // One upper-case .JPG under /wp-content/uploads/ is enough to turn the Media Library item into
    // a Warning.
    uploads.images = {{"https://blog.example.com/wp-content/uploads/a.JPG", "", true}};
    const std::vector<crawler::CrawledPage> pages = {
        page_at("https://blog.example.com/?p=12"), uploads,
        page_at("https://blog.example.com/tag/news/", 10)};

    const auto items = wordpress::build_wp_audit_checks(s, pages);
    EXPECT_EQ(check_names(items),
              (std::vector<std::string>{"SEO Plugin", "Permalink Structure",
                                        "WordPress XML Sitemap", "Page Caching",
                                        "Media Library WebP", "Thin Taxonomy Archives",
                                        "XML-RPC Endpoint", "WP Version Meta Tag"}));
    ASSERT_EQ(items.size(), 8u);
    // With both sitemaps reachable the sitemap_index text is used, and the cache detail quotes the
    // header value exactly.
    const std::pair<WpCheckStatus, std::string> rows[] = {
        {WpCheckStatus::Ok, "Detected Rank Math"},
        // query permalinks win over date folders
        {WpCheckStatus::Critical, "1 URLs use ?p= or ?page_id= query permalinks"},
        {WpCheckStatus::Ok, "/sitemap_index.xml is active (200 OK)"},
        {WpCheckStatus::Ok, "Cache header detected (x-litespeed-cache: hit)"},
        {WpCheckStatus::Warning, "1 legacy PNG/JPG/GIF images in /wp-content/uploads/"},
        {WpCheckStatus::Warning, "1 indexable /tag/, /category/, or /author/ pages have <100 words"},
        {WpCheckStatus::Info, "/xmlrpc.php is publicly reachable"},
        {WpCheckStatus::Info, "Exposed WordPress version 6.4.3 in <meta name=\"generator\">"},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].check);
        EXPECT_EQ(items[i].status, rows[i].first);
        EXPECT_EQ(items[i].details, rows[i].second);
    }
    EXPECT_EQ(items[0].recommendation,
              "Keep plugin updated and verify titles, metas, and schema settings.");
    EXPECT_EQ(items[1].recommendation,
              "In WordPress Settings -> Permalinks, switch to 'Post name' (/post-name/) and set "
              "up 301 redirects.");
    EXPECT_EQ(items[2].recommendation, "Submit sitemap_index.xml in Google Search Console.");
    EXPECT_EQ(items[3].recommendation, "Page caching is active.");
    EXPECT_EQ(items[4].recommendation,
              "Install ShortPixel, Imagify, or WebP Express to auto-convert uploads to WebP.");
    EXPECT_EQ(items[5].recommendation,
              "Set empty tag/author archives to noindex in Yoast/Rank Math, or add unique intro "
              "copy.");
    EXPECT_EQ(items[6].recommendation,
              "Disable XML-RPC if unused to reduce brute-force / pingback server load.");
    EXPECT_EQ(items[7].recommendation,
              "Consider hiding the generator tag for basic security hardening.");
}

TEST(WpChecks, PermalinkCounts) {
    struct Case {
        const char* name;
        std::vector<std::string> urls;
        WpCheckStatus status;
        std::string details;
    };
    // '?PAGE_ID=' matches in any case and '&p=' after another parameter counts, but '?paged=' does
    // not. A date folder needs a slash, four digits, a slash, two digits and a trailing slash:
    // '/2024/05' without the final slash fails, and '/12345/06/' fails because the digit before
    // '2345' is not a slash.
    const Case cases[] = {
        {"query permalinks counted per page",
         {"https://x.com/?p=12", "https://x.com/?PAGE_ID=3", "https://x.com/?lang=en&p=7",
          "https://x.com/2024/01/post/", "https://x.com/about/"},
         WpCheckStatus::Critical,
         "3 URLs use ?p= or ?page_id= query permalinks"},
        {"paged is not a query permalink", {"https://x.com/blog/?paged=2"}, WpCheckStatus::Ok,
         "Clean SEO-friendly permalinks detected"},
        {"date folders",
         {"https://x.com/2024/05/post/", "https://x.com/archive/1999/12/", "https://x.com/a/"},
         WpCheckStatus::Warning, "2 URLs include /YYYY/MM/ date folders"},
        {"one-digit month and five-digit year are not date folders",
         {"https://x.com/2024/5/post/", "https://x.com/12345/06/x", "https://x.com/2024/05"},
         WpCheckStatus::Ok, "Clean SEO-friendly permalinks detected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<crawler::CrawledPage> pages;
        for (const auto& url : c.urls) pages.push_back(page_at(url));
        const auto items = wordpress::build_wp_audit_checks(wp_site(), pages);
        const auto* item = find_check(items, "Permalink Structure");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->status, c.status);
        EXPECT_EQ(item->details, c.details);
        // Only the Warning has its own recommendation checked here; the Critical one is checked in
        // EveryItemInItsFixedOrder.
        if (c.status == WpCheckStatus::Warning) {
            EXPECT_EQ(item->recommendation,
                      "Consider 'Post name' (/post-name/) permalinks for cleaner evergreen URLs.");
        }
    }
}

TEST(WpChecks, MediaLibraryCount) {
    auto a = page_at("https://x.com/a/");
    a.images = {
        {"https://x.com/wp-content/uploads/2024/01/a.png", "", true},
        {"https://x.com/WP-CONTENT/UPLOADS/b.JPEG?resize=300", "", true},
        {"https://x.com/wp-content/uploads/c.bmp", "", true},
        {"https://x.com/wp-content/uploads/d.tiff", "", true},
        {"https://x.com/wp-content/uploads/e.webp", "", true},     // modern
        {"https://x.com/wp-content/uploads/f", "", true},          // no extension
        {"https://x.com/wp-content/themes/t/logo.png", "", true},  // not an upload
        {"https://cdn.x.com/g.gif", "", true},
    };
    auto b = page_at("https://x.com/b/");
    b.images = {a.images[0]};  // the same image on another page counts again
    const auto items = wordpress::build_wp_audit_checks(wp_site(), {a, b});
    const auto* item = find_check(items, "Media Library WebP");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->status, WpCheckStatus::Warning);
    // Page a gives 4 (png, upper-case JPEG with a query, bmp, tiff) and its repeat on page b gives
    // 1 more, so 5. The webp, the file with no extension, the theme image and the off-host gif are
    // not counted.
    EXPECT_EQ(item->details, "5 legacy PNG/JPG/GIF images in /wp-content/uploads/");
}

TEST(WpChecks, ThinTaxonomyCount) {
    const std::vector<crawler::CrawledPage> pages = {
        page_at("https://x.com/tag/a/", 99),              // thin
        page_at("https://x.com/Category/b/", 0),          // thin, any letter case
        page_at("https://x.com/author/c/", 100),          // enough words
        page_at("https://x.com/tag/d/", 5, true),         // noindex
        page_at("https://x.com/tags/e/", 5),              // not a taxonomy
    };
    const auto items = wordpress::build_wp_audit_checks(wp_site(), pages);
    const auto* item = find_check(items, "Thin Taxonomy Archives");
    ASSERT_NE(item, nullptr);
    // The limit is strict (99 words thin, 100 not), noindex pages are skipped, folders match in
    // any letter case, and '/tags/' is not '/tag/'.
    EXPECT_EQ(item->details, "2 indexable /tag/, /category/, or /author/ pages have <100 words");

    // With nothing thin the item is left out entirely rather than reported Ok.
    EXPECT_EQ(find_check(wordpress::build_wp_audit_checks(wp_site(), {pages[2], pages[3]}),
                         "Thin Taxonomy Archives"),
              nullptr);
}

TEST(WpChecks, SitemapItem) {
    auto s = wp_site();
    s.wp_sitemap_ok = true;
    auto items = wordpress::build_wp_audit_checks(s, {});
    EXPECT_EQ(items[2].status, WpCheckStatus::Info);
    EXPECT_EQ(items[2].details, "Default /wp-sitemap.xml is active");
    EXPECT_EQ(items[2].recommendation,
              "Yoast or Rank Math provides a richer /sitemap_index.xml with better noindex "
              "controls.");
    s.sitemap_index_ok = true;
    items = wordpress::build_wp_audit_checks(s, {});
    // Once /sitemap_index.xml is also reachable it takes precedence and the item becomes Ok.
    EXPECT_EQ(items[2].status, WpCheckStatus::Ok);
    EXPECT_EQ(items[2].details, "/sitemap_index.xml is active (200 OK)");
}

TEST(WpChecks, StatusLabels) {
    // The Ok label is written in capitals as 'OK'; the others match their enumerator names.
    EXPECT_EQ(wordpress::label(WpCheckStatus::Ok), "OK");
    EXPECT_EQ(wordpress::label(WpCheckStatus::Warning), "Warning");
    EXPECT_EQ(wordpress::label(WpCheckStatus::Critical), "Critical");
    EXPECT_EQ(wordpress::label(WpCheckStatus::Info), "Info");
}

}  // namespace
