#pragma once
// WordPress facts: one page's signals (found by page extraction) and the
// site-wide signals the crawl builds up and completes with its probes.

#include <optional>
#include <string>
#include <string_view>

namespace wordpress {

struct WpPageSignals {
    std::optional<std::string> wp_version;
    std::optional<std::string> seo_plugin;  // "Yoast SEO", "Rank Math" or "All in One SEO"
    bool is_wordpress = false;
};

struct WordPressSiteSignals {
    std::optional<std::string> wp_version;
    std::optional<std::string> seo_plugin;
    std::optional<std::string> cache_header;  // "{name}: {value}"
    bool is_wordpress = false;
    bool sitemap_index_ok = false;
    bool wp_sitemap_ok = false;
    bool xmlrpc_reachable = false;
};

// Substring detection over the raw page text.
WpPageSignals detect_wp_signals_from_html(std::string_view html);

}  // namespace wordpress
