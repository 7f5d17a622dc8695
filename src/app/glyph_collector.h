#pragma once
// The characters the window has to be able to draw. The fonts bake Latin
// text and the program's own symbols up front; every other character (Greek,
// Cyrillic, CJK, Thai...) is baked when text holding it first arrives. The
// intake feeds this collector with the text of each crawl event; between
// frames the window takes the new arrivals and adds their glyphs to the font
// atlas. No GUI library is involved here.

#include <cstdint>
#include <string_view>
#include <vector>

#include "crawler/records.h"

namespace app {

struct CrawlmereApp;

class GlyphCollector {
public:
    GlyphCollector();

    // Records the code points of UTF-8 text (invalid bytes read as U+FFFD).
    // Control characters are skipped: no font draws them. Cheap for text
    // whose characters are all known.
    void add_text(std::string_view text);

    // Every code point recorded, in the order first seen (append-only, so a
    // reader can remember how far it got).
    const std::vector<char32_t>& code_points() const { return order_; }

    // Whether code points arrived since the last call; clears the flag.
    bool take_new_arrivals();

private:
    std::vector<std::uint64_t> seen_;  // one bit per code point
    std::vector<char32_t> order_;
    bool fresh_ = false;
};

// The texts of one crawl event that the window may show.
void collect_event_glyphs(GlyphCollector& glyphs, const crawler::CrawlEvent& event);

// Texts read from disk at start-up: the recent URLs and the snapshots.
void collect_startup_glyphs(GlyphCollector& glyphs, const CrawlmereApp& app);

// The texts the user edits and the status line (which can name a file the
// user chose); a few short strings, read every frame.
void collect_user_text_glyphs(GlyphCollector& glyphs, const CrawlmereApp& app);

}  // namespace app
