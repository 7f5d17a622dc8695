#pragma once
// Finds the interactive items of a headless frame without knowing their IDs:
// the pointer is moved over a grid and every item that answers it (hovered
// and not disabled) is recorded with the area where it was hovered and
// whether the pointing hand showed. Items come in the order the scan first
// met them (top to bottom, left to right).

#include <imgui_internal.h>

#include <functional>
#include <map>
#include <vector>

#include "headless_gui.h"

namespace app_test {

struct ProbedItem {
    ImGuiID id = 0;
    ImRect area;
    bool hand = false;
    ImVec2 centre() const { return area.GetCenter(); }
};

// Vertices lying left or right of the clip rectangle they are drawn under:
// something wider than its column or card, cut off on screen.
inline int clipped_across(const ImDrawList* dl) {
    int n = 0;
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
        for (unsigned k = 0; k < cmd.ElemCount; ++k) {
            const ImVec2 p = dl->VtxBuffer[dl->IdxBuffer[cmd.IdxOffset + k] + cmd.VtxOffset].pos;
            // Anti-aliasing adds a fringe of about a pixel.
            n += p.x < cmd.ClipRect.x - 2 || p.x > cmd.ClipRect.z + 2;
        }
    }
    return n;
}

class ProbeGui : public HeadlessGui {
protected:
    static std::vector<ProbedItem> probe(const std::function<void()>& draw, ImRect region,
                                         float step = 4.0f) {
        std::vector<ProbedItem> items;
        std::map<ImGuiID, std::size_t> index;
        for (float y = region.Min.y; y < region.Max.y; y += step) {
            for (float x = region.Min.x; x < region.Max.x; x += step) {
                mouse(ImVec2(x, y), false);
                const ImGuiMouseCursor cursor = frame(draw);
                const ImGuiID id = GImGui->HoveredId;
                if (id == 0 || GImGui->HoveredIdDisabled) continue;
                auto [it, added] = index.emplace(id, items.size());
                if (added) items.push_back({id, ImRect(x, y, x, y), false});
                ProbedItem& item = items[it->second];
                item.area.Add(ImVec2(x, y));
                item.hand = item.hand || cursor == ImGuiMouseCursor_Hand;
            }
        }
        mouse(ImVec2(-1000, -1000), false);
        frame(draw);
        return items;
    }

    static void click(ImVec2 at, const std::function<void()>& draw) {
        mouse(at, false);
        frame(draw);
        mouse(at, true);
        frame(draw);
        mouse(at, false);
        frame(draw);
        mouse(ImVec2(-1000, -1000), false);
        frame(draw);
    }
};

}  // namespace app_test
