/*
 * Turns a site's WordPress signals and its crawled pages into an ordered list of check items, each
 * with a status, a details text and a recommendation. build_wp_audit_checks first walks every page
 * once. Using the helpers in the anonymous namespace, it tallies query permalinks, date-folder
 * URLs, thin indexable archives and legacy-format upload images. It then emits items in a fixed
 * order from those counts and the signals. A site not flagged as WordPress gets an empty list.
 */
#include "audit/wordpress/checks.h"

#include <string>
#include <string_view>

#include "audit/images/image_audit.h"
#include "common/text.h"

namespace audit::wordpress {

namespace {

// Archives with fewer words than this are thin, so a page with exactly 100 words passes.
constexpr std::uint64_t kThinArchiveWordLimit = 100;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Matches the query-string forms anywhere in the URL, ignoring ASCII case; "&p=" catches p after
// another parameter, as in "/?lang=en&p=12".
bool is_query_permalink(std::string_view url) {
    return text::contains_ascii_ci(url, "?p=") || text::contains_ascii_ci(url, "?page_id=") ||
           text::contains_ascii_ci(url, "&p=");
}

// "/YYYY/MM/" anywhere in the URL.
bool has_date_folder(std::string_view url) {
    // kLen is the pattern's length: "/", four digits, "/", two digits, "/". For
    // "/blog/2021/05/post" the match starts at index 5, while "/2021/5/" with a one-digit month
    // never matches.
    constexpr std::size_t kLen = 9;
    if (url.size() < kLen) return false;
    for (std::size_t i = 0; i + kLen <= url.size(); ++i) {
        const char* p = url.data() + i;
        if (p[0] == '/' && is_ascii_digit(p[1]) && is_ascii_digit(p[2]) && is_ascii_digit(p[3]) &&
            is_ascii_digit(p[4]) && p[5] == '/' && is_ascii_digit(p[6]) && is_ascii_digit(p[7]) &&
            p[8] == '/')
            return true;
    }
    return false;
}

bool is_thin_taxonomy(const crawler::CrawledPage& page) {
    // Pages already marked noindex are left out because they are not indexable; a page of 99 words
    // counts as thin, one of 100 does not.
    if (page.noindex || page.word_count >= kThinArchiveWordLimit) return false;
    // A case-insensitive substring test, so these folders count anywhere in the URL, a query
    // string included.
    return text::contains_ascii_ci(page.url, "/tag/") ||
           text::contains_ascii_ci(page.url, "/category/") ||
           text::contains_ascii_ci(page.url, "/author/");
}

bool is_legacy_upload(const crawler::ImageInfo& image) {
    // Only sources containing the uploads folder count; a source with no recognisable extension
    // (empty optional) is not counted, and the format decision belongs to the image audit helpers.
    if (!text::contains_ascii_ci(image.src, "/wp-content/uploads/")) return false;
    const auto ext = images::extract_image_extension(image.src);
    return ext && images::is_legacy_raster_format(*ext);
}

// Prefixes the decimal count to the rest of the message: counted(3, " URLs ...") gives "3 URLs
// ...".
std::string counted(std::uint64_t n, std::string_view rest) {
    return std::to_string(n).append(rest);
}

WpCheckItem item(std::string check, WpCheckStatus status, std::string details,
                 std::string recommendation) {
    return WpCheckItem{std::move(check), status, std::move(details), std::move(recommendation)};
}

}  // namespace

std::vector<WpCheckItem> build_wp_audit_checks(const WordPressSiteSignals& signals,
                                               const std::vector<crawler::CrawledPage>& pages) {
    std::vector<WpCheckItem> items;
    // Without a WordPress marker no check applies, so the result is empty rather than a list of
    // warnings.
    if (!signals.is_wordpress) return items;

    std::uint64_t query_permalinks = 0;
    std::uint64_t date_folders = 0;
    std::uint64_t legacy_uploads = 0;
    std::uint64_t thin_taxonomies = 0;
    // One pass fills all four counters; a URL can count in several, and every image of every page
    // is checked.
    for (const auto& page : pages) {
        if (is_query_permalink(page.url)) ++query_permalinks;
        if (has_date_folder(page.url)) ++date_folders;
        if (is_thin_taxonomy(page)) ++thin_taxonomies;
        for (const auto& image : page.images)
            if (is_legacy_upload(image)) ++legacy_uploads;
    }

    // At most eight items are pushed: five always, plus thin archives, XML-RPC and version when
    // they apply.
    items.reserve(8);

    if (signals.seo_plugin) {
        items.push_back(item("SEO Plugin", WpCheckStatus::Ok, "Detected " + *signals.seo_plugin,
                             "Keep plugin updated and verify titles, metas, and schema settings."));
    } else {
        items.push_back(item("SEO Plugin", WpCheckStatus::Warning,
                             "No Yoast SEO, Rank Math, or AIOSEO signature found",
                             "Install Yoast SEO or Rank Math (free) to manage titles, meta "
                             "descriptions, and XML sitemaps."));
    }

    // Query permalinks take precedence: when any exist the item is Critical and date folders go
    // unreported even if present; only with neither is the structure Ok.
    if (query_permalinks > 0) {
        items.push_back(item("Permalink Structure", WpCheckStatus::Critical,
                             counted(query_permalinks, " URLs use ?p= or ?page_id= query permalinks"),
                             "In WordPress Settings -> Permalinks, switch to 'Post name' "
                             "(/post-name/) and set up 301 redirects."));
    } else if (date_folders > 0) {
        items.push_back(item("Permalink Structure", WpCheckStatus::Warning,
                             counted(date_folders, " URLs include /YYYY/MM/ date folders"),
                             "Consider 'Post name' (/post-name/) permalinks for cleaner evergreen "
                             "URLs."));
    } else {
        items.push_back(item("Permalink Structure", WpCheckStatus::Ok,
                             "Clean SEO-friendly permalinks detected", "No action needed."));
    }

    // The index sitemap outranks the default one; when both respond only the Ok item for the index
    // is added.
    if (signals.sitemap_index_ok) {
        items.push_back(item("WordPress XML Sitemap", WpCheckStatus::Ok,
                             "/sitemap_index.xml is active (200 OK)",
                             "Submit sitemap_index.xml in Google Search Console."));
    } else if (signals.wp_sitemap_ok) {
        items.push_back(item("WordPress XML Sitemap", WpCheckStatus::Info,
                             "Default /wp-sitemap.xml is active",
                             "Yoast or Rank Math provides a richer /sitemap_index.xml with better "
                             "noindex controls."));
    } else {
        items.push_back(item("WordPress XML Sitemap", WpCheckStatus::Warning,
                             "Neither /sitemap_index.xml nor /wp-sitemap.xml returned 200 OK",
                             "Enable XML Sitemaps in Yoast/Rank Math or WordPress settings."));
    }

    if (signals.cache_header) {
        items.push_back(item("Page Caching", WpCheckStatus::Ok,
                             "Cache header detected (" + *signals.cache_header + ")",
                             "Page caching is active."));
    } else {
        items.push_back(item("Page Caching", WpCheckStatus::Warning,
                             "No common WordPress/CDN cache header detected",
                             "Enable page caching (e.g., WP Super Cache, W3 Total Cache, LiteSpeed "
                             "Cache, or Cloudflare)."));
    }

    // Counts images, not pages, so one page with three legacy uploads adds three.
    if (legacy_uploads > 0) {
        items.push_back(item("Media Library WebP", WpCheckStatus::Warning,
                             counted(legacy_uploads,
                                     " legacy PNG/JPG/GIF images in /wp-content/uploads/"),
                             "Install ShortPixel, Imagify, or WebP Express to auto-convert uploads "
                             "to WebP."));
    } else {
        items.push_back(item("Media Library WebP", WpCheckStatus::Ok,
                             "All scanned /wp-content/uploads/ images use modern formats",
                             "No action needed."));
    }

    // This and the next two items appear only when their condition holds, so their absence means
    // no finding.
    if (thin_taxonomies > 0) {
        items.push_back(item("Thin Taxonomy Archives", WpCheckStatus::Warning,
                             counted(thin_taxonomies,
                                     " indexable /tag/, /category/, or /author/ pages have <100 "
                                     "words"),
                             "Set empty tag/author archives to noindex in Yoast/Rank Math, or add "
                             "unique intro copy."));
    }

    if (signals.xmlrpc_reachable) {
        items.push_back(item("XML-RPC Endpoint", WpCheckStatus::Info,
                             "/xmlrpc.php is publicly reachable",
                             "Disable XML-RPC if unused to reduce brute-force / pingback server "
                             "load."));
    }

    if (signals.wp_version) {
        items.push_back(item("WP Version Meta Tag", WpCheckStatus::Info,
                             "Exposed WordPress version " + *signals.wp_version +
                                 " in <meta name=\"generator\">",
                             "Consider hiding the generator tag for basic security hardening."));
    }

    return items;
}

}  // namespace audit::wordpress
