/*
 * Checks crawler::detect_wp_signals_from_html in two ways: against hand-picked pages, and against
 * a reference detector on random pages. literal_signals lower-cases the whole page and runs one
 * find per marker. The table test pins all three fields for each chosen page. The random test
 * builds 20000 pages from marker fragments and requires the scanner and the reference to agree on
 * is_wordpress, wp_version and seo_plugin. The reference acts as the specification, so a change to
 * the markers, the generator pattern or the plugin priority must be made in both places. Otherwise
 * the random test fails and prints the page that disagrees.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "common/text.h"
#include "crawler/wp_signals.h"

namespace {

// The detection in its literal form: a lower-cased copy of the page and one
// search per marker.
crawler::WpPageSignals literal_signals(std::string_view html) {
    crawler::WpPageSignals out;
    // Only the search copy is lowered; the version is later cut from the original html at offsets
    // found in lower, so ascii_lower must keep every byte in place. That is why "6.5-RC1" keeps
    // its capitals.
    const std::string lower = text::ascii_lower(html);
    auto has = [&lower](std::string_view needle) { return lower.find(needle) != std::string::npos; };
    // Any one of the four markers is enough. A generator meta tag alone also matches the
    // content="wordpress marker, so such a page counts as WordPress even when no version can be
    // read.
    out.is_wordpress =
        has("/wp-content/") || has("/wp-includes/") || has("wp-json") || has("content=\"wordpress");
    // The pattern is matched byte for byte after lowering. Single quotes, content placed before
    // name, or two spaces between the attributes all miss it, and then no version is read.
    constexpr std::string_view kGenerator = "name=\"generator\" content=\"wordpress ";
    // Only the first occurrence is tried; if it has no closing quote or only blanks follow it, no
    // later occurrence is looked at.
    if (const auto at = lower.find(kGenerator); at != std::string::npos) {
        const std::size_t start = at + kGenerator.size();
        // The version runs from just after the pattern to the next double quote. For
        // content="WordPress 6.4.2 beta " start points at the 6, the quote ends the slice, and
        // trimming gives "6.4.2 beta".
        if (const auto quote = html.find('"', start); quote != std::string_view::npos) {
            const std::string_view version = text::trim_view(html.substr(start, quote - start));
            // Blank text after the word, as in content="WordPress ", leaves wp_version unset
            // instead of holding an empty string.
            if (!version.empty()) out.wp_version = std::string(version);
        }
    }
    // The else-if chain fixes a priority. When markers of several plugins appear, the branch
    // tested first wins, whatever their order in the page.
    if (has("yoast seo") || has("yoast-schema-graph")) {
        out.seo_plugin = "Yoast SEO";
    } else if (has("rank math") || has("rank-math")) {
        out.seo_plugin = "Rank Math";
    } else if (has("aioseo") || has("all in one seo")) {
        out.seo_plugin = "All in One SEO";
    }
    return out;
}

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
        // The trace puts the case name on any failure, so the failing row can be found inside the
        // loop.
        SCOPED_TRACE(c.name);
        const auto s = crawler::detect_wp_signals_from_html(c.html);
        EXPECT_EQ(s.is_wordpress, c.is_wordpress);
        EXPECT_EQ(s.wp_version, c.version);
        EXPECT_EQ(s.seo_plugin, c.plugin);
    }
}

// Random pages made of marker pieces (whole, cut short, with letters in
// random case, overlapping), filler and quotes: the one-pass scan must agree
// with the literal form on every field.
TEST(WpSignals, AgreesWithTheLiteralFormOnRandomPages) {
    // The fragments are whole markers, markers cut one byte short, short starts that can join
    // neighbours into a marker, quotes, spaces and some non-ASCII and control bytes. This lets
    // matches straddle piece boundaries and near-misses sit next to real ones.
    const std::string pieces[] = {
        "/wp-content/", "/wp-includes/", "wp-json", "content=\"wordpress", "name=\"generator\" content=\"wordpress ",
        "name=\"generator\" content=\"wordpress 6.", "yoast seo", "yoast-schema-graph", "rank math", "rank-math",
        "aioseo", "all in one seo", "\"", " ", "  6.4 ", "<meta ", "w", "wp", "/w", "co", "na", "yo", "ra", "ai",
        "al", "\xc3\xa9", "\xe2\x80\x83", "\x0d", "\x0f", "x", "content=\"wordpres", "rank-mat"};
    // A fixed seed makes every run build the same pages, so any failure reproduces.
    std::mt19937 rng(20240613);
    for (int round = 0; round < 20000; ++round) {
        std::string page;
        // Each page has zero to twelve pieces; zero gives the empty page.
        const int parts = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int i = 0; i < parts; ++i) {
            std::string piece = pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
            // One piece in four is cut to a strictly shorter prefix, possibly empty. The upper
            // bound size-1 never keeps the whole piece, and the empty check keeps that bound from
            // wrapping below zero.
            if (std::uniform_int_distribution<int>(0, 3)(rng) == 0 && !piece.empty()) {
                piece.resize(std::uniform_int_distribution<std::size_t>(0, piece.size() - 1)(rng));
            }
            for (char& c : piece) {
                // Roughly one lowercase ASCII letter in three is upper-cased by subtracting 32,
                // the ASCII case gap. All other bytes, non-ASCII ones included, are left alone.
                if (c >= 'a' && c <= 'z' && std::uniform_int_distribution<int>(0, 2)(rng) == 0) c = static_cast<char>(c - 32);
            }
            page += piece;
        }
        const auto got = crawler::detect_wp_signals_from_html(page);
        const auto want = literal_signals(page);
        // ASSERT stops at the first disagreement and prints the page, so one bad page does not
        // produce thousands of failures.
        ASSERT_EQ(got.is_wordpress, want.is_wordpress) << page;
        ASSERT_EQ(got.wp_version, want.wp_version) << page;
        ASSERT_EQ(got.seo_plugin, want.seo_plugin) << page;
    }
}

}  // namespace
