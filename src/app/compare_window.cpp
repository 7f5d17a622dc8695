// Body of the "Saved Audits & Before-vs-After Comparison" window: drawing
// only; the figures are in compare_model. Snapshot labels come from files on
// disk and are drawn as plain text, never used as format strings or IDs.

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "app/app_state.h"
#include "app/compare_model.h"
#include "app/status_text.h"
#include "app/widgets.h"
#include "app/window_layout.h"

namespace app {

namespace {

constexpr Colour kMuted = 0x64748B;

// Draws the save button, then the count text vertically centred to its right by placing the cursor
// directly. It then returns to the row start and adds a button-sized Dummy, so the next item is
// placed below the row as if only the button were there.
void save_row(CrawlmereApp& a) {
    constexpr std::string_view kSave = "Save Current Scan Snapshot";
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const ImVec2 button = btn_3d_size(kSave);
    if (btn_3d(kSave, 0x16A34A, 0x15803D, 0x14532D)) a.save_current_snapshot();
    // Counted after a save of this frame.
    const std::string count = "Saved Snapshots: " + std::to_string(a.snapshots.size());
    ImFont* font = regular_font(kBodyTextSize);
    // The text top is offset by floor((button height - font size) / 2). For example, 30 and 13
    // give an offset of 8.
    ImGui::SetCursorScreenPos(ImVec2(row.x + button.x + 10,
                                     row.y + std::floor((button.y - font->FontSize) / 2)));
    text_line(count, font, kMuted);
    ImGui::SetCursorScreenPos(row);
    ImGui::Dummy(button);
}

// Indexes a.snapshots[a.compare_index] for the preview, so it needs a non-empty list and an
// in-range index; render_compare_modal clamps the index before calling it.
void snapshot_picker(CrawlmereApp& a) {
    constexpr std::string_view kLead = "Compare Current Scan vs:";
    ImFont* font = bold_font(13.0f);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float combo_h = combo_height();
    const ImVec2 lead = text_size(font, kLead);
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + std::floor((combo_h - lead.y) / 2)));
    text_line(kLead, font, kTextColour);
    ImGui::SetCursorScreenPos(ImVec2(row.x + lead.x + ImGui::GetStyle().ItemSpacing.x, row.y));

    ImGui::SetNextItemWidth(340);
    bool open = false;
    {
        WidgetFrameScope frame;
        // A null preview with ImGuiComboFlags_CustomPreview leaves the closed combo's text to
        // begin_combo_preview below.
        open = begin_combo("##compare_snap_combo", nullptr, ImGuiComboFlags_CustomPreview);
    }
    if (open) {
        for (std::size_t i = 0; i < a.snapshots.size(); ++i) {
            // Row IDs come from the index rather than the labels, so identical or odd labels from
            // disk cannot collide.
            ImGui::PushID(static_cast<int>(i));
            const bool selected = i == a.compare_index;
            // A click on the already selected entry changes nothing.
            if (plain_selectable(drawable_line(a.snapshots[i].label), selected) && !selected)
                a.compare_index = i;
            if (selected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // Drawn after the popup loop, so a pick made this frame already shows in the closed combo.
    if (begin_combo_preview()) {
        const std::string_view current = drawable_line(a.snapshots[a.compare_index].label);
        ImGui::TextUnformatted(current.data(), current.data() + current.size());
        end_combo_preview();
    }
}

void comparison_cards(const std::array<CompareCard, 4>& cards) {
    constexpr FrameStyle kCard{0xF0F6FF, 1.0f, 0xCBE0FA, 8.0f, 10, 10, 10, 10};
    EqualColumns cols("##compare_cards", 4, ImGui::GetContentRegionAvail().x);
    bool first = true;
    for (const CompareCard& card : cards) {
        // next() is called only between cards, so the four cards fill the four columns in order.
        if (!first) cols.next();
        first = false;
        Frame frame(kCard, ImVec2(0, 0), true);
        text_wrapped(card.title, regular_font(11.5f), kMuted);
        text_wrapped(card.values, bold_font(15.0f), kTextColour);
        text_wrapped(card.change, bold_font(12.0f), card.change_colour);
        frame.end();
    }
}

}  // namespace

void CrawlmereApp::render_compare_modal(std::uint8_t current_health_score,
                                        std::uint64_t current_meta_issues) {
    save_row(*this);
    vertical_gap(10);
    if (snapshots.empty()) {
        empty_state_card("No Saved Snapshots Yet",
                         "Run a scan and click 'Save Current Scan Snapshot' to compare future "
                         "audits against this baseline.");
    } else {
        // An index past the end, for example 5 with three snapshots, falls back to 0 before
        // anything indexes the list.
        compare_index = clamp_compare_index(compare_index, snapshots.size());
        snapshot_picker(*this);
        vertical_gap(10);
        // Read after the drop-down, so a pick shows in the same frame.
        const AuditSnapshot& saved = snapshots[compare_index];
        comparison_cards(compare_cards(saved, current_health_score, broken_links.size(),
                                       current_meta_issues, image_issues.size()));
        const BrokenUrlDiff diff = broken_url_diff(broken_links, saved.broken_urls);
        vertical_gap(8);
        // The fixed pill is always green; only the new-404s pill changes colour, and render_pill
        // takes fill before text.
        render_pill("Fixed 404s: " + std::to_string(diff.fixed), 0xDCFCE7, 0x166534);
        ImGui::SameLine();
        const PillColoursSpec added = new_404s_colours(diff.added);
        render_pill("New 404s: " + std::to_string(diff.added), added.fill, added.text);
    }
    vertical_gap(14);
    // The window closes only through show_compare.
    if (right_button_strip("Close", 0x2563EB, 0x1D4ED8, 0x1E40AF)) show_compare = false;
}

}  // namespace app
