// The overview dashboard: drawing only. Every figure comes from
// overview_model; the only writes are the tab, the comparison window and,
// through the exports, the status line.

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/images.h"
#include "app/overview_model.h"
#include "app/widgets.h"
#include "app/window_layout.h"

namespace app {

namespace {

// The three card styles; kBlueCardWide matches kBlueCard except for its last four values, which
// are 16 instead of 14.
constexpr FrameStyle kWhiteCard{0xFFFFFF, 1.0f, 0xE2E8F0, 8.0f, 14, 14, 10, 10};
constexpr FrameStyle kBlueCard{0xF0F6FF, 1.0f, 0xCBE0FA, 10.0f, 14, 14, 14, 14};
constexpr FrameStyle kBlueCardWide{0xF0F6FF, 1.0f, 0xCBE0FA, 10.0f, 16, 16, 16, 16};
// The toolkit's emphasised text colour in the light theme.
constexpr Colour kStrongText = 0x000000;
// Used for the progress circle's caption and for the marker of a step that is not done yet.
constexpr Colour kMutedText = 0x64748B;
// Side of the square reserved for the progress circle; audit_progress_card places the steps to its
// right by this width, and step_list centres them against this height.
constexpr float kCircleBox = 108.0f;
// Shared by step_list and audit_progress_card, so the width measured for the step texts matches
// the width step_list draws them at.
constexpr float kStepIcon = 16.0f;
constexpr float kStepIconGap = 6.0f;

// Green has no case of its own: it falls out of the switch to the final return, which also catches
// any tone value outside the four named ones.
PillColours pill_colours(PillTone tone) {
    switch (tone) {
        case PillTone::Amber: return kPillAmber;
        case PillTone::Red: return kPillRed;
        case PillTone::Blue: return kPillBlue;
        case PillTone::Green: break;
    }
    return kPillGreen;
}

// The pill's size is given to the row before the pill is drawn, as with every item placed in a
// FlowRow in this file.
void draw_pill(FlowRow& row, const PillSpec& pill) {
    row.place(render_pill_size(pill.text));
    const PillColours c = pill_colours(pill.tone);
    render_pill(pill.text, c.fill, c.text);
}

// The screen x of the frame's right content edge, passed to FlowRow and step_list as their right
// limit.
float right_edge(const Frame& frame) { return frame.content_origin().x + frame.content_width(); }

void robots_card(const crawler::RobotsAudit& robots, const std::string& url_input,
                 std::uint64_t pages_done) {
    Frame frame(kWhiteCard, ImVec2(0, 0), true);
    constexpr std::string_view kLead = "robots.txt & Security:";
    ImFont* font = regular_font(kBodyTextSize);
    // The row height is the height of a pill holding the one-letter sample "X".
    FlowRow row(render_pill_size("X").y, right_edge(frame));
    row.place(text_size(font, kLead));
    text_line(kLead, font, kStrongText);
    for (const PillSpec& pill : robots_security_pills(robots, url_input, pages_done))
        draw_pill(row, pill);
    row.finish();
    frame.end();
}

void health_card(const audit::HealthSummary& health) {
    Frame frame(kWhiteCard, ImVec2(0, 0), true);
    const std::string score = "SEO Health Score: " + std::to_string(health.score) + "/100";
    ImFont* font = bold_font(16.0f);
    const ImVec2 score_size = text_size(font, score);
    // The row is as tall as the taller of the score text and a pill, so both fit on one row.
    const float line = std::max(score_size.y, render_pill_size("X").y);
    FlowRow row(line, right_edge(frame));
    row.place(score_size);
    text_line(score, font, health_score_colour(health.score));
    // A short vertical separator.
    const float sep_h = line - 4;
    // The separator is placed like any other item; Dummy then reserves its 1-pixel width, and the
    // line is drawn at x+0.5 so that it falls on a pixel centre.
    row.place(ImVec2(1, sep_h));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(1, sep_h));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 0.5f, p.y), ImVec2(p.x + 0.5f, p.y + sep_h),
                                        colour_u32(kWidgetBorder), 1.0f);
    for (const PillSpec& pill : health_pills(health)) draw_pill(row, pill);
    row.finish();
    frame.end();
}

void kpi_card(const CrawlmereApp& a, const OverviewFigures& figures) {
    Frame frame(kBlueCard, ImVec2(0, 0), true);
    text_line("Site Audit Overview", regular_font(15.0f), kTextColour);
    vertical_gap(8);
    {
        // The braces around cols end its lifetime before frame.end() runs; cols.next() is called
        // only between cards, so card i lands in column i.
        EqualColumns cols("##kpi_cards", 6, frame.content_width());
        bool first = true;
        for (const KpiCardSpec& k : kpi_cards(a, figures)) {
            if (!first) cols.next();
            first = false;
            render_pastel_kpi_card(k.title, k.value, k.fill, k.border, k.accent, k.icon);
        }
    }
    frame.end();
}

void quick_action_card(CrawlmereApp& a) {
    Frame frame(kBlueCard, ImVec2(0, 0), true);
    text_line("Quick Actions", regular_font(15.0f), kTextColour);
    vertical_gap(8);
    {
        // A click on a tile switches active_tab to that tile's tab.
        EqualColumns cols("##quick_actions", 8, frame.content_width());
        bool first = true;
        for (const QuickAction& q : quick_actions()) {
            if (!first) cols.next();
            first = false;
            if (quick_action_tile(q.label, q.image)) a.active_tab = q.tab;
        }
    }
    frame.end();
}

// The top-left is floored to whole pixels; for example, text 31 wide centred at x=100 starts at
// floor(84.5)=84.
void text_centred_at(ImDrawList* dl, ImFont* font, ImVec2 centre, Colour colour,
                     std::string_view text) {
    const ImVec2 s = text_size(font, text);
    dl->AddText(font, font->FontSize, ImVec2(std::floor(centre.x - s.x / 2), std::floor(centre.y - s.y / 2)),
                colour_u32(colour), text.data(), text.data() + text.size());
}

// A Dummy reserves the whole square first, so the cursor moves past it. A grey full track of
// radius kProgressRadius and thickness 9 is drawn, then the coloured open arc over it, then the
// percent 6 pixels above the centre and the caption 12 pixels below it.
void progress_circle_box(float f) {
    constexpr float kBox = kCircleBox;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(kBox, kBox));
    const ImVec2 c(origin.x + kBox / 2, origin.y + kBox / 2);
    const ProgressCircle circle = progress_circle(f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddCircle(c, kProgressRadius, colour_u32(0xE2E8F0), 0, 9.0f);
    if (!circle.arc.empty()) {
        std::vector<ImVec2> pts;
        pts.reserve(circle.arc.size());
        // The arc points are relative to the centre, so each point is shifted by c.
        for (const ArcPoint& p : circle.arc) pts.emplace_back(c.x + p.x, c.y + p.y);
        dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), colour_u32(circle.arc_colour),
                        ImDrawFlags_None, 9.0f);
    }
    text_centred_at(dl, regular_font(20.0f), ImVec2(c.x, c.y - 6), kTextColour, circle.percent);
    text_centred_at(dl, regular_font(11.0f), ImVec2(c.x, c.y + 12), kMutedText, circle.caption);
}

// Lines of text no wider than width, broken at spaces only ("Reports..."
// stays whole); a word wider than width gets a line of its own.
std::vector<std::string_view> wrap_at_spaces(ImFont* font, std::string_view text, float width) {
    // Each pass starts with the whole remaining text and moves end back to the previous space
    // until the piece fits. For example, when only "Scanning Website" fits, the first line is
    // that, the spaces after it are skipped, and "Pages..." follows.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.size();
        while (end > start && text_size(font, text.substr(start, end - start)).x > width) {
            // Searching from end-1 finds the space before end even when end already sits on a
            // space, so each pass shortens the piece.
            const std::size_t space = text.rfind(' ', end - 1);
            // A piece with no space after start cannot be broken: it is kept whole as an overlong
            // line, and this also prevents an empty line that would make no progress.
            if (space == std::string_view::npos || space <= start) break;
            end = space;
        }
        lines.push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() && text[start] == ' ') ++start;
    }
    return lines;
}

// The step texts wrap, and the bar narrows, where the column is too narrow
// for them beside the circle (the minimum window size leaves about 200
// pixels here).
void step_list(const CrawlmereApp& a, float f, float box_height, float right) {
    constexpr float kIcon = kStepIcon;
    constexpr float kIconGap = kStepIconGap;
    constexpr float kBarHeight = 18.0f;
    ImFont* font = regular_font(kBodyTextSize);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The width never drops below icon + gap + 40, so the wrap width stays at least 40 even when
    // right lies left of the cursor.
    const float width = std::max(kIcon + kIconGap + 40, right - origin.x);
    const float wrap = width - kIcon - kIconGap;
    const auto steps = progress_steps(a);
    // The arrays are sized 3 to match the fixed three entries of progress_steps.
    std::array<std::vector<std::string_view>, 3> lines;
    std::array<float, 3> row_h{};
    // The total height is the bar (18) plus the 4 above it, plus each row's height plus 4.
    float height = 4 + kBarHeight;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        lines[i] = wrap_at_spaces(font, steps[i].text, wrap);
        // A row is at least as tall as the icon, even with a single short line.
        row_h[i] = std::max(kIcon, font->FontSize * static_cast<float>(lines[i].size()));
        height += row_h[i] + 4;
    }
    // Centred against the circle, as a row centres its items.
    const float top = origin.y + std::max(0.0f, std::floor((box_height - height) / 2));
    // The first line's height, against which both the icon and the first text line are centred.
    const float first_line = std::max(kIcon, font->FontSize);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, top));
    ImGui::BeginGroup();
    float y = top;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const float icon_y = y + std::floor((first_line - kIcon) / 2);
        ImGui::SetCursorScreenPos(ImVec2(origin.x, icon_y));
        if (steps[i].done) {
            draw_image("26_Icon_Checkmark.png", ImVec2(kIcon, kIcon));
        } else {
            // The Dummy takes the icon's place in the group; then a muted glyph is drawn centred
            // on that square.
            ImGui::Dummy(ImVec2(kIcon, kIcon));
            text_centred_at(ImGui::GetWindowDrawList(), font,
                            ImVec2(origin.x + kIcon / 2, icon_y + kIcon / 2), kMutedText,
                            "\xE2\x97\x8B");
        }
        const float text_x = origin.x + kIcon + kIconGap;
        float line_y = y + std::floor((first_line - font->FontSize) / 2);
        for (std::string_view line : lines[i]) {
            ImGui::SetCursorScreenPos(ImVec2(text_x, line_y));
            text_line(line, font, kTextColour);
            line_y += font->FontSize;
        }
        y += row_h[i] + 4;
    }
    // The bar sits 4 pixels below the last row, at most 220 wide, and has empty overlay text, so
    // no percent is printed on it.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, y + 4));
    ImGui::ProgressBar(f, ImVec2(std::min(220.0f, width), kBarHeight), "");
    ImGui::EndGroup();
}

void audit_progress_card(const CrawlmereApp& a) {
    Frame frame(kBlueCardWide, ImVec2(0, 150), true);
    text_line("Audit Progress", bold_font(15.0f), kTextColour);
    vertical_gap(8);
    // The fraction is computed once and feeds both the circle and the bar.
    const float f = audit_fraction(a.is_scanning, a.pages_done, a.pending, a.max_pages);
    // The row's top-left is kept so the steps start level with the top of the circle.
    const ImVec2 row = ImGui::GetCursorScreenPos();
    progress_circle_box(f);
    // The gap of 16 before the steps gives up to 8 pixels before their texts
    // have to wrap.
    float widest = 0;
    for (const ProgressStep& step : progress_steps(a))
        widest = std::max(widest, kStepIcon + kStepIconGap +
                                      text_size(regular_font(kBodyTextSize), step.text).x);
    const float room = right_edge(frame) - (row.x + kCircleBox);
    // For example, with room 200 and widest 190 the gap is 10; with room 250 it is 16; with room
    // 180 it is 8 and the texts wrap.
    const float gap = std::clamp(room - widest, 8.0f, 16.0f);
    ImGui::SetCursorScreenPos(ImVec2(row.x + kCircleBox + gap, row.y));
    step_list(a, f, kCircleBox, right_edge(frame));
    frame.end();
}

void latest_report_card(CrawlmereApp& a, const OverviewFigures& figures) {
    Frame frame(kBlueCardWide, ImVec2(0, 150), true);
    text_line("Latest Report", bold_font(15.0f), kTextColour);
    vertical_gap(8);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    draw_image("31_Icon_Document.png", ImVec2(60, 60));
    // The text and buttons start 12 pixels right of the 60-pixel icon. The group spans everything
    // until EndGroup, so it occupies the space beside the icon.
    ImGui::SetCursorScreenPos(ImVec2(row.x + 60 + 12, row.y));
    ImGui::BeginGroup();
    ImFont* bold = bold_font(13.5f);
    text_line("Pages Analyzed: " + std::to_string(a.pages_done), bold, kTextColour);
    text_line("Issues Found: " + std::to_string(figures.issues_found), bold,
              issues_found_colour(figures.issues_found));
    vertical_gap(10);

    struct Button {
        std::string_view label;
        Colour face, border, shadow;
    };
    // The rows wrap where the column is too narrow for them (the minimum
    // window size leaves about 270 pixels here).
    auto button_row = [&](std::initializer_list<Button> buttons, auto on_click) {
        FlowRow flow(btn_3d_size("X").y, right_edge(frame));
        int i = 0;
        for (const Button& b : buttons) {
            flow.place(btn_3d_size(b.label));
            if (btn_3d(b.label, b.face, b.border, b.shadow)) on_click(i);
            ++i;
        }
        flow.finish();
    };
    button_row({{"View Report >", 0x16A34A, 0x15803D, 0x14532D},
                {"Export Excel", 0x059669, 0x047857, 0x064E3B},
                {"Executive PDF", 0x2563EB, 0x1D4ED8, 0x1E40AF}},
               [&](int i) {
                   // Index 0 is "View Report >", 1 is "Export Excel", and 2 is "Executive PDF".
                   if (i == 0) a.active_tab = view_report_tab(a);
                   else if (i == 1) a.export_all_excel();
                   else a.export_executive_pdf();
               });
    vertical_gap(6);
    button_row({{"Save & Compare", 0x0D9488, 0x0F766E, 0x115E59},
                {"Sitemap.xml", 0x475569, 0x334155, 0x1E293B}},
               [&](int i) {
                   // Index 0 raises show_compare; index 1 switches to the Sitemap tab.
                   if (i == 0) a.show_compare = true;
                   else a.active_tab = Tab::Sitemap;
               });
    ImGui::EndGroup();
    frame.end();
}

}  // namespace

void CrawlmereApp::render_overview_tab() {
    // Every widget ID is scoped under "overview"; PopID at the end must pair with this.
    ImGui::PushID("overview");
    // The robots card is drawn before the scroll child, so it stays fixed above the scrolling
    // cards.
    if (robots_audit) {
        robots_card(*robots_audit, url_input, pages_done);
        vertical_gap(10);
    }
    // The figures are computed once per frame and shared by the health, metric and report cards.
    const OverviewFigures figures = overview_figures(*this);

    ImGui::BeginChild("##overview_scroll", ImVec2(0, 0), false);
    // The health card appears only once a page has been done.
    if (pages_done != 0) {
        health_card(figures.health);
        vertical_gap(10);
    }
    kpi_card(*this, figures);
    vertical_gap(12);
    quick_action_card(*this);
    vertical_gap(12);
    {
        // The progress and report cards split the width still available into two equal columns.
        EqualColumns cols("##overview_bottom", 2, ImGui::GetContentRegionAvail().x);
        audit_progress_card(*this);
        cols.next();
        latest_report_card(*this, figures);
    }
    ImGui::EndChild();
    ImGui::PopID();
}

}  // namespace app
