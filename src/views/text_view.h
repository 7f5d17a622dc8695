#pragma once
// A read-only multi-line text view in the monospace face for texts of any
// length (the generated sitemap.xml, a site's robots.txt). It never hands the
// text to a toolkit text field: it keeps an index of where the lines start,
// rebuilt only when the text changed, and draws only the lines in sight.
//
// The user can select with the pointer (press and drag, shift-click extends),
// select everything with Ctrl+A and copy the selection with Ctrl+C while the
// view has focus. The selection and the index are the view's toolkit state,
// kept under its identity like a text field's cursor; they are dropped when
// the text changes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace views {

struct TextViewSize {
    float width = 0;       // of the whole view; 0: the available width
    float min_rows = 1;    // the text area is at least this many lines high
    float max_height = 0;  // the whole view is at most this high and scrolls beyond; 0: no limit
    bool scroll_x = true;  // lines wider than the view scroll sideways
};

// Draws the view at the cursor. id is the view's
// identity (the program's own text). revision is the owner's change counter
// of text: with one, the index is rebuilt when it, the text's address or its
// size changes; without one, the view keeps a copy of the text to compare
// against every frame (meant for small texts).
void read_only_text_view(const char* id, std::string_view text,
                         std::optional<std::uint64_t> revision, const TextViewSize& size);

}  // namespace views
