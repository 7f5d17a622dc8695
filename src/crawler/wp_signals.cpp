#include "crawler/wp_signals.h"

#include "common/text.h"

namespace crawler {

WpPageSignals detect_wp_signals_from_html(std::string_view html) {
    WpPageSignals out;
    // Only A-Z change, so every byte keeps its position in the copy.
    const std::string lower = text::ascii_lower(html);
    auto has = [&lower](std::string_view needle) {
        return lower.find(needle) != std::string::npos;
    };

    out.is_wordpress = has("/wp-content/") || has("/wp-includes/") || has("wp-json") ||
                       has("content=\"wordpress");

    constexpr std::string_view kGenerator = "name=\"generator\" content=\"wordpress ";
    if (const auto at = lower.find(kGenerator); at != std::string::npos) {
        const std::size_t start = at + kGenerator.size();
        if (const auto quote = html.find('"', start); quote != std::string_view::npos) {
            const std::string_view version = text::trim_view(html.substr(start, quote - start));
            if (!version.empty()) out.wp_version = std::string(version);
        }
    }

    if (has("yoast seo") || has("yoast-schema-graph")) {
        out.seo_plugin = "Yoast SEO";
    } else if (has("rank math") || has("rank-math")) {
        out.seo_plugin = "Rank Math";
    } else if (has("aioseo") || has("all in one seo")) {
        out.seo_plugin = "All in One SEO";
    }
    return out;
}

}  // namespace crawler
