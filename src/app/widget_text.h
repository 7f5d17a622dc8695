#pragma once
// Text shaping of the widgets that needs no drawing.

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// The first max code points of text, followed by "..." when anything was cut.
std::string truncate_text(std::string_view text, std::size_t max);

// The text shown for a widget label: everything before "##" (the rest only
// distinguishes the widget's identity).
std::string_view label_display_text(std::string_view label);

}  // namespace app
