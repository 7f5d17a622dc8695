// One frame: the maximise request, the crawl-event intake, then the three
// panels (status bar, sidebar, central panel) and the open windows.

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>

#include "app/app_state.h"
#include "app/panels.h"
#include "app/status_text.h"
#include "app/widgets.h"
#include "audit/site_audits.h"

namespace app {

namespace {

constexpr float kSidebarWidth = 240.0f;
constexpr Colour kStatusBarFill = 0x0D204D;
constexpr Colour kSidebarFill = 0x0A193C;
constexpr float kStatusMarginX = 16.0f;
constexpr float kStatusMarginY = 8.0f;
constexpr float kSidebarMargin = 14.0f;
constexpr float kCentralMargin = 16.0f;

constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;

// Anchored at the screen centre, neither moved, resized nor collapsed; the
// height follows the content. No scroll bar: the toolkit rounds the fitted
// height down, so a body whose text ends on a half pixel would otherwise get
// a scroll bar for half a pixel.
constexpr ImGuiWindowFlags kWindowFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_AlwaysAutoResize |
                                          ImGuiWindowFlags_NoScrollbar;

// Opens a fixed panel window; the caller draws its body and calls End.
void begin_panel(const char* id, ImVec2 pos, ImVec2 size, Colour fill, ImVec2 margin,
                 ImGuiWindowFlags flags = kPanelFlags) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour_vec(fill));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin(id, nullptr, flags);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

// One of the three windows, drawn while its field says open: Escape closes
// it before it is drawn, its close button after. Returns whether it stays
// open. title is the program's own text, also the window's identity.
template <class Body>
bool window_frame(const char* title, float width, bool escape, Body&& body) {
    if (escape) return false;
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
    bool open = true;
    if (begin_titled_window(title, &open, kWindowFlags)) body();
    ImGui::End();
    return open;
}

// Window titles; "###" keeps one identity while the utility page changes.
const char* utility_title(UtilityPage page) {
    switch (page) {
        case UtilityPage::Updates: return "Check for Updates###utility_window";
        case UtilityPage::About: return "About Orvane Crawlmere###utility_window";
        case UtilityPage::Documentation: break;
    }
    return "Documentation \xE2\x80\x94 Orvane Crawlmere###utility_window";
}

}  // namespace

void CrawlmereApp::update(GuiContext& ctx) {
    const bool maximized = ctx.is_maximized && ctx.is_maximized();
    if (startup_maximize_step(startup_frames, maximized) && ctx.maximize) ctx.maximize();

    drain_crawl_events();
    const double shown_scan_time = scan_time(std::chrono::steady_clock::now());

    // Panels: bottom first so the status bar spans the full width, then the
    // sidebar, then the central panel in what is left.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float status_h = kStatusRowHeight + 2 * kStatusMarginY;
    const float body_h = std::max(0.0f, display.y - status_h);

    begin_panel("##status_bar", ImVec2(0, body_h), ImVec2(display.x, status_h), kStatusBarFill,
                ImVec2(kStatusMarginX, kStatusMarginY));
    render_status_bar(status_message, total_bytes, shown_scan_time);
    ImGui::End();

    // In a window too short for the whole column (the smallest window is),
    // the wheel scrolls the sidebar, so the last entries stay reachable.
    begin_panel("##sidebar", ImVec2(0, 0), ImVec2(kSidebarWidth, body_h), kSidebarFill,
                ImVec2(kSidebarMargin, kSidebarMargin),
                kPanelFlags & ~ImGuiWindowFlags_NoScrollWithMouse);
    render_sidebar();
    ImGui::End();

    begin_panel("##central", ImVec2(kSidebarWidth, 0),
                ImVec2(std::max(0.0f, display.x - kSidebarWidth), body_h), kPanelBackground,
                ImVec2(kCentralMargin, kCentralMargin));
    render_central_panel(ctx);
    ImGui::End();

    // Escape closes every open window in the same frame.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (utility_page) {
        const bool open = window_frame(utility_title(*utility_page), 520, escape,
                                       [&] { render_utility_modal(ctx); });
        if (!open) utility_page.reset();
    }
    if (show_settings) {
        show_settings = window_frame("Crawl Settings & Exclusions", 520, escape,
                                     [&] { render_crawl_settings_modal(); }) &&
                        show_settings;
    }
    if (show_compare) {
        show_compare = window_frame("Saved Audits & Before-vs-After Comparison", 600, escape, [&] {
                           const audit::HealthSummary health = audit::compute_health_score(
                               pages.size(), robots_audit, broken_links, meta_rows, onpage_rows,
                               speed_rows, image_issues);
                           render_compare_modal(health.score, meta_issue_count(*this));
                       }) &&
                       show_compare;
    }
}

}  // namespace app
