#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "crawler/wp_signals.h"

namespace {

TEST(WpSignals, MarkersVersionAndPlugin) {
    const struct {
        const char* name;
        std::string html;
        bool is_wordpress;
        std::optional<std::string> version;
        std::optional<std::string> plugin;
    } cases[] = {
        {"empty page", "", false, std::nullopt, std::nullopt},
        {"markers in capitals", R"(<link href="/WP-CONTENT/themes/x.css">)", true, std::nullopt,
         std::nullopt},
        {"wp-json link", R"(<link rel="https://api.w.org/" href="/WP-JSON/">)", true, std::nullopt,
         std::nullopt},
        {"version keeps its letter case", R"(<meta name="Generator" content="WordPress 6.5-RC1" />)",
         true, "6.5-RC1", std::nullopt},
        {"text after the version up to the quote, trimmed",
         R"(<meta name="generator" content="WordPress 6.4.2 beta ">)", true, "6.4.2 beta",
         std::nullopt},
        {"word alone gives no version", R"(<meta name="generator" content="WordPress ">)", true,
         std::nullopt, std::nullopt},
        {"content before name", R"(<meta content="WordPress 6.5" name="generator">)", true,
         std::nullopt, std::nullopt},
        {"single quotes", R"(<meta name='generator' content='WordPress 6.5'>)", false, std::nullopt,
         std::nullopt},
        {"two spaces in the pattern", R"(<meta name="generator"  content="WordPress 6.5">)", true,
         std::nullopt, std::nullopt},
        {"no closing quote", R"(<meta name="generator" content="WordPress 6.5)", true, std::nullopt,
         std::nullopt},
        {"Yoast wins over Rank Math", "<!-- Rank Math --><!-- This site is optimized with the Yoast SEO plugin -->",
         false, std::nullopt, "Yoast SEO"},
        {"rank-math class", R"(<div class="rank-math-breadcrumb">)", false, std::nullopt, "Rank Math"},
        {"aioseo inside a class name", R"(<div class="x-aioseo-y">)", false, std::nullopt,
         "All in One SEO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = crawler::detect_wp_signals_from_html(c.html);
        EXPECT_EQ(s.is_wordpress, c.is_wordpress);
        EXPECT_EQ(s.wp_version, c.version);
        EXPECT_EQ(s.seo_plugin, c.plugin);
    }
}

}  // namespace
