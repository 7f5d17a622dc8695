/*
 * Custom widgets drawn with Dear ImGui: text helpers, pills, buttons, cards, and wrappers for
 * combo boxes and titled windows. Frame paints a background behind content whose size is known
 * only afterwards, by splitting the draw list into two channels and filling the lower one in
 * end(). The pill and icon buttons reserve a box with place, register it through clickable_area
 * for hover, press and keyboard focus, then draw straight onto the window's draw list. Font pushes
 * that span a Begin are undone by pop_font_pushed_in.
 */
#include "app/widgets.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "app/icons.h"
#include "app/images.h"

namespace app {

namespace {

ImVec2 operator+(ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); }

// One past the last byte: ImGui's text calls take a begin and an end pointer, so views need no
// terminating null.
const char* end_of(std::string_view s) { return s.data() + s.size(); }

}  // namespace

// ---------------------------------------------------------------------------
// Building blocks

Frame::Frame(const FrameStyle& style, ImVec2 min_content, bool full_width)
    : style_(style), min_content_(min_content) {
    dl_ = ImGui::GetWindowDrawList();
    // Channel 1 takes the content, channel 0 the frame painted once the
    // content's size is known.
    splitter_.Split(dl_, 2);
    splitter_.SetCurrentChannel(dl_, 1);
    // start_ is the frame's outer corner; the content begins the left and top margins inside it.
    start_ = ImGui::GetCursorScreenPos();
    // Full width: the content spans the available width minus both side margins, at least 0; with
    // 300 available and margins of 10 and 10 it is 280, and min_content_ grows to match.
    if (full_width) {
        const float avail = ImGui::GetContentRegionAvail().x;
        content_width_ = std::max(0.0f, avail - style.margin_left - style.margin_right);
        min_content_.x = std::max(min_content_.x, content_width_);
    }
    ImGui::BeginGroup();
    content_origin_ = start_ + ImVec2(style.margin_left, style.margin_top);
    ImGui::SetCursorScreenPos(content_origin_);
    ImGui::BeginGroup();
    // The wrap position is window-local, hence GetCursorPosX; end() pops it under the same
    // condition.
    if (content_width_ > 0) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + content_width_);
}

Frame::~Frame() {
    // Ending in the destructor keeps the groups, the wrap position and the channels balanced when
    // a caller leaves without calling end().
    if (open_) end();
}

ImRect Frame::end() {
    if (!open_) return ImRect(start_, start_);
    open_ = false;
    if (content_width_ > 0) ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // After EndGroup the last item is the inner group, so its maximum is the content's
    // bottom-right corner.
    const ImVec2 content_max = ImGui::GetItemRectMax();
    // The content is at least min_content_: content 40 high with a minimum of 68 counts as 68.
    const ImVec2 content(std::max(content_max.x - content_origin_.x, min_content_.x),
                         std::max(content_max.y - content_origin_.y, min_content_.y));
    const ImVec2 size(style_.margin_left + content.x + style_.margin_right,
                      style_.margin_top + content.y + style_.margin_bottom);
    // The Dummy from start_ stretches the outer group over the margins, so the next item starts
    // below the bottom margin.
    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy(size);
    ImGui::EndGroup();

    const ImRect bb(start_, start_ + size);
    // Channel 0 is merged under channel 1, so the fill and stroke land beneath the content drawn
    // earlier.
    splitter_.SetCurrentChannel(dl_, 0);
    // With no fill colour only the stroke is drawn, and a stroke width of 0 draws none.
    if (style_.fill) dl_->AddRectFilled(bb.Min, bb.Max, colour_u32(*style_.fill), style_.rounding);
    if (style_.stroke_width > 0)
        dl_->AddRect(bb.Min, bb.Max, colour_u32(style_.stroke), style_.rounding, 0,
                     style_.stroke_width);
    splitter_.Merge(dl_);
    return bb;
}

bool clickable_area(const ImRect& bb, ImGuiID id) {
    // ItemAdd registers the rectangle and id and returns false for a clipped item; no press is
    // then reported.
    if (!ImGui::ItemAdd(bb, id)) return false;
    bool hovered = false;
    bool held = false;
    // ButtonBehavior reports a press from the pointer or from keyboard activation of the focused
    // item.
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    // A keyboard-focused widget also reports hovered: the pointer decides.
    if (hovered && ImGui::IsMouseHoveringRect(bb.Min, bb.Max)) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The keyboard focus ring: shown only while navigating with the keyboard.
    ImGui::RenderNavHighlight(bb, id);
    return pressed;
}

// The whole label, "##" part included, is hashed on the current ID stack, so labels showing the
// same text stay distinct when their suffixes differ.
ImGuiID widget_id(std::string_view label) { return ImGui::GetID(label.data(), end_of(label)); }

ImVec2 text_size(ImFont* font, std::string_view text) {
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.data(), end_of(text));
}

namespace {

// wrap_pos as ImGui::PushTextWrapPos takes it (negative: no wrapping).
void text_item(std::string_view text, ImFont* font, Colour colour, float wrap_pos) {
    ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, colour_vec(colour));
    ImGui::PushTextWrapPos(wrap_pos);
    ImGui::TextUnformatted(text.data(), end_of(text));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace

void text_line(std::string_view text, ImFont* font, Colour colour) {
    text_item(text, font, colour, -1.0f);
}

void text_wrapped(std::string_view text, ImFont* font, Colour colour) {
    // A wrap position pushed by an enclosing Frame wins; when none is pushed (negative) the text
    // wraps at the right edge of the available region.
    float wrap = ImGui::GetCurrentWindow()->DC.TextWrapPos;
    if (wrap < 0) wrap = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    text_item(text, font, colour, wrap);
}

void text_centred(std::string_view text, ImFont* font, Colour colour, float width) {
    struct Line {
        const char* b;
        const char* e;
        float w;
    };
    // Lines are collected first, so the box's width and height are known before anything is drawn.
    std::vector<Line> lines;
    const float size = font->FontSize;
    const char* p = text.data();
    const char* end = end_of(text);
    while (true) {
        const char* nl = std::find(p, end, '\n');
        // Word-wrap one paragraph.
        const char* s = p;
        // do-while: an empty paragraph still yields one empty line, so "a\n\nb" gives three lines.
        do {
            // A width of 0 or less turns wrapping off: each paragraph becomes one line.
            const char* brk = width > 0 ? font->CalcWordWrapPositionA(1.0f, s, nl, width) : nl;
            // When the wrapper makes no progress (a first glyph wider than width), one whole UTF-8
            // character is taken so the loop always moves on.
            if (brk <= s && s < nl) {
                unsigned int c = 0;
                brk = s + std::max(1, ImTextCharFromUtf8(&c, s, nl));
            }
            if (brk < nl) {
                // Only a break inside the paragraph is moved; offsets count from the paragraph's
                // start p, the line starting at s - p.
                const std::string_view para(p, static_cast<std::size_t>(nl - p));
                brk = p + break_before_symbol_word(para, static_cast<std::size_t>(s - p),
                                                   static_cast<std::size_t>(brk - p));
            }
            const char* e = brk;
            while (e > s && (e[-1] == ' ' || e[-1] == '\t')) --e;
            lines.push_back({s, e, font->CalcTextSizeA(size, FLT_MAX, 0.0f, s, e).x});
            s = brk;
            while (s < nl && (*s == ' ' || *s == '\t')) ++s;
        } while (s < nl);
        if (nl == end) break;
        p = nl + 1;
    }
    float box_w = width;
    for (const auto& l : lines) box_w = std::max(box_w, l.w);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // One font size per line: three lines at 13 px make a box 39 high.
    ImGui::Dummy(ImVec2(box_w, size * static_cast<float>(lines.size())));
    // The Dummy is added even off screen so the layout stays the same; only the drawing is
    // skipped.
    if (!ImGui::IsItemVisible()) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float y = origin.y;
    for (const auto& l : lines) {
        // Floored to whole pixels: a 150-wide line in a 200-wide box starts 25 in.
        const float x = origin.x + std::floor((box_w - l.w) * 0.5f);
        dl->AddText(font, size, ImVec2(x, y), colour_u32(colour), l.b, l.e);
        y += size;
    }
}

void vertical_gap(float px) {
    const float x = ImGui::GetCursorScreenPos().x;
    // Measured from the bottom of the last item, so the gap replaces the item spacing;
    // vertical_gap(0) puts the next item flush against it.
    ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetItemRectMax().y + px));
}

void hover_tooltip(std::string_view text) {
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(560.0f);
    ImGui::TextUnformatted(text.data(), end_of(text));
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

namespace {

// Lays out a box of size at the cursor as one item.
ImRect place(ImVec2 size) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // The box is read before ItemSize advances the cursor; ItemSize registers no id, so callers
    // still add the item themselves.
    const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + size);
    ImGui::ItemSize(size);
    return bb;
}

void add_text(ImDrawList* dl, ImFont* font, ImVec2 pos, Colour colour, std::string_view text,
              const ImVec4* clip = nullptr) {
    dl->AddText(font, font->FontSize, pos, colour_u32(colour), text.data(), end_of(text), 0.0f,
                clip);
}

void paint_icon(ImDrawList* dl, ImVec2 centre, const Icon& icon) {
    const float h = kIconBox / 2;
    // The clip is the kIconBox square around centre, intersected with the current clip, so no
    // shape spills past the icon's box.
    dl->PushClipRect(ImVec2(centre.x - h, centre.y - h), ImVec2(centre.x + h, centre.y + h), true);
    auto at = [&](const IconPoint& p) { return ImVec2(centre.x + p.x, centre.y + p.y); };
    using K = IconShape::Kind;
    for (const IconShape& s : icon) {
        const ImU32 c = colour_u32(s.colour);
        switch (s.kind) {
            case K::Line: dl->AddLine(at(s.points[0]), at(s.points[1]), c, s.stroke); break;
            case K::Polyline: {
                std::vector<ImVec2> pts;
                for (const auto& p : s.points) pts.push_back(at(p));
                dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), c, ImDrawFlags_None,
                                s.stroke);
                break;
            }
            case K::Circle: dl->AddCircle(at(s.points[0]), s.radius, c, 0, s.stroke); break;
            case K::FilledCircle: dl->AddCircleFilled(at(s.points[0]), s.radius, c); break;
            case K::Rect: {
                // The stroke lies inside the rectangle's edge.
                const float in = s.stroke / 2;
                // A stroke of 2 insets each edge by 1, so the line's outer edge meets the
                // rectangle.
                const ImVec2 a = at(s.points[0]), b = at(s.points[1]);
                dl->AddRect(ImVec2(a.x + in, a.y + in), ImVec2(b.x - in, b.y - in), c, s.rounding,
                            0, s.stroke);
                break;
            }
            case K::FilledRect:
                dl->AddRectFilled(at(s.points[0]), at(s.points[1]), c, s.rounding);
                break;
            case K::Text: {
                ImFont* f = bold_font(s.text_size);
                const ImVec2 ts = text_size(f, s.text);
                add_text(dl, f, ImVec2(at(s.points[0]).x - ts.x / 2, at(s.points[0]).y - ts.y / 2),
                         s.colour, s.text);
                break;
            }
        }
    }
    dl->PopClipRect();
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared widgets

ImVec2 render_pill_size(std::string_view text) {
    const ImVec2 ts = text_size(regular_font(12.0f), text);
    // Padding of 8 on each side and 3 above and below, matching the offset render_pill draws its
    // text at.
    return ImVec2(ts.x + 16, ts.y + 6);
}

ImVec2 btn_3d_size(std::string_view label) {
    const ImVec2 ts = text_size(bold_font(12.5f), label_display_text(label));
    // The face sits on a 3-pixel band of the shadow colour.
    return ImVec2(ts.x + 28, ts.y + 12 + 3);
}

ImVec2 filter_pill_size(std::string_view label) {
    const ImVec2 ts = text_size(bold_font(12.0f), label_display_text(label));
    return ImVec2(ts.x + 22, ts.y + 8);
}

ImVec2 search_pill_size(float width) {
    // The field keeps the current font and its own padding inside the pill's.
    return ImVec2(width + 20, ImGui::GetFontSize() + 2 * kTextFieldPaddingY + 10);
}

void render_pill(std::string_view text, Colour fill, Colour text_colour) {
    ImFont* f = regular_font(12.0f);
    const ImRect bb = place(render_pill_size(text));
    // Id 0: the pill takes part in layout and clipping but is never hovered or focused as a
    // widget; a clipped pill draws nothing.
    if (!ImGui::ItemAdd(bb, 0)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(bb.Min, bb.Max, colour_u32(fill), 5.0f);
    add_text(dl, f, bb.Min + ImVec2(8, 3), text_colour, text);
}

bool btn_3d(std::string_view label, Colour face, Colour border, Colour shadow) {
    ImFont* f = bold_font(12.5f);
    const std::string_view shown = label_display_text(label);
    const ImVec2 size = btn_3d_size(label);
    const ImVec2 face_size(size.x, size.y - 3);
    const ImRect bb = place(size);
    const ImRect face_bb(bb.Min, bb.Min + face_size);
    // Only the face is clickable; the 3-pixel band under it is not.
    const bool clicked = clickable_area(face_bb, widget_id(label));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The shadow fills the whole box and the face covers all but its bottom 3 pixels, which show
    // as the band.
    dl->AddRectFilled(bb.Min, bb.Max, colour_u32(shadow), 7.0f);
    dl->AddRectFilled(face_bb.Min, face_bb.Max, colour_u32(face), 7.0f);
    dl->AddRect(face_bb.Min, face_bb.Max, colour_u32(border), 7.0f, 0, 1.0f);
    add_text(dl, f, face_bb.Min + ImVec2(14, 6), 0xFFFFFF, shown);
    return clicked;
}

bool filter_pill_btn(bool selected, std::string_view label) {
    ImFont* f = bold_font(12.0f);
    const std::string_view shown = label_display_text(label);
    const ImRect bb = place(filter_pill_size(label));
    const bool clicked = clickable_area(bb, widget_id(label));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(bb.Min, bb.Max, colour_u32(selected ? 0x2563EB : 0xFFFFFF), 14.0f);
    dl->AddRect(bb.Min, bb.Max, colour_u32(selected ? 0x1D4ED8 : 0xCBD5E1), 14.0f, 0, 1.0f);
    add_text(dl, f, bb.Min + ImVec2(11, 4), selected ? 0xFFFFFF : 0x0F172A, shown);
    return clicked;
}

void search_pill(std::string& text, std::string_view hint, float width) {
    Frame frame({0xFFFFFF, 1.0f, 0xBFDBFE, 7.0f, 10, 10, 5, 5});
    // Clear frame colours in every state, so only the Frame's white pill shows behind the field.
    const ImVec4 clear(0, 0, 0, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kTextFieldPaddingX, kTextFieldPaddingY));
    // The hint scopes the id, so search pills with different hints keep separate text state though
    // each field is "##search".
    ImGui::PushID(hint.data(), end_of(hint));
    const std::string hint_text(hint);
    ImGui::SetNextItemWidth(width);
    ImGui::InputTextWithHint("##search", hint_text.c_str(), &text);
    ImGui::PopID();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    frame.end();
}

void empty_state_card(std::string_view title, std::string_view body) {
    Frame frame({0xF0F6FF, 1.0f, 0xCBE0FA, 10.0f, 24, 24, 24, 24}, ImVec2(0, 0), true);
    const float w = frame.content_width();
    text_centred(title, bold_font(15.0f), 0x0F172A, w);
    vertical_gap(4);
    text_centred(body, regular_font(13.0f), 0x64748B, w);
    frame.end();
}

bool quick_action_tile(std::string_view label, std::string_view image) {
    // At least 112 high; the image, 64 wide, is centred in the content and the label sits 6 below
    // it.
    Frame frame({0xE8F3FE, 1.0f, 0xBFDBFE, 10.0f, 6, 6, 12, 12}, ImVec2(0, 112), true);
    const float w = frame.content_width();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(o.x + std::floor((w - 64) * 0.5f), o.y));
    draw_image(image, ImVec2(64, 50));
    ImGui::SetCursorScreenPos(ImVec2(o.x, ImGui::GetItemRectMax().y + 6));
    text_centred(label_display_text(label), bold_font(12.5f), 0x0F172A, w);
    const ImRect bb = frame.end();
    // Registered after end(), over the whole frame with the label's id, so the whole tile is the
    // click target without taking more space.
    return clickable_area(bb, widget_id(label));
}

namespace {

// Text broken into lines at spaces, room wide from the cursor, as one item
// no wider than room. A word wider than room runs on to clip_right, where it
// is cut: a label never splits a word.
void text_word_wrapped(std::string_view text, ImFont* font, Colour colour, float room,
                       float clip_right) {
    const std::vector<std::string_view> lines =
        word_lines(text, room, [&](std::string_view s) { return text_size(font, s).x; });
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    float widest = 0;
    for (std::string_view l : lines) widest = std::max(widest, text_size(font, l).x);
    const float line_h = font->FontSize;
    // The item is never wider than room, so an overlong word doesn't widen the layout; it is
    // clipped at clip_right instead.
    ImGui::Dummy(ImVec2(std::min(widest, room), line_h * static_cast<float>(lines.size())));
    if (!ImGui::IsItemVisible()) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float y = origin.y;
    for (std::string_view l : lines) {
        const ImVec4 clip(origin.x, y, clip_right, y + line_h);
        add_text(dl, font, ImVec2(origin.x, y), colour, l, &clip);
        y += line_h;
    }
}

}  // namespace

void render_pastel_kpi_card(std::string_view title, std::string value, Colour fill, Colour border,
                            Colour accent, std::string_view icon) {
    const FrameStyle style{fill, 1.0f, border, 10.0f, 10, 10, 12, 12};
    Frame frame(style, ImVec2(0, 68), true);
    const float right = frame.content_origin().x + frame.content_width();
    draw_image(icon, ImVec2(34, 34));
    ImGui::SameLine(0, 4);
    ImGui::BeginGroup();
    // Six cards share a row: in a narrow column the title takes more lines,
    // and a word too long for the column runs into the card's margin. The
    // value wraps as any label, so a long count is never cut.
    const float room = std::max(0.0f, right - ImGui::GetCursorScreenPos().x);
    // Through the right margin but inside the border: with right at 300, margin 10 and stroke 1
    // the clip ends at 309.
    const float clip_right = right + style.margin_right - style.stroke_width;
    text_word_wrapped(title, bold_font(13.5f), 0x334155, room, clip_right);
    text_wrapped(value, bold_font(23.0f), accent);
    ImGui::EndGroup();
    frame.end();
}

bool plain_button(std::string_view label) {
    const ImGuiID id = widget_id(label);
    // Read before drawing, so the pressed text colour is pushed before Button draws; it uses the
    // id still active from earlier input.
    const bool was_pressed = ImGui::GetActiveID() == id;
    ImGui::PushFont(regular_font(kButtonTextSize));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kButtonPaddingX, kButtonPaddingY));
    if (was_pressed) ImGui::PushStyleColor(ImGuiCol_Text, colour_vec(kPressedStroke));
    bool clicked = false;
    {
        WidgetFrameScope frame;
        const std::string l(label);
        clicked = ImGui::Button(l.c_str());
    }
    if (was_pressed) ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::PopFont();
    // The toolkit has one border colour for every state: the hovered and
    // pressed borders are drawn over it.
    const bool active = ImGui::IsItemActive();
    if (active || ImGui::IsItemHovered()) {
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                            colour_u32(active ? kPressedStroke : kHoveredStroke),
                                            ImGui::GetStyle().FrameRounding, 0, 1.0f);
    }
    return clicked;
}

ImVec2 plain_button_size(std::string_view label) {
    const ImVec2 ts = text_size(regular_font(kButtonTextSize), label_display_text(label));
    // The toolkit rounds a label's width up to a whole pixel.
    return ImVec2(std::floor(ts.x + 0.95f) + 2 * kButtonPaddingX, ts.y + 2 * kButtonPaddingY);
}

// The same font and padding that begin_combo pushes, so a row can reserve the closed box's height
// before drawing it.
float combo_height() { return regular_font(kButtonTextSize)->FontSize + 2 * kButtonPaddingY; }

namespace {

// Undoes a PushFont made while outer was the current window, after a Begin
// has made another window current. PopFont would take the texture off the
// new window's draw list (Begin pushed it there) instead of the outer
// window's, and the new window's next text would assert.
void pop_font_pushed_in(ImGuiWindow* outer) {
    ImGuiContext& g = *GImGui;
    if (g.CurrentWindow == outer) {
        ImGui::PopFont();
        return;
    }
    // Done by hand: the texture comes off the outer window's draw list, the font stack drops its
    // top, and the previous font, or the default on an empty stack, becomes current again.
    outer->DrawList->PopTextureID();
    g.FontStack.pop_back();
    ImGui::SetCurrentFont(g.FontStack.empty() ? ImGui::GetDefaultFont() : g.FontStack.back());
}

}  // namespace

bool begin_combo(const char* id, const char* preview, ImGuiComboFlags flags) {
    ImGuiWindow* outer = ImGui::GetCurrentWindowRead();
    // Font and padding size the closed box and its preview like a plain button.
    ImGui::PushFont(regular_font(kButtonTextSize));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kButtonPaddingX, kButtonPaddingY));
    // An open list is a window of its own: it is current when this returns.
    const bool open = ImGui::BeginCombo(id, preview, flags);
    ImGui::PopStyleVar();
    // The font push is undone here, so items in an open list draw in the font current before the
    // call. When this returns true the caller ends the list with EndCombo.
    pop_font_pushed_in(outer);
    return open;
}

bool begin_combo_preview() {
    // The preview starts inside the box's padding.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kButtonPaddingX, kButtonPaddingY));
    const bool shown = ImGui::BeginComboPreview();
    ImGui::PopStyleVar();
    // Pushed only when shown, so end_combo_preview belongs only after a true return; it pops in
    // reverse order.
    if (shown) ImGui::PushFont(regular_font(kButtonTextSize));
    return shown;
}

void end_combo_preview() {
    ImGui::PopFont();
    ImGui::EndComboPreview();
}

bool begin_titled_window(const char* title, bool* open, ImGuiWindowFlags flags) {
    ImGuiWindow* outer = ImGui::GetCurrentWindowRead();
    // The title bar is laid out and drawn inside Begin, in the font current then.
    ImGui::PushFont(regular_font(kHeadingTextSize));
    const bool shown = ImGui::Begin(title, open, flags);
    // Only the title bar gets the heading font; the contents keep the outer font. As with Begin,
    // End is still due when this returns false.
    pop_font_pushed_in(outer);
    return shown;
}

// ---------------------------------------------------------------------------
// Icon buttons

bool top_action_button(std::string_view label, int icon, Colour base, Colour light) {
    ImFont* f = bold_font(13.5f);
    const std::string_view shown = label_display_text(label);
    const ImVec2 ts = text_size(f, shown);
    const float h = std::max({22.0f, kIconBox, ts.y});
    // 12 of padding on each side, the icon, a gap of 5 and the text, with 5 above and below;
    // button_width in the top bar repeats this sum.
    const ImRect bb = place(ImVec2(12 + kIconBox + 5 + ts.x + 12, 5 + h + 5));
    const bool clicked = clickable_area(bb, widget_id(label));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(bb.Min, bb.Max, colour_u32(base), 7.0f);
    dl->AddRect(bb.Min, bb.Max, colour_u32(light), 7.0f, 0, 1.2f);
    // Icon and text centre on the same line; the text's top is floored to a whole pixel.
    const float cy = bb.Min.y + 5 + h / 2;
    paint_icon(dl, ImVec2(bb.Min.x + 12 + kIconBox / 2, cy), top_action_icon(icon));
    add_text(dl, f, ImVec2(bb.Min.x + 12 + kIconBox + 5, std::floor(cy - ts.y / 2)), 0xFFFFFF,
             shown);
    return clicked;
}

bool sidebar_nav_button(bool selected, Tab icon, std::string_view label,
                        std::optional<std::uint64_t> badge) {
    const std::string_view shown = label_display_text(label);
    const float w = ImGui::GetContentRegionAvail().x;
    // The count pill, right-aligned: its text and width.
    ImFont* bf = bold_font(11.0f);
    const std::string count = badge && *badge != 0 ? std::to_string(*badge) : std::string();
    const ImVec2 cs = count.empty() ? ImVec2(0, 0) : text_size(bf, count);
    const float pill_w = count.empty() ? 0.0f : cs.x + 12;
    // Room for the label: the width less the icon column (10, the icon, 6), the right padding of
    // 10 and, with a count, the pill and its gap.
    const float room = w - (10 + kIconBox + 6) - 10 - (count.empty() ? 0.0f : pill_w + kNavPillGap);
    // A label too long for the room beside the count steps down in size.
    const float size = fit_text_size(kNavLabelSizes, room,
                                     [&](float s) { return text_size(bold_font(s), shown).x; });
    ImFont* f = bold_font(size);
    const ImVec2 ts = text_size(f, shown);
    // The height comes from the largest label size, so every button keeps the same height
    // whichever size its label takes.
    const float h = std::max(kIconBox, text_size(bold_font(kNavLabelSizes[0]), "Ag").y);
    const ImRect bb = place(ImVec2(std::max(w, 10 + kIconBox + 6 + ts.x + 10), 7 + h + 7));
    const bool clicked = clickable_area(bb, widget_id(label));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) {
        dl->AddRectFilled(bb.Min, bb.Max, colour_u32(0x2563EB), 7.0f);
        dl->AddRect(bb.Min, bb.Max, colour_u32(0x93C5FD), 7.0f, 0, 1.0f);
    }
    const float cy = bb.Min.y + 7 + h / 2;
    paint_icon(dl, ImVec2(bb.Min.x + 10 + kIconBox / 2, cy), nav_icon(icon));

    float label_right = bb.Max.x - 10;
    if (!count.empty()) {
        // The pill is cs.y + 2 high, centred on cy, with its right edge 10 in from the button's.
        const ImVec2 pill_max(bb.Max.x - 10, std::floor(cy + (cs.y + 2) / 2));
        const ImVec2 pill_min(pill_max.x - pill_w, pill_max.y - cs.y - 2);
        dl->AddRectFilled(pill_min, pill_max, colour_u32(selected ? 0x1E40AF : 0x1E3A8A), 10.0f);
        add_text(dl, bf, pill_min + ImVec2(6, 1), 0xFFFFFF, count);
        label_right = pill_min.x - kNavPillGap;
    }
    // Past the smallest size the label is cut before the count pill.
    const ImVec4 clip(bb.Min.x, bb.Min.y, label_right, bb.Max.y);
    add_text(dl, f, ImVec2(bb.Min.x + 10 + kIconBox + 6, std::floor(cy - ts.y / 2)), 0xFFFFFF, shown,
             &clip);
    return clicked;
}

bool sidebar_utility_button(int icon, std::string_view label) {
    ImFont* f = bold_font(13.0f);
    const std::string_view shown = label_display_text(label);
    const ImVec2 ts = text_size(f, shown);
    const float h = std::max(kIconBox, ts.y);
    const float w = std::max(ImGui::GetContentRegionAvail().x, 10 + kIconBox + 6 + ts.x + 10);
    const ImRect bb = place(ImVec2(w, 6 + h + 6));
    const bool clicked = clickable_area(bb, widget_id(label));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = bb.Min.y + 6 + h / 2;
    paint_icon(dl, ImVec2(bb.Min.x + 10 + kIconBox / 2, cy), utility_icon(icon));
    add_text(dl, f, ImVec2(bb.Min.x + 10 + kIconBox + 6, std::floor(cy - ts.y / 2)), 0xE2E8F0, shown);
    return clicked;
}

}  // namespace app
