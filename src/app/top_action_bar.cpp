// The top action bar: URL field, recent URLs, page limit, external-link
// switch, the scan, export and settings buttons, and the progress bar while
// a scan runs. White text and dark navy controls on the card's navy fill.

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/icons.h"
#include "app/status_text.h"
#include "app/widgets.h"

namespace app {

namespace {

constexpr float kRowHeight = 34.0f;
constexpr Colour kLabelColour = 0xCBD5E1;
constexpr const char* kUrlHint = "https://yourdomain.com";

// Pushes colour slots for one scope and pops them at its end.
class ColourScope {
public:
    ColourScope(std::initializer_list<std::pair<ImGuiCol, Colour>> slots) {
        for (const auto& [slot, colour] : slots) ImGui::PushStyleColor(slot, colour_vec(colour));
        count_ = static_cast<int>(slots.size());
    }
    ~ColourScope() { ImGui::PopStyleColor(count_); }
    ColourScope(const ColourScope&) = delete;
    ColourScope& operator=(const ColourScope&) = delete;

private:
    int count_ = 0;
};

// The bar's own colours; the theme stays in force outside it.
ColourScope bar_colours() {
    return {
        {ImGuiCol_Text, 0xFFFFFF},
        {ImGuiCol_FrameBg, 0x122C66},
        {ImGuiCol_FrameBgHovered, 0x1C3D88},
        {ImGuiCol_FrameBgActive, 0x2563EB},
        {ImGuiCol_Button, 0x122C66},
        {ImGuiCol_ButtonHovered, 0x1C3D88},
        {ImGuiCol_ButtonActive, 0x2563EB},
        {ImGuiCol_Border, 0x25489B},
        {ImGuiCol_CheckMark, 0xFFFFFF},
    };
}

// Drop-down lists open over the light window: they take the theme's colours.
ColourScope list_colours() {
    return {
        {ImGuiCol_Text, kTextColour},
        {ImGuiCol_Header, kSelectionFill},
        {ImGuiCol_HeaderHovered, 0xE2E8F0},
        {ImGuiCol_HeaderActive, 0xCBD5E1},
    };
}

// Lays the bar's controls out left to right in rows 34 high, each control
// centred vertically in its row. A control that would cross the right edge
// starts a new row, so every control stays reachable in a narrow window.
class Row {
public:
    explicit Row(float width)
        : origin_(ImGui::GetCursorScreenPos()), right_(origin_.x + width), x_(origin_.x), y_(origin_.y) {}

    // Places the cursor for a control of size w x h, after gap extra pixels.
    void next(float w, float h, float gap = 0) {
        if (x_ > origin_.x && x_ + gap + w > right_) {
            x_ = origin_.x;
            y_ += kRowHeight + ImGui::GetStyle().ItemSpacing.y;
            gap = 0;
        }
        ImGui::SetCursorScreenPos(ImVec2(x_ + gap, std::floor(y_ + (kRowHeight - h) / 2)));
    }
    // Call after each control.
    void advance() { x_ = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x; }
    // Claims the rows' full height and leaves the cursor gap pixels under them.
    void end(float gap) const {
        ImGui::SetCursorScreenPos(origin_);
        ImGui::Dummy(ImVec2(1, y_ + kRowHeight - origin_.y));
        ImGui::SetCursorScreenPos(ImVec2(origin_.x, y_ + kRowHeight + gap));
    }

private:
    ImVec2 origin_;
    float right_;
    float x_;
    float y_;
};

// Width of a top_action_button with this label.
float button_width(std::string_view text) {
    return 12 + kIconBox + 5 + app::text_size(bold_font(13.5f), text).x + 12;
}

// The recent URLs; a choice fills the URL field. Entries are the user's
// texts: drawn verbatim, never used as identities.
void recent_combo(CrawlmereApp& app) {
    ImGui::SetNextItemWidth(80);
    if (!begin_combo("##recent_urls_combo", "Recent")) return;
    {
        const ColourScope list = list_colours();
        for (std::size_t i = 0; i < app.recent_urls.size(); ++i) {
            const std::string_view url = drawable_line(app.recent_urls[i]);
            const ImVec2 pos = ImGui::GetCursorScreenPos();
            ImGui::PushID(static_cast<int>(i));
            // Sized by the text, so the list grows to the longest URL.
            const bool chosen = ImGui::Selectable("##recent", app.recent_urls[i] == app.url_input, 0,
                                                  ImVec2(text_size(ImGui::GetFont(), url).x, 0));
            ImGui::PopID();
            ImGui::GetWindowDrawList()->AddText(pos, colour_u32(kTextColour), url.data(),
                                                url.data() + url.size());
            if (chosen) app.url_input = app.recent_urls[i];
        }
    }
    ImGui::EndCombo();
}

void max_pages_combo(CrawlmereApp& app) {
    ImGui::SetNextItemWidth(108);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 340));
    const std::string shown = page_limit_label(app.max_pages);
    if (!begin_combo("##max_pages_combo", shown.c_str())) return;
    {
        const ColourScope list = list_colours();
        for (const PageLimitChoice& c : kPageLimitChoices) {
            const bool selected = app.max_pages == c.value;
            const std::string text(c.label);
            if (ImGui::Selectable(text.c_str(), selected) && !selected) app.max_pages = c.value;
        }
    }
    ImGui::EndCombo();
}

}  // namespace

void CrawlmereApp::render_top_action_bar(GuiContext& ctx) {
    const float width = ImGui::CalcItemWidth();
    const ColourScope colours = bar_colours();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    Row row(width);

    ImFont* url_label = bold_font(13.0f);
    row.next(text_size(url_label, "Website URL:").x, url_label->FontSize);
    text_line("Website URL:", url_label, kLabelColour);
    row.advance();

    // The URL field draws no frame of its own: only the dark frame shows.
    bool enter = false;
    {
        const float field_h = ImGui::GetFontSize() + 2 * kTextFieldPaddingY;
        row.next(10 + 220 + 10, 5 + field_h + 5);
        Frame frame({0x081432, 1.0f, 0x25489B, 6.0f, 10, 10, 5, 5});
        const ColourScope clear{{ImGuiCol_FrameBg, 0x081432},
                                {ImGuiCol_FrameBgHovered, 0x081432},
                                {ImGuiCol_FrameBgActive, 0x081432}};
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kTextFieldPaddingX, kTextFieldPaddingY));
        ImGui::SetNextItemWidth(220);
        ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue;
        if (is_scanning) flags |= ImGuiInputTextFlags_ReadOnly;
        // Enter gives up the field's focus and starts a scan like the button.
        const bool submitted = ImGui::InputTextWithHint("##url_input", kUrlHint, &url_input, flags);
        enter = submitted && !is_scanning;
        ImGui::PopStyleVar(2);
        frame.end();
        row.advance();
    }

    if (!recent_urls.empty()) {
        row.next(80, combo_height());
        ImGui::BeginDisabled(is_scanning);
        recent_combo(*this);
        ImGui::EndDisabled();
        row.advance();
    }

    // The label and its drop-down stay on one row.
    ImFont* pages_label = regular_font(13.0f);
    const float pages_label_w = text_size(pages_label, "Max Pages:").x;
    row.next(pages_label_w + spacing + 108, pages_label->FontSize, 4);
    text_line("Max Pages:", pages_label, kLabelColour);
    row.advance();
    row.next(108, combo_height());
    ImGui::BeginDisabled(is_scanning);
    max_pages_combo(*this);
    ImGui::EndDisabled();
    row.advance();

    {
        // A box the size of the label's line, as small as the other fields'.
        ImGui::PushFont(regular_font(13.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kTextFieldPaddingX, kTextFieldPaddingY));
        const ColourScope text{{ImGuiCol_Text, 0xE2E8F0}};
        constexpr const char* kExternal = "Check external links";
        const float box = ImGui::GetFrameHeight();
        row.next(box + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(kExternal).x, box, 4);
        ImGui::BeginDisabled(is_scanning);
        ImGui::Checkbox(kExternal, &check_external_links);
        ImGui::EndDisabled();
        ImGui::PopStyleVar();
        ImGui::PopFont();
        row.advance();
    }

    const float button_h = 5 + std::max(22.0f, bold_font(13.5f)->FontSize) + 5;
    if (is_scanning) {
        row.next(button_width("Stop Scan"), button_h, 10);
        if (top_action_button("Stop Scan", 2, 0xDC2626, 0xFCA5A5)) stop_scan();
    } else {
        row.next(button_width("Scan Website"), button_h, 10);
        const bool clicked = top_action_button("Scan Website", 0, 0x1D62F0, 0x93C5FD);
        if (clicked || enter) start_scan(ctx);
    }
    row.advance();
    row.next(button_width("Export Excel"), button_h, 6);
    if (top_action_button("Export Excel", 1, 0x16A34A, 0x86EFAC)) export_all_excel();
    row.advance();
    row.next(button_width("Settings"), button_h, 6);
    if (top_action_button("Settings", 3, 0x334155, 0x94A3B8)) show_settings = true;
    row.advance();
    row.end(6);

    if (is_scanning) {
        const ColourScope track{{ImGuiCol_FrameBg, 0x081432}};
        const std::string text = "Scanning: " + std::string(drawable_line(current_url));
        ImGui::ProgressBar(scan_progress_fraction(pages_done, pending, max_pages), ImVec2(width, 0),
                           text.c_str());
    }
}

}  // namespace app
