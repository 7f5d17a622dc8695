#pragma once
// Drawing of the frame's panels that are free functions (the others are
// methods of CrawlmereApp). They read what they are given and change nothing.

#include <cstdint>
#include <string_view>

namespace app {

// The status bar's one row: checkmark, status text, "Total Size: …",
// "Scan Time: …", and the version line at the right end. The status text is
// drawn verbatim, whatever it holds.
void render_status_bar(std::string_view status, std::uint64_t total_bytes, double scan_time);

// Height of that row: the toolkit's standard interactive height.
inline constexpr float kStatusRowHeight = 18.0f;

}  // namespace app
