#pragma once
// Helpers for headless frames of the result tabs: what a frame drew, and
// input that reaches a widget by its identity (the pills, the search field).

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace views_test {

// The rows the table with this id laid out in the current frame (visible or
// not), or -1 when it was not drawn in this frame. Call it in the frame body
// after drawing, in the same ID scope (the tabs draw at window level).
inline int table_rows(const char* id) {
    const ImGuiTable* t = ImGui::TableFindByID(ImGui::GetID(id));
    if (t == nullptr || t->LastFrameActive != ImGui::GetFrameCount()) return -1;
    const ImGuiWindow* w = t->InnerWindow;
    return static_cast<int>(std::lround((w->DC.CursorMaxPos.y - w->Pos.y - 28.0f) / 30.0f));
}

// Queues a click on the widget with this identity (a pill's label, or its
// "###name"); it lands in the next frame. Call it in a frame body.
inline void click(const char* id) { ImGui::ActivateItem(ImGui::GetID(id)); }

// Queues activation of a search field for typing, as the keyboard would; the
// field takes characters from the frame after the next on.
inline void focus_search(const char* hint) {
    ImGui::PushID(hint);
    ImGui::ActivateItem(ImGui::GetID("##search"));
    GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    ImGui::PopID();
}

inline bool tooltip_open() {
    const ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w != nullptr && w->Active;
}

}  // namespace views_test
