#pragma once
// The line-art icons of the icon buttons, as shape lists: coordinates are
// relative to the centre of an 18 x 18 box, x to the right, y downward.
// Pure data; the widgets paint them.

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/theme.h"

namespace app {

inline constexpr float kIconBox = 18.0f;

struct IconPoint {
    float x = 0;
    float y = 0;
};

struct IconShape {
    enum class Kind : std::uint8_t {
        Line,          // points[0] to points[1]
        Polyline,      // open, unfilled
        Circle,        // outline around points[0]
        FilledCircle,  // points[0], radius
        Rect,          // outline points[0]..points[1], stroke inside the edge
        FilledRect,    // points[0]..points[1]
        Text,          // text centred on points[0], bold family at text_size
    };
    Kind kind = Kind::Line;
    std::vector<IconPoint> points;
    float radius = 0;       // circles
    float rounding = 0;     // rectangles
    float stroke = 0;       // outlines and lines
    Colour colour = 0;
    std::string text;
    float text_size = 0;
};

using Icon = std::vector<IconShape>;

// Top action bar: 0 scan, 1 export, 2 stop, 3 settings; white.
Icon top_action_icon(int index);
// Sidebar navigation, one per tab, in the tab's colour.
Colour nav_icon_colour(Tab tab);
Icon nav_icon(Tab tab);
// Sidebar utility entries: 0 documentation, 1 updates, 2 about.
Icon utility_icon(int index);

// The farthest any shape reaches from the centre along x or y, stroke
// included (text excluded): an icon fits its box when this is at most 9.
float icon_extent(const Icon& icon);

}  // namespace app
