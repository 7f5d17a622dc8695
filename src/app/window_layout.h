#pragma once
// Layout pieces shared by the overview and the three windows: equal columns,
// a wrapping row, the right-aligned button strip at a window's foot, a
// hyperlink, and a selectable entry for untrusted text.

#include <imgui.h>

#include <string_view>

#include "app/theme.h"

namespace app {

// Equal-width columns over width, one item spacing apart. Between begin and
// end, next() moves to the following column; each column's available width
// is its own, so full-width frames fill it.
class EqualColumns {
public:
    EqualColumns(const char* id, int count, float width);
    EqualColumns(const EqualColumns&) = delete;
    EqualColumns& operator=(const EqualColumns&) = delete;
    ~EqualColumns();

    void next();

private:
    bool open_ = false;
};

// Lays items out left to right, starting a new line where the next item
// would pass the right edge; each item is centred vertically in a line of
// line_height. Call place() with an item's size right before drawing it and
// finish() after the last one.
class FlowRow {
public:
    explicit FlowRow(float line_height, float right_edge = 0.0f);
    void place(ImVec2 size);
    void finish();

private:
    float left_ = 0;
    float right_ = 0;
    float line_top_ = 0;
    float line_height_ = 0;
    bool first_ = true;
};

// A strip as wide as the available width and 34 high holding one btn_3d at
// its right end, vertically centred; returns clicked.
bool right_button_strip(std::string_view label, Colour face, Colour border, Colour shadow);

// Text in the hyperlink colour; a click opens address in the browser.
void hyperlink(std::string_view label, std::string_view address);

// A selectable entry showing text verbatim (no "##" cut, no format
// characters): for texts read from disk or the network. The caller gives it
// its identity with PushID.
bool plain_selectable(std::string_view text, bool selected);

}  // namespace app
