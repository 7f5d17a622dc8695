// Body of the "Crawl Settings & Exclusions" window: drawing only; the
// choices and their effect are in settings_model.

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cfloat>

#include "app/app_state.h"
#include "app/settings_model.h"
#include "app/widgets.h"
#include "app/window_layout.h"

namespace app {

namespace {

void section_label(std::string_view text) { text_line(text, bold_font(13.5f), kTextColour); }

void user_agent_combo(CrawlmereApp& a) {
    ImGui::SetNextItemWidth(260);
    bool open = false;
    {
        // The frame scope closes before the list opens, so the closed combo takes the widget
        // border while its drop-down list keeps the window border.
        WidgetFrameScope frame;
        open = begin_combo("##user_agent_combo", crawler::label(a.user_agent).data());
    }
    // EndCombo is called only for an open list.
    if (!open) return;
    for (std::size_t i = 0; i < crawler::kUserAgentPresetCount; ++i) {
        // This cast takes the presets to be numbered 0 up to kUserAgentPresetCount - 1.
        const auto preset = static_cast<crawler::UserAgentPreset>(i);
        const bool selected = a.user_agent == preset;
        // Clicking the current preset changes nothing, because choose_user_agent returns false for
        // an equal value.
        if (ImGui::Selectable(crawler::label(preset).data(), selected)) choose_user_agent(a, preset);
        // When the list opens, keyboard navigation starts on the current preset.
        if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
}

// The pills paint their own opaque colours, so while the block is disabled
// they are greyed like the toolkit's widgets: the background laid over them
// at the complement of the disabled alpha.
void grey_out(ImVec2 min, ImVec2 max) {
    ImVec4 bg = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    // With a DisabledAlpha of 0.6, for example, the background is laid over at alpha 0.4.
    bg.w = 1.0f - ImGui::GetStyle().DisabledAlpha;
    ImGui::GetWindowDrawList()->AddRectFilled(min, max, ImGui::ColorConvertFloat4ToU32(bg));
}

void delay_pills(CrawlmereApp& a, bool locked) {
    // The top is taken before the row is laid out, so the grey cover starts at the first pill.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    FlowRow row(filter_pill_size("X").y);
    for (const DelayPill& pill : kDelayPills) {
        row.place(filter_pill_size(pill.label));
        // A pill shows selected only when delay_ms equals its value exactly, so any other delay
        // shows none selected.
        if (filter_pill_btn(a.delay_ms == pill.delay_ms, pill.label)) choose_delay(a, pill);
    }
    row.finish();
    // The cover spans the whole available width and reaches down to the bottom of the last item
    // drawn, so every pill row is greyed.
    if (locked)
        grey_out(top, ImVec2(top.x + ImGui::GetContentRegionAvail().x, ImGui::GetItemRectMax().y));
}

void exclusion_presets(CrawlmereApp& a) {
    FlowRow row(plain_button_size("X").y);
    for (const ExclusionPreset& preset : kExclusionPresets) {
        row.place(plain_button_size(preset.label));
        // Each button replaces the whole exclusion text; it does not add to it.
        if (plain_button(preset.label)) apply_exclusion_preset(a, preset);
    }
    row.finish();
}

}  // namespace

void CrawlmereApp::render_crawl_settings_modal() {
    // Read once, so the disabled block and the note below agree within the frame.
    const bool locked = !settings_editable(*this);
    ImGui::BeginDisabled(locked);

    section_label("User-Agent");
    vertical_gap(4);
    user_agent_combo(*this);
    vertical_gap(12);

    section_label("Crawl Speed / Politeness Delay");
    vertical_gap(4);
    delay_pills(*this, locked);
    vertical_gap(12);

    section_label("Exclude URL Patterns (comma-separated)");
    vertical_gap(4);
    {
        WidgetFrameScope frame;
        ImGui::SetNextItemWidth(-FLT_MIN);
        // Edits exclude_text directly, without going through settings_model. While locked, the
        // disabled block stops any edit.
        ImGui::InputTextWithHint("##exclude_text", kExclusionHint.data(), &exclude_text);
    }
    vertical_gap(6);
    exclusion_presets(*this);

    // The block closes before the note and Done, so both draw at full colour and Done stays
    // clickable.
    ImGui::EndDisabled();

    if (locked) {
        vertical_gap(6);
        text_line(kSettingsLockedNote, regular_font(12.0f), 0xDC2626);
    }
    vertical_gap(14);
    // "Done" stays usable during a scan.
    if (right_button_strip("Done", 0x2563EB, 0x1D4ED8, 0x1E40AF)) show_settings = false;
}

}  // namespace app
