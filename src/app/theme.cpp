#include "app/theme.h"

#include <imgui.h>

#include "app/widgets.h"

namespace app {

void apply_style(ImGuiStyle& style) {
    ImGui::StyleColorsLight(&style);
    style.ItemSpacing = ImVec2(8.0f, 8.0f);
    style.FramePadding = ImVec2(kTextFieldPaddingX, kTextFieldPaddingY);
    style.FrameBorderSize = 1.0f;
    style.WindowBorderSize = 1.0f;

    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = colour_vec(kPanelBackground);
    // Tooltips and drop-down lists are windows as well (the light theme's own
    // popup colour is translucent white).
    c[ImGuiCol_PopupBg] = colour_vec(kPanelBackground);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TableRowBgAlt] = colour_vec(kPanelBackground);
    c[ImGuiCol_Text] = colour_vec(kTextColour);
    // The toolkit has one border slot for windows and framed widgets. It
    // holds the window border, so every window the toolkit opens by itself
    // (tooltips, drop-down lists) has it; framed widgets take the widget
    // border inside WidgetFrameScope.
    c[ImGuiCol_Border] = colour_vec(kWindowBorder);
    c[ImGuiCol_Separator] = colour_vec(kWidgetBorder);
    // Check boxes and text fields: white at rest.
    c[ImGuiCol_FrameBg] = colour_vec(kExtremeBackground);
    c[ImGuiCol_FrameBgHovered] = colour_vec(0xE2E8F0);
    c[ImGuiCol_FrameBgActive] = colour_vec(0xCBD5E1);
    c[ImGuiCol_CheckMark] = colour_vec(kTextColour);
    // Buttons and combo boxes keep the light theme's second fill.
    c[ImGuiCol_Button] = colour_vec(0xE6E6E6);
    c[ImGuiCol_ButtonHovered] = colour_vec(0xDCDCDC);
    c[ImGuiCol_ButtonActive] = colour_vec(0xA5A5A5);
    // Selection.
    c[ImGuiCol_Header] = colour_vec(kSelectionFill);
    c[ImGuiCol_HeaderHovered] = colour_vec(0xE2E8F0);
    c[ImGuiCol_HeaderActive] = colour_vec(0xCBD5E1);
    c[ImGuiCol_TextSelectedBg] = colour_vec(kSelectionFill);
    // Progress bars fill with the selection colour over the extreme background.
    c[ImGuiCol_PlotHistogram] = colour_vec(kSelectionFill);
    c[ImGuiCol_NavHighlight] = colour_vec(kSelectionStroke);
}

void apply_io_settings(ImGuiIO& io) {
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
}

WidgetFrameScope::WidgetFrameScope() {
    ImGui::PushStyleColor(ImGuiCol_Border, colour_vec(kWidgetBorder));
}

WidgetFrameScope::~WidgetFrameScope() { ImGui::PopStyleColor(); }

}  // namespace app
