#pragma once
// Text shaping of the widgets that needs no drawing.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The first max code points of text, followed by "..." when anything was cut.
std::string truncate_text(std::string_view text, std::size_t max);

// The text shown for a widget label: everything before "##" (the rest only
// distinguishes the widget's identity).
std::string_view label_display_text(std::string_view label);

// The first of sizes (largest first) at which text fits in room, by
// width_at(size); the last size when none does.
float fit_text_size(std::span<const float> sizes, float room,
                    const std::function<float(float)>& width_at);

// text broken into lines at spaces only, each line as wide as fits in room
// by width_of (the spaces at a break are dropped). A word wider than room
// stands on a line of its own, whole: it is never split.
std::vector<std::string_view> word_lines(std::string_view text, float room,
                                         const std::function<float(std::string_view)>& width_of);

// Where a line of text that starts at line_start should end, given the
// wrapper's break brk: one word earlier when the next line would start with a
// word of symbols only ("&", "/"), so that such a word never stands alone at
// the start of a line. A line of one word keeps its break.
std::size_t break_before_symbol_word(std::string_view text, std::size_t line_start,
                                     std::size_t brk);

}  // namespace app
