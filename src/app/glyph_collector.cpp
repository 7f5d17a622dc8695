/*
 * Tracks which Unicode code points the window's texts contain: add_text decodes UTF-8 and records
 * each new printable code point once, in a bitset covering all of Unicode plus an append-only list
 * in first-seen order, and raises a flag that take_new_arrivals reports and clears. The collect_
 * functions walk the texts of crawl events, the data loaded at start-up and the user-edited
 * strings, feeding each one to add_text.
 */
#include "app/glyph_collector.h"

#include <type_traits>

#include "app/app_state.h"
#include "common/text.h"

namespace app {

namespace {

// One past the highest Unicode code point; decoded values at or above it are dropped.
constexpr char32_t kCodePointLimit = 0x110000;

// C0 controls below 0x20, plus DEL and the C1 range 0x7F to 0x9F.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

// 0x110000 / 64 = 17408 words, one bit per possible code point (about 136 KiB), all starting
// clear.
GlyphCollector::GlyphCollector() : seen_(kCodePointLimit / 64, 0) {}

void GlyphCollector::add_text(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char32_t c = text::next_code_point(s, i);
        if (c >= kCodePointLimit || is_control(c)) continue;
        // Code point c lives in word c / 64 at bit c % 64: U+4E2D (20013) is word 312, bit 45.
        std::uint64_t& word = seen_[c / 64];
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        // Already recorded: a repeat neither grows order_ nor sets the flag, which keeps known
        // text cheap.
        if (word & bit) continue;
        word |= bit;
        order_.push_back(c);
        fresh_ = true;
    }
}

bool GlyphCollector::take_new_arrivals() {
    const bool was = fresh_;
    fresh_ = false;
    return was;
}

void collect_event_glyphs(GlyphCollector& g, const crawler::CrawlEvent& event) {
    namespace ev = crawler::event;
    auto all = [&](const std::vector<std::string>& list) {
        for (const auto& s : list) g.add_text(s);
    };
    // Each event alternative is matched at compile time; alternatives with no branch add nothing.
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ev::Page>) {
                const crawler::CrawledPage& p = e.page;
                // The pointer list lets one loop cover the page's single-string fields.
                for (const std::string* s : {&p.url, &p.title, &p.meta_description, &p.og_title,
                                             &p.og_description, &p.og_image, &p.twitter_card})
                    g.add_text(*s);
                all(p.mixed_content);
                all(p.schema_types);
                all(p.schema_errors);
                all(p.generic_anchors);
                for (const auto& [lang, target] : p.hreflang) {
                    g.add_text(lang);
                    g.add_text(target);
                }
                for (const auto& img : p.images) {
                    g.add_text(img.src);
                    g.add_text(img.alt);
                }
                if (p.canonical) g.add_text(*p.canonical);
            } else if constexpr (std::is_same_v<E, ev::BrokenLink>) {
                g.add_text(e.link.url);
                g.add_text(e.link.status);
                g.add_text(e.link.found_on);
            } else if constexpr (std::is_same_v<E, ev::Redirect>) {
                g.add_text(e.redirect.requested);
                g.add_text(e.redirect.final_url);
                g.add_text(e.redirect.found_on);
                g.add_text(e.redirect.chain);
            } else if constexpr (std::is_same_v<E, ev::Robots>) {
                g.add_text(e.robots.content);
                all(e.robots.sitemaps);
                all(e.robots.disallow_rules);
                all(e.robots.allow_rules);
            } else if constexpr (std::is_same_v<E, ev::LiveSitemapUrls>) {
                all(e.urls);
            } else if constexpr (std::is_same_v<E, ev::Progress>) {
                g.add_text(e.current_url);
            } else if constexpr (std::is_same_v<E, ev::WordPressInfo>) {
                // These fields are optional; only the ones present are added.
                for (const auto* s : {&e.signals.wp_version, &e.signals.seo_plugin,
                                      &e.signals.cache_header})
                    if (*s) g.add_text(**s);
            } else if constexpr (std::is_same_v<E, ev::Error>) {
                g.add_text(e.message);
            }
            // InlinkCounts names pages already reported; Finished holds no text.
        },
        event);
}

void collect_startup_glyphs(GlyphCollector& g, const CrawlmereApp& app) {
    for (const auto& u : app.recent_urls) g.add_text(u);
    for (const auto& s : app.snapshots) {
        g.add_text(s.label);
        g.add_text(s.url);
        for (const auto& u : s.broken_urls) g.add_text(u);
    }
}

void collect_user_text_glyphs(GlyphCollector& g, const CrawlmereApp& app) {
    // Read every frame; add_text returns quickly when all characters are already recorded.
    for (const std::string* s :
         {&app.url_input, &app.exclude_text, &app.status_message, &app.meta_search,
          &app.onpage_search, &app.speed_search, &app.broken_search, &app.redirect_search,
          &app.image_search, &app.image_format_filter})
        g.add_text(*s);
}

}  // namespace app
