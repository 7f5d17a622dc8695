#pragma once
// Text shaping of the widgets that needs no drawing.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace app
