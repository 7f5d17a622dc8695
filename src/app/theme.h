#pragma once
// The light theme with the program's colour slots, and the spacing.

#include <cstdint>

#include "app/colour.h"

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

// Item spacing 8 x 8, button padding 12 x 6, and the light theme with the
// program's slots replaced. Text fields push kTextFieldPadding themselves.
void apply_style(ImGuiStyle& style);
inline constexpr float kTextFieldPaddingX = 4.0f;
inline constexpr float kTextFieldPaddingY = 2.0f;

}  // namespace app
