#pragma once
// WordPress signals of one page, found by page extraction in the raw page
// text. The crawl merges them into the site-wide WordPressSiteSignals
// (records.h), which the WordPress audit reads.

#include <optional>
#include <string>
#include <string_view>

namespace crawler {

struct WpPageSignals {
    std::optional<std::string> wp_version;
    std::optional<std::string> seo_plugin;  // "Yoast SEO", "Rank Math" or "All in One SEO"
    bool is_wordpress = false;
};

// Substring detection over the raw page text.
WpPageSignals detect_wp_signals_from_html(std::string_view html);

}  // namespace crawler
