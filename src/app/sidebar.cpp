// The sidebar: logo, the nine navigation entries with their issue counts,
// the utility entries and the tagline at the bottom of the column.

#include <algorithm>
#include <array>
#include <cmath>

#include "app/app_state.h"
#include "app/images.h"
#include "app/status_text.h"
#include "app/widgets.h"

namespace app {

namespace {

constexpr std::string_view kLogo = "01_Orvane_SEO_Logo.png";
constexpr float kLogoSize = 148.0f;
constexpr std::string_view kTagline = "Optimize  \xE2\x80\xA2  Rank  \xE2\x80\xA2  Grow";

struct UtilityEntry {
    int icon;
    std::string_view label;
    UtilityPage page;
};
constexpr std::array<UtilityEntry, 3> kUtilityEntries = {{
    {0, "Documentation", UtilityPage::Documentation},
    {1, "Check for Updates...", UtilityPage::Updates},
    {2, "About", UtilityPage::About},
}};

// A 1-pixel strip across the column with a line inset 8 at both ends.
void separator_line() {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(ImVec2(w, 1));
    const float y = o.y + 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(o.x + 8, y), ImVec2(o.x + w - 8, y),
                                        colour_u32(0x1E3A8A), 1.0f);
}

}  // namespace

void CrawlmereApp::render_sidebar() {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(top.x + std::floor((width - kLogoSize) / 2), top.y));
    draw_image(kLogo, ImVec2(kLogoSize, kLogoSize));
    ImGui::SetCursorScreenPos(top);
    vertical_gap(12);

    for (const Tab tab : kAllTabs) {
        // A click shows at once: the entries below already draw the new choice.
        const std::optional<std::uint64_t> badge = kept_sidebar_badge(*this, tab);
        if (sidebar_nav_button(active_tab == tab, tab, label(tab), badge)) active_tab = tab;
    }
    vertical_gap(6);
    separator_line();
    vertical_gap(6);
    for (const UtilityEntry& u : kUtilityEntries) {
        if (sidebar_utility_button(u.icon, u.label)) utility_page = u.page;
    }

    // The tagline sits 6 above the column's bottom edge, whatever the height;
    // in a window too short for the column it follows the entries instead of
    // covering them, and the column scrolls to it.
    ImFont* f = bold_font(12.0f);
    const ImVec2 ts = text_size(f, kTagline);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const float bottom = w->InnerRect.Max.y - w->WindowPadding.y;
    const float y = std::floor(std::max(bottom - 6 - ts.y, ImGui::GetCursorScreenPos().y));
    ImGui::SetCursorScreenPos(ImVec2(top.x, y));
    ImGui::Dummy(ImVec2(width, ts.y + 6));
    ImGui::GetWindowDrawList()->AddText(
        f, f->FontSize, ImVec2(std::floor(top.x + (width - ts.x) / 2), y), colour_u32(0xFACC15),
        kTagline.data(), kTagline.data() + kTagline.size());
}

}  // namespace app
