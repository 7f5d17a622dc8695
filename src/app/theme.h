#pragma once
// The light theme with the program's colour slots, and the spacing.

#include <cstdint>

#include "app/colour.h"

struct ImGuiIO;
struct ImGuiStyle;

namespace app {

inline constexpr Colour kPanelBackground = 0xF1F5F9;
inline constexpr Colour kExtremeBackground = 0xFFFFFF;
inline constexpr Colour kTextColour = 0x0F172A;
inline constexpr Colour kWidgetBorder = 0xE2E8F0;
inline constexpr Colour kWindowBorder = 0xBEBEBE;
inline constexpr Colour kHyperlinkColour = 0x009BFF;
inline constexpr Colour kSelectionFill = 0xDBEAFE;
inline constexpr Colour kSelectionStroke = 0x2563EB;
// Borders of toolkit widgets under the pointer and pressed.
inline constexpr Colour kHoveredStroke = 0x696969;
inline constexpr Colour kPressedStroke = 0x000000;

// Item spacing 8 x 8 and the light theme with the program's slots replaced.
// The frame padding of every framed toolkit widget is the text field's 4 x 2
// (check boxes, text fields, combo boxes); buttons push their own 12 x 6
// where they are drawn (plain_button).
void apply_style(ImGuiStyle& style);
inline constexpr float kTextFieldPaddingX = 4.0f;
inline constexpr float kTextFieldPaddingY = 2.0f;
inline constexpr float kButtonPaddingX = 12.0f;
inline constexpr float kButtonPaddingY = 6.0f;

// Framed toolkit widgets (check boxes, text fields, combo boxes) drawn in
// this scope show the widget border #E2E8F0; outside it they show the
// theme's border slot, which holds the window border #BEBEBE.
class WidgetFrameScope {
public:
    WidgetFrameScope();
    ~WidgetFrameScope();
    WidgetFrameScope(const WidgetFrameScope&) = delete;
    WidgetFrameScope& operator=(const WidgetFrameScope&) = delete;
};

// No toolkit state stored between runs; keyboard navigation on, so every
// clickable widget can take focus and be activated with Space.
void apply_io_settings(ImGuiIO& io);

}  // namespace app
