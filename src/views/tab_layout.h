#pragma once
// Layout arithmetic of the result-tab frame, apart from drawing: where the
// items of a pill row go, and how wide the table's columns are in a given
// width. Sizes are logical pixels.

#include <cstddef>
#include <span>
#include <vector>

namespace views {

// One item of a horizontal row. extra_before is space added to the normal
// spacing in front of the item (a gap or a separator before it); it is
// dropped when the item starts a new line.
struct FlowItem {
    float width = 0;
    float height = 0;
    float extra_before = 0;
};

struct FlowPlacement {
    float x = 0;  // from the row's left edge
    float y = 0;  // from the row's top, centred in its line
    std::size_t line = 0;
};

struct FlowLayout {
    std::vector<FlowPlacement> items;
    float width = 0;   // of the widest line
    float height = 0;  // of all lines and the spacing between them
};

// Places items left to right, spacing apart, each centred vertically in its
// line. With wrap, an item that would pass max_width starts a new line (an
// item wider than max_width still gets a line of its own); without wrap every
// item stays on the first line however far it reaches.
FlowLayout flow_layout(std::span<const FlowItem> items, float max_width, float spacing_x,
                       float spacing_y, bool wrap);

// Widths of the fixed columns (every column but the last) in avail, the
// width the columns' contents share. wanted holds each column's width as the
// user left it (or its initial width), min its least width; the last column
// takes the rest and needs last_min. When everything does not fit, the fixed
// columns give up their width above their minimums in proportion to it until
// the last column has last_min; they never go below their minimums, so the
// sum can still exceed avail (the table then scrolls sideways).
std::vector<float> fit_column_widths(std::span<const float> wanted, std::span<const float> min,
                                     float last_min, float avail);

}  // namespace views
