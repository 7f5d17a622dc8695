/*
 * Implements the shared layout helpers by moving ImGui's cursor by hand and then reserving space
 * with an item, so the next widget lands after them. EqualColumns wraps a stretch-sized table and
 * ends it only if it opened. FlowRow keeps a left edge, a right edge and the current line's top,
 * and reads the previous item's rectangle, so each place() must be followed by drawing exactly one
 * item before the next place().
 */
#include "app/window_layout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/fonts.h"
#include "app/open_link.h"
#include "app/widgets.h"

namespace app {

EqualColumns::EqualColumns(const char* id, int count, float width) {
    // Cells carry half the item spacing on each inner side, none outside, so
    // neighbouring columns are one item spacing apart.
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    // The padding is pushed only around BeginTable and popped straight after, so it applies to
    // this table's cells and is not left pushed for the caller.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(gap / 2, 0));
    open_ = ImGui::BeginTable(id, count, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_NoPadOuterX,
                              ImVec2(std::max(width, 1.0f), 0));
    ImGui::PopStyleVar();
    // Enters the first column at once, so content drawn right after construction lands in column
    // one and next() steps to the rest.
    if (open_) ImGui::TableNextColumn();
}

EqualColumns::~EqualColumns() {
    // EndTable is called only when BeginTable succeeded, as ImGui requires.
    if (open_) ImGui::EndTable();
}

void EqualColumns::next() {
    if (open_) ImGui::TableNextColumn();
}

FlowRow::FlowRow(float line_height, float right_edge) : line_height_(line_height) {
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    left_ = cursor.x;
    line_top_ = cursor.y;
    // A right_edge of 0 or less means the end of the available region, e.g. cursor x 100 with 400
    // available gives 500.
    right_ = right_edge > 0 ? right_edge : cursor.x + ImGui::GetContentRegionAvail().x;
}

void FlowRow::place(ImVec2 size) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float x = left_;
    if (!first_) {
        // Example: right 500, last item ending at 430, spacing 8, item 80 wide gives 438 + 80 =
        // 518, past 500, so it wraps. The first item never wraps, even if too wide.
        x = ImGui::GetItemRectMax().x + style.ItemSpacing.x;
        if (x + size.x > right_) {
            x = left_;
            line_top_ += line_height_ + style.ItemSpacing.y;
        }
    }
    first_ = false;
    ImGui::SetCursorScreenPos(
        ImVec2(x, line_top_ + std::floor(std::max(0.0f, line_height_ - size.y) / 2)));
}

void FlowRow::finish() {
    // Rewinds to the last line's top and reserves one line height, so the cursor ends up below the
    // whole row.
    ImGui::SetCursorScreenPos(ImVec2(left_, line_top_));
    ImGui::Dummy(ImVec2(0, line_height_));
}

bool right_button_strip(std::string_view label, Colour face, Colour border, Colour shadow) {
    constexpr float kStripHeight = 34.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 button = btn_3d_size(label);
    // Clamped at the origin when the button is wider than the strip; a 28-high button sits 3 below
    // the strip's top.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + std::max(0.0f, width - button.x),
                                     origin.y + std::floor((kStripHeight - button.y) / 2)));
    const bool clicked = btn_3d(label, face, border, shadow);
    // Reserving the full strip from the origin puts the next widget below it, wherever the button
    // was placed.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, kStripHeight));
    return clicked;
}

void hyperlink(std::string_view label, std::string_view address) {
    ImFont* font = regular_font(kBodyTextSize);
    const ImVec2 size = text_size(font, label);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    // The label is the clickable identity, so repeated labels in one window need PushID.
    ImGui::ItemSize(size);
    const bool clicked = clickable_area(bb, widget_id(label));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddText(font, font->FontSize, pos, colour_u32(kHyperlinkColour), label.data(),
                label.data() + label.size());
    if (ImGui::IsItemHovered())
        dl->AddLine(ImVec2(bb.Min.x, bb.Max.y - 1), ImVec2(bb.Max.x, bb.Max.y - 1),
                    colour_u32(kHyperlinkColour), 1.0f);
    if (clicked) open_link(address);
}

bool plain_selectable(std::string_view text, bool selected) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // The fixed label "##entry" shows nothing and gives every entry the same ID, so the caller's
    // PushID tells them apart. The text is painted separately at the saved position, so it is
    // never parsed.
    const bool clicked =
        ImGui::Selectable("##entry", selected, 0, ImVec2(0, ImGui::GetTextLineHeight()));
    ImGui::GetWindowDrawList()->AddText(pos, ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                                        text.data() + text.size());
    return clicked;
}

}  // namespace app
