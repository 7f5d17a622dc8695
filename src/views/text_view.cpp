/*
 * Each call finds the view's state under the toolkit ID of id in a map kept in this file and
 * brings its line index up to date with sync. It then sizes a bordered child window from the
 * widest line and the line count. Inside the child, handle_input moves the selection and
 * draw_lines draws only the rows the clip rectangle touches. Both helpers derive rows from the
 * same origin and line height, so what is clicked and what is drawn line up.
 */
#include "views/text_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/fonts.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "views/text_lines.h"

namespace views {

namespace {

constexpr float kPadX = app::kTextFieldPaddingX;
constexpr float kPadY = app::kTextFieldPaddingY;
constexpr app::Colour kViewFill = 0xF8FAFC;
constexpr float kViewRounding = 4.0f;

// indexed tells a freshly made entry from one holding an index; data and revision, or copy, are
// what sync compares against the next text.
struct ViewState {
    TextLines lines;
    bool indexed = false;
    const char* data = nullptr;
    std::optional<std::uint64_t> revision;
    std::string copy;  // the indexed text, when there is no revision to go by
    std::size_t anchor = 0;
    std::size_t cursor = 0;  // anchor == cursor: nothing selected
};

std::unordered_map<ImGuiID, ViewState>& view_states() {
    static std::unordered_map<ImGuiID, ViewState> states;
    return states;
}

void sync(ViewState& s, std::string_view text, std::optional<std::uint64_t> revision) {
    if (s.indexed) {
        // With a revision the text counts as unchanged only if the revision, the address and the
        // size all match. Without one, the old entry must also lack a revision and its copy must
        // equal the text, so switching between the two modes always re-indexes.
        const bool same = revision ? s.revision == revision && s.data == text.data() &&
                                         s.lines.size == text.size()
                                   : !s.revision && std::string_view(s.copy) == text;
        if (same) return;
    }
    index_lines(text, s.lines);
    s.indexed = true;
    s.data = text.data();
    s.revision = revision;
    if (revision) {
        s.copy.clear();
        s.copy.shrink_to_fit();
    } else {
        s.copy.assign(text);
    }
    // Old offsets may lie past the new text's end, so the selection goes back to empty at 0.
    s.anchor = s.cursor = 0;
}

// As the font draws it: a carriage return takes no room, a character
// outside the font's table the fallback's.
float advance_of(const ImFont* font, unsigned int c) {
    if (c == '\r') return 0.0f;
    return static_cast<int>(c) < font->IndexAdvanceX.Size ? font->IndexAdvanceX[static_cast<int>(c)]
                                                          : font->FallbackAdvanceX;
}

float x_of(const ImFont* font, std::string_view line, std::size_t byte) {
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, line.data(), line.data() + byte).x;
}

// The character boundary of the line nearest to x.
std::size_t byte_at_x(const ImFont* font, std::string_view line, float x) {
    const char* p = line.data();
    const char* end = p + line.size();
    float pos = 0;
    while (p < end) {
        unsigned int c = 0;
        const int n = std::max(1, ImTextCharFromUtf8(&c, p, end));
        const float adv = advance_of(font, c);
        // The boundary falls before the first character whose middle lies right of x. Example: two
        // characters 10 wide, x 14: 14 is not below 5, so pos becomes 10; 14 is below 15, so byte
        // 1 is returned.
        if (x < pos + adv * 0.5f) break;
        pos += adv;
        p += n;
    }
    return static_cast<std::size_t>(p - line.data());
}

// Pointer input over the visible text: press, drag, shift-click, and the
// keys of a focused view.
void handle_input(ViewState& s, std::string_view text, const ImFont* font, ImVec2 origin,
                  const ImRect& clip, float line_h) {
    const ImGuiID id = ImGui::GetID("##text");
    if (!ImGui::ItemAdd(clip, id)) return;
    bool hovered = false;
    bool held = false;
    // PressedOnClick reports the press on the frame the button goes down, so a selection starts
    // where the pointer was pressed.
    const bool pressed =
        ImGui::ButtonBehavior(clip, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

    const ImGuiIO& io = ImGui::GetIO();
    const auto hit = [&](ImVec2 m) {
        const float row = std::floor((m.y - origin.y) / line_h);
        // Rows above or below the text clamp to the first or last line, and an x past a line's end
        // gives that line's end.
        const auto last = static_cast<float>(s.lines.count() - 1);
        const auto line = static_cast<std::size_t>(std::clamp(row, 0.0f, last));
        return s.lines.starts[line] + byte_at_x(font, s.lines.line(text, line), m.x - origin.x);
    };
    if (pressed) {
        const std::size_t at = hit(io.MousePos);
        if (!io.KeyShift) s.anchor = at;
        s.cursor = at;
    } else if (held) {
        s.cursor = hit(io.MousePos);
        // Dragging past an edge scrolls toward the pointer.
        const ImVec2 m = io.MousePos;
        // On each frame the button is held past an edge, the view scrolls by the distance the
        // pointer lies beyond it.
        if (m.y < clip.Min.y) ImGui::SetScrollY(ImGui::GetScrollY() - (clip.Min.y - m.y));
        if (m.y > clip.Max.y) ImGui::SetScrollY(ImGui::GetScrollY() + (m.y - clip.Max.y));
        if (m.x < clip.Min.x) ImGui::SetScrollX(ImGui::GetScrollX() - (clip.Min.x - m.x));
        if (m.x > clip.Max.x) ImGui::SetScrollX(ImGui::GetScrollX() + (m.x - clip.Max.x));
    }

    // The keys act only while this child window has focus and Ctrl is down; Ctrl+A is handled
    // before Ctrl+C within the same frame.
    if (!ImGui::IsWindowFocused() || !io.KeyCtrl) return;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_A))) {
        s.anchor = 0;
        s.cursor = text.size();
    }
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_C)) && s.anchor != s.cursor) {
        const std::size_t b = std::min({s.anchor, s.cursor, text.size()});
        const std::size_t e = std::min(std::max(s.anchor, s.cursor), text.size());
        const std::string selected(text.substr(b, e - b));
        ImGui::SetClipboardText(selected.c_str());
    }
}

void draw_lines(const ViewState& s, std::string_view text, ImFont* font, ImVec2 origin,
                const ImRect& clip, float line_h) {
    const std::size_t n = s.lines.count();
    const auto row_at = [&](float y) {
        const float r = (y - origin.y) / line_h;
        return static_cast<std::size_t>(std::clamp(r, 0.0f, static_cast<float>(n)));
    };
    const std::size_t first = row_at(clip.Min.y);
    // The +1 takes in the row cut by the clip's bottom edge. Example: origin.y 100, line_h 16,
    // clip 130 to 230: first is 1 and row_at(230) is 8, so rows 1 to 8 are drawn.
    const std::size_t last = std::min(n, row_at(clip.Max.y) + 1);
    const std::size_t sel_begin = std::min({s.anchor, s.cursor, text.size()});
    const std::size_t sel_end = std::min(std::max(s.anchor, s.cursor), text.size());
    // When the selection runs past a line's end, half a space is added after the line so that a
    // selected newline shows, even on an empty line.
    const float newline_mark = advance_of(font, ' ') * 0.5f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 selection = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    const ImU32 colour = app::colour_u32(app::kTextColour);
    for (std::size_t i = first; i < last; ++i) {
        const std::string_view line = s.lines.line(text, i);
        const float y = origin.y + static_cast<float>(i) * line_h;
        const std::size_t line_first = s.lines.starts[i];
        if (const auto sel = select_on_line(line_first, line_first + line.size(), sel_begin, sel_end)) {
            const float x0 = origin.x + x_of(font, line, sel->begin - line_first);
            const float x1 = origin.x + x_of(font, line, sel->end - line_first) +
                             (sel->through_end ? newline_mark : 0.0f);
            if (x1 > x0) dl->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + line_h), selection);
        }
        dl->AddText(font, font->FontSize, ImVec2(origin.x, y), colour, line.data(),
                    line.data() + line.size());
    }
}

}  // namespace

void read_only_text_view(const char* id, std::string_view text,
                         std::optional<std::uint64_t> revision, const TextViewSize& size) {
    ImFont* font = app::mono_font();
    const float line_h = font->FontSize;
    ViewState& s = view_states()[ImGui::GetID(id)];
    sync(s, text, revision);

    const ImGuiStyle& style = ImGui::GetStyle();
    const float avail_w = size.width > 0 ? size.width : ImGui::GetContentRegionAvail().x;
    // The width is the widest line's column count times the space's advance, which holds when
    // every column of the monospace face is equally wide.
    const float content_w = static_cast<float>(s.lines.widest) * advance_of(font, ' ');
    const float content_h =
        std::max(size.min_rows, static_cast<float>(s.lines.count())) * line_h;
    const bool sideways = size.scroll_x && content_w + 2 * kPadX > avail_w;
    // Room for the horizontal scrollbar is added when one is expected, so it does not cover the
    // last line.
    float height = content_h + 2 * kPadY + (sideways ? style.ScrollbarSize : 0.0f);
    if (size.max_height > 0) height = std::min(height, size.max_height);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPadX, kPadY));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, kViewRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, app::colour_vec(kViewFill));
    ImGui::PushStyleColor(ImGuiCol_Border, app::colour_vec(app::kWidgetBorder));
    ImGui::SetNextWindowContentSize(ImVec2(size.scroll_x ? content_w : 0.0f, content_h));
    const bool open = ImGui::BeginChild(id, ImVec2(avail_w, height), true,
                                        size.scroll_x ? ImGuiWindowFlags_HorizontalScrollbar : 0);
    // BeginChild reads these values when it opens the child, so they are popped right after it.
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    if (open) {
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const ImRect clip = ImGui::GetCurrentWindow()->InnerClipRect;
        handle_input(s, text, font, origin, clip, line_h);
        draw_lines(s, text, font, origin, clip, line_h);
    }
    ImGui::EndChild();
}

}  // namespace views
