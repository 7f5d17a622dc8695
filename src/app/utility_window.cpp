// Body of the utility window: the audit guide, the update status and the
// about page. Static texts and the program's own links; nothing here reads
// scan results or contacts a server.

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "app/app_state.h"
#include "app/utility_pages.h"
#include "app/widgets.h"
#include "app/window_layout.h"

namespace app {

namespace {

constexpr Colour kMuted = 0x64748B;
constexpr Colour kAccent = 0x2563EB;
constexpr float kGuideMaxHeight = 220.0f;

void gap(float px) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + px); }

float wrapped_height(ImFont* font, std::string_view text, float width) {
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, width, text.data(), text.data() + text.size()).y;
}

// The guide's entries as laid out below, to size the scroll area to its
// content up to its maximum.
float guide_height(float width) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    float h = 0;
    for (const GuideEntry& e : kAuditGuide) {
        h += wrapped_height(bold_font(13.0f), e.title, width) + spacing;
        h += wrapped_height(regular_font(12.5f), e.text, width) + 6;
    }
    return h;
}

void documentation_page() {
    text_wrapped(kGuideHeading, bold_font(16.0f), kTextColour);
    vertical_gap(6);
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = std::min(kGuideMaxHeight, guide_height(width));
    ImGui::BeginChild("##audit_guide", ImVec2(0, height), false);
    for (const GuideEntry& e : kAuditGuide) {
        text_wrapped(e.title, bold_font(13.0f), kAccent);
        text_wrapped(e.text, regular_font(12.5f), kMuted);
        vertical_gap(6);
    }
    ImGui::EndChild();
    vertical_gap(8);
    hyperlink(kDocumentationLinkLabel, kDocumentationAddress);
}

void updates_page() {
    text_wrapped(kUpdatesHeading, bold_font(16.0f), kTextColour);
    vertical_gap(6);
    // Always shown: no version is fetched or compared.
    render_pill(kUpdatesPill, 0xDCFCE7, 0x166534);
    vertical_gap(10);
    text_wrapped(kUpdatesNotes, regular_font(12.5f), kMuted);
    vertical_gap(10);
    hyperlink(kReleasesLinkLabel, kProductSiteAddress);
}

void about_page() {
    text_wrapped(kAboutHeading, bold_font(18.0f), kTextColour);
    vertical_gap(0);
    text_wrapped(kAboutVersion, bold_font(12.5f), kAccent);
    vertical_gap(10);
    text_wrapped(kAboutDescription, regular_font(13.0f), kTextColour);
    vertical_gap(10);
    text_wrapped(kAboutNotice, regular_font(12.5f), kMuted);
    vertical_gap(6);
    hyperlink(kProductSiteAddress, kProductSiteAddress);
}

}  // namespace

void CrawlmereApp::render_utility_modal(GuiContext&) {
    if (!utility_page) return;
    gap(4);
    switch (*utility_page) {
        case UtilityPage::Documentation: documentation_page(); break;
        case UtilityPage::Updates: updates_page(); break;
        case UtilityPage::About: about_page(); break;
    }
    vertical_gap(12);
    if (right_button_strip("Close", 0x2563EB, 0x1D4ED8, 0x1E40AF)) utility_page.reset();
}

}  // namespace app
