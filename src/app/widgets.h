#pragma once
// The shared widgets that give the window its look. Immediate mode: each is
// called once per frame at the cursor of the current ImGui window and keeps
// nothing between frames. Clickable widgets take clicks on their whole frame,
// show the pointing-hand cursor on hover, never change colour, and return
// true in the frame they were clicked.
//
// Text arguments are drawn verbatim: never parsed as a format string. A
// clickable widget's label is also its identity (ImGui's "##" and "###"
// conventions apply to it), so clickable labels must be the program's own
// texts, never text from a crawled site; labels that repeat in one window go
// under ImGui::PushID. A label whose text changes while it stays the same
// widget (a count) keeps its identity after "###": "All Redirects (12)###all";
// otherwise a count that changes between press and release drops the click.
// Clickable widgets take keyboard focus (arrow keys) and Space activates them.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/theme.h"
#include "app/widget_text.h"

namespace app {

inline ImU32 colour_u32(Colour c) {
    return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
}
inline ImVec4 colour_vec(Colour c) {
    return ImVec4(static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(c & 0xFF) / 255.0f, 1.0f);
}

// Status-pill palettes, text on fill.
struct PillColours {
    Colour text;
    Colour fill;
};
inline constexpr PillColours kPillGreen{0x166534, 0xDCFCE7};
inline constexpr PillColours kPillRed{0x991B1B, 0xFEE2E2};
inline constexpr PillColours kPillAmber{0x92400E, 0xFEF3C7};
inline constexpr PillColours kPillOrange{0x9A3412, 0xFFEDD5};
inline constexpr PillColours kPillPurple{0x6B21A8, 0xF3E8FF};
inline constexpr PillColours kPillBlue{0x2563EB, 0xDBEAFE};
inline constexpr PillColours kPillNeutral{0x0F172A, 0xF1F5F9};

// ---------------------------------------------------------------------------
// Building blocks

// A framed group: fill, optional stroke, one corner radius, inner margins.
struct FrameStyle {
    std::optional<Colour> fill;  // none: transparent
    float stroke_width = 0;      // 0: no stroke
    Colour stroke = 0;
    float rounding = 0;
    float margin_left = 0;
    float margin_right = 0;
    float margin_top = 0;
    float margin_bottom = 0;
};

// Opens a framed group at the cursor; the content is laid out between the
// constructor and end(), and the frame is painted behind it. min_content is
// the least size of the content area; full_width stretches the frame over
// the available width.
class Frame {
public:
    Frame(const FrameStyle& style, ImVec2 min_content = ImVec2(0, 0), bool full_width = false);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame();

    // Width of the content area (0 when the frame sizes to its content).
    float content_width() const { return content_width_; }
    ImVec2 content_origin() const { return content_origin_; }
    // Closes the group; returns the frame's rectangle.
    ImRect end();

private:
    FrameStyle style_;
    ImVec2 min_content_;
    ImVec2 start_;
    ImVec2 content_origin_;
    float content_width_ = 0;
    ImDrawList* dl_ = nullptr;
    ImDrawListSplitter splitter_;
    bool open_ = true;
};

// The shared clickable behaviour over a rectangle already laid out: registers
// it under id, sets the hand cursor while hovered, returns clicked.
bool clickable_area(const ImRect& bb, ImGuiID id);

// Identity of a clickable widget from its label (ImGui ID rules).
ImGuiID widget_id(std::string_view label);

// One line of text in font and colour, no wrapping.
void text_line(std::string_view text, ImFont* font, Colour colour);
// Text wrapped at the available width.
void text_wrapped(std::string_view text, ImFont* font, Colour colour);
// Text wrapped at width with each line centred in it; "\n" breaks a line.
void text_centred(std::string_view text, ImFont* font, Colour colour, float width);
// Size of text in font on one line.
ImVec2 text_size(ImFont* font, std::string_view text);
// Puts the next item exactly px below the previous one.
void vertical_gap(float px);
// While the last item is hovered: a tooltip with text, wrapped at 560 so a
// long URL stays on screen.
void hover_tooltip(std::string_view text);

// ---------------------------------------------------------------------------
// Shared widgets

void render_pill(std::string_view text, Colour fill, Colour text_colour);
bool btn_3d(std::string_view label, Colour face, Colour border, Colour shadow);
bool filter_pill_btn(bool selected, std::string_view label);
void search_pill(std::string& text, std::string_view hint, float width);
void empty_state_card(std::string_view title, std::string_view body);
bool quick_action_tile(std::string_view label, std::string_view image);
void render_pastel_kpi_card(std::string_view title, std::string value, Colour fill, Colour border,
                            Colour accent, std::string_view icon);

// The size each widget above takes, for layouts that must place a widget
// before drawing it (right-to-left rows, wrapping rows).
ImVec2 render_pill_size(std::string_view text);
ImVec2 btn_3d_size(std::string_view label);
ImVec2 filter_pill_size(std::string_view label);
ImVec2 search_pill_size(float width);

// The theme's plain button: button text 13.0, padding 12 x 6, fill #E6E6E6
// with the widget border at rest, the hovered and pressed borders drawn over
// the toolkit's one border colour.
bool plain_button(std::string_view label);
ImVec2 plain_button_size(std::string_view label);

// The theme's drop-down: its closed box framed like a plain button (button
// text 13.0, padding 12 x 6); the list keeps the caller's font. Pair with
// ImGui::EndCombo when it returns true, as ImGui::BeginCombo.
bool begin_combo(const char* id, const char* preview, ImGuiComboFlags flags = 0);
// The height of begin_combo's closed box.
float combo_height();
// With ImGuiComboFlags_CustomPreview: the closed box's own content in the
// button text, as ImGui::BeginComboPreview; pair with end_combo_preview when
// it returns true.
bool begin_combo_preview();
void end_combo_preview();

// A floating window whose title bar shows the title in the heading text
// (19.0) and the window border; the body starts in the body text. Always
// pair with ImGui::End(), as ImGui::Begin.
bool begin_titled_window(const char* title, bool* open, ImGuiWindowFlags flags);

// The export buttons at the right of a result tab's heading card; the caller
// exports when they return true.
bool export_csv_3d();
bool export_pdf_3d();

// Icon buttons (top action bar and sidebar). A navigation label that would
// run into its count pill steps down through kNavLabelSizes.
inline constexpr float kNavLabelSizes[] = {13.5f, 13.0f, 12.5f, 12.0f, 11.5f, 11.0f};
inline constexpr float kNavPillGap = 4.0f;
bool top_action_button(std::string_view label, int icon, Colour base, Colour light);
bool sidebar_nav_button(bool selected, Tab icon, std::string_view label,
                        std::optional<std::uint64_t> badge);
bool sidebar_utility_button(int icon, std::string_view label);

}  // namespace app
