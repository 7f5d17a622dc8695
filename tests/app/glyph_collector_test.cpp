/*
 * Tests the collector of the code points the fonts must draw. It keeps each code point once, in
 * first-seen order, and raises a flag when something new arrives; taking the flag clears it.
 * Control characters are skipped and malformed UTF-8 reads as U+FFFD. The later tests feed the
 * collector through the app's helpers: crawl events, the app's intake, start-up state and typed
 * text.
 */
#include "app/glyph_collector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_state.h"

namespace {

using app::GlyphCollector;

// A linear search of the recorded code points.
bool has(const GlyphCollector& g, char32_t c) {
    const auto& cps = g.code_points();
    return std::find(cps.begin(), cps.end(), c) != cps.end();
}

TEST(GlyphCollector, NewCodePointsRaiseTheFlagOnceKnownOnesNever) {
    GlyphCollector g;
    // A fresh collector has nothing to report.
    EXPECT_FALSE(g.take_new_arrivals());

    g.add_text("Привет");
    g.add_text("мир");
    EXPECT_TRUE(g.take_new_arrivals());   // one rebuild for both texts
    EXPECT_FALSE(g.take_new_arrivals());  // and only one

    g.add_text("Привет мир");  // only the space is new
    EXPECT_TRUE(g.take_new_arrivals());
    g.add_text("мир Привет");
    // Empty text adds nothing.
    g.add_text("");
    EXPECT_FALSE(g.take_new_arrivals());

    // First-seen order, each code point once.
    const std::u32string want = U"Приветм ";  // "и" and "р" once
    // Compared through iterators because code_points() is a vector, not a u32string.
    EXPECT_EQ(std::u32string(g.code_points().begin(), g.code_points().end()), want);
}

TEST(GlyphCollector, SkipsControlsAndReadsBrokenBytesAsTheReplacementCharacter) {
    GlyphCollector g;
    // Tab, line feed, carriage return, U+0001, DEL and U+0085 are all dropped, leaving only 'a'.
    g.add_text(std::string("a\t\n\r\x01\x7F\xC2\x85", 8));  // C0, DEL and C1 controls
    EXPECT_EQ(g.code_points(), std::vector<char32_t>{U'a'});
    // A three-byte sequence missing its last byte is recorded as U+FFFD.
    g.add_text("\xE4\xB8");  // a CJK character cut short
    EXPECT_TRUE(has(g, 0xFFFD));
    g.add_text("\xF0\x9F\x98\x80");  // beyond the 16-bit range: recorded, the atlas decides
    EXPECT_TRUE(has(g, 0x1F600));
}

TEST(GlyphCollector, TakesEveryShownTextOfTheEvents) {
    crawler::CrawledPage page;
    page.url = "https://example.com/ü";
    page.title = "日本語";
    page.meta_description = "Ελληνικά";
    page.og_title = "한";
    page.images.push_back({"https://example.com/ş.png", "ţ", true});
    page.generic_anchors = {"ệ"};
    page.hreflang = {{"ka", "https://example.com/ა"}};
    page.canonical = "https://example.com/Ж";
    crawler::RobotsAudit robots;
    robots.content = "# ก";
    crawler::WordPressSiteSignals wp;
    wp.seo_plugin = "ש";
    // One event of each kind that carries text, each holding a character that appears nowhere
    // else.
    const crawler::CrawlEvent events[] = {
        crawler::event::Page{page},
        crawler::event::BrokenLink{{"https://example.com/ع", "HTTP 404", "https://example.com/"}},
        crawler::event::Redirect{{"https://example.com/ऄ", "https://example.com/", "", "301", 1, false}},
        crawler::event::Robots{robots},
        crawler::event::LiveSitemapUrls{{"https://example.com/ค"}},
        crawler::event::Progress{"https://example.com/ᄀ", 1, 0, 1, 0, 0},
        crawler::event::WordPressInfo{wp},
        crawler::event::Error{"Invalid URL: Ω"},
    };
    GlyphCollector g;
    for (const auto& e : events) app::collect_event_glyphs(g, e);
    // One character from each text field the events carry, such as ᄀ from the progress URL and Ω
    // from the error message.
    const std::u32string wanted = U"üΕλ日本語한şţệაЖกعऄคᄀשΩ";
    for (char32_t c : wanted) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(has(g, c));
    }
}

TEST(GlyphCollector, TheIntakeFeedsItWithEveryEvent) {
    app::CrawlmereApp a = app::make_app_state({}, {});
    // The flag is taken first, so the check below reflects only the page event.
    a.glyphs.take_new_arrivals();
    crawler::CrawledPage page;
    page.url = "https://example.com/";
    page.title = "Главная";
    a.apply_crawl_event(crawler::event::Page{page});
    EXPECT_TRUE(a.glyphs.take_new_arrivals());
    EXPECT_TRUE(has(a.glyphs, U'Г'));
    // The same page again brings no new code points, so no flag.
    a.apply_crawl_event(crawler::event::Page{page});
    EXPECT_FALSE(a.glyphs.take_new_arrivals());
}

TEST(GlyphCollector, TakesSavedAndTypedTexts) {
    app::AuditSnapshot snap;
    snap.label = "Σ";
    snap.broken_urls = {"https://example.com/Ф"};
    // Start-up collection covers the saved URLs and the snapshots' labels and URLs.
    app::CrawlmereApp a = app::make_app_state({"https://例え.jp/"}, {snap});
    GlyphCollector g;
    app::collect_startup_glyphs(g, a);
    a.meta_search = "ü";
    a.status_message = "Exported PDF to /home/anna/Документы/report.pdf";
    app::collect_user_text_glyphs(g, a);
    // 例 from the saved URL, Σ and Ф from the snapshot, ü from the search field, and the space and
    // к from the status message.
    for (char32_t c : std::u32string(U"例Σ Фüк")) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(has(g, c));
    }
}

}  // namespace
