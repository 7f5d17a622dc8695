#include <imgui.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/widgets.h"

namespace app {

namespace {

constexpr float kSidebarWidth = 240.0f;
constexpr Colour kStatusBarFill = 0x0D204D;
constexpr Colour kSidebarFill = 0x0A193C;
// Status bar: one row of the standard interactive height plus its margins.
constexpr float kStatusRowHeight = 18.0f;
constexpr float kStatusMarginX = 16.0f;
constexpr float kStatusMarginY = 8.0f;
constexpr float kSidebarMargin = 14.0f;
constexpr float kCentralMargin = 16.0f;

constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;

// Opens a fixed panel window; the caller draws its body and calls End.
void begin_panel(const char* id, ImVec2 pos, ImVec2 size, Colour fill, ImVec2 margin) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour_vec(fill));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin(id, nullptr, kPanelFlags);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

}  // namespace

void CrawlmereApp::update(GuiContext& ctx) {
    const bool maximized = ctx.is_maximized && ctx.is_maximized();
    if (startup_maximize_step(startup_frames, maximized) && ctx.maximize) ctx.maximize();

    // Panels: bottom first so the status bar spans the full width, then the
    // sidebar, then the central panel in what is left.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float status_h = kStatusRowHeight + 2 * kStatusMarginY;
    const float body_h = std::max(0.0f, display.y - status_h);

    begin_panel("##status_bar", ImVec2(0, body_h), ImVec2(display.x, status_h), kStatusBarFill,
                ImVec2(kStatusMarginX, kStatusMarginY));
    ImGui::End();

    begin_panel("##sidebar", ImVec2(0, 0), ImVec2(kSidebarWidth, body_h), kSidebarFill,
                ImVec2(kSidebarMargin, kSidebarMargin));
    ImGui::End();

    begin_panel("##central", ImVec2(kSidebarWidth, 0),
                ImVec2(std::max(0.0f, display.x - kSidebarWidth), body_h), kPanelBackground,
                ImVec2(kCentralMargin, kCentralMargin));
    ImGui::End();
}

}  // namespace app
