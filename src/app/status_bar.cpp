// The status bar: one row at the bottom of the window.

#include <algorithm>
#include <cmath>
#include <string>

#include "app/images.h"
#include "app/panels.h"
#include "app/status_text.h"
#include "app/widgets.h"

namespace app {

namespace {

constexpr std::string_view kCheckmark = "26_Icon_Checkmark.png";
constexpr std::string_view kVersionLine = "Orvane Crawlmere v1.0";
constexpr float kSeparatorWidth = 6.0f;

}  // namespace

// Draws one row: a checkmark, the status text, the size and the time, separated by thin lines,
// with the version at the right end. A long status is clipped before the version instead of
// overlapping it.
void render_status_bar(std::string_view status, std::uint64_t total_bytes, double scan_time) {
    const std::string size = "Total Size: " + format_total_size(total_bytes);
    const std::string time = "Scan Time: " + format_scan_time(scan_time);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // Reserves the row so the layout moves past it. Everything in the row is painted directly onto
    // the draw list.
    ImGui::Dummy(ImVec2(width, kStatusRowHeight));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float mid = origin.y + kStatusRowHeight / 2;
    auto text_at = [&](float x, std::string_view t, float font_size, Colour c) {
        ImFont* f = regular_font(font_size);
        const ImVec2 ts = text_size(f, t);
        // Centred on the row's middle and floored to a whole pixel.
        dl->AddText(f, f->FontSize, ImVec2(x, std::floor(mid - ts.y / 2)), colour_u32(c), t.data(),
                    t.data() + t.size());
        // Returns the x just past the text, so the caller can chain items from left to right.
        return x + ts.x;
    };

    // The version line keeps the right end; the rest is cut before it.
    ImFont* small = regular_font(12.0f);
    const float version_x = origin.x + width - text_size(small, kVersionLine).x;
    text_at(version_x, kVersionLine, 12.0f, 0x94A3B8);

    // max keeps the clip rectangle from inverting when the row is narrower than the version text.
    dl->PushClipRect(origin, ImVec2(std::max(origin.x, version_x - spacing), origin.y + kStatusRowHeight),
                     true);
    float x = origin.x;
    paint_image(dl, kCheckmark, ImVec2(x, mid - 8), ImVec2(x + 16, mid + 8));
    x += 16 + spacing;
    // drawable_line caps the status at kMaxDrawnLineChars code points before it is measured and
    // drawn.
    x = text_at(x, drawable_line(status), 12.5f, 0xFFFFFF) + spacing;
    auto separator = [&] {
        // Puts a 1-pixel line at the middle of the 6-pixel gap, on a pixel centre so it stays
        // sharp. For example, x = 100.3 gives floor(103.3) + 0.5 = 103.5.
        const float cx = std::floor(x + kSeparatorWidth / 2) + 0.5f;
        dl->AddLine(ImVec2(cx, origin.y), ImVec2(cx, origin.y + kStatusRowHeight),
                    colour_u32(kWidgetBorder), 1.0f);
        x += kSeparatorWidth + spacing;
    };
    separator();
    x = text_at(x, size, 12.0f, 0xCBD5E1) + spacing;
    separator();
    text_at(x, time, 12.0f, 0xCBD5E1);
    dl->PopClipRect();
}

}  // namespace app
