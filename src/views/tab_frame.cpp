#include "views/tab_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/fonts.h"
#include "app/theme.h"
#include "views/tab_layout.h"

namespace views {

namespace {

constexpr float kHeaderHeight = 28.0f;
constexpr float kTitleButtonGap = 6.0f;
constexpr float kSeparatorWidth = 6.0f;
constexpr float kCardGap = 10.0f;
constexpr float kTableCardMargin = 8.0f;
// Below this the table card keeps its height and the panel scrolls instead.
constexpr float kMinTableHeight = 120.0f;
const char* end_of(std::string_view s) { return s.data() + s.size(); }

// ---- heading card ----------------------------------------------------------

void draw_title_row(const Heading& h, float width) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImFont* title_font = app::bold_font(18.0f);
    const ImVec2 title_size = app::text_size(title_font, h.title);
    float row_h = title_size.y;
    std::vector<ImVec2> sizes;
    for (const TitleButton& b : h.buttons) {
        sizes.push_back(app::btn_3d_size(b.label));
        row_h = std::max(row_h, sizes.back().y);
    }
    // Buttons from the right edge inwards.
    float x = origin.x + width;
    for (std::size_t i = 0; i < h.buttons.size(); ++i) {
        if (i > 0) x -= kTitleButtonGap;
        x -= sizes[i].x;
        ImGui::SetCursorScreenPos(ImVec2(x, std::floor(origin.y + (row_h - sizes[i].y) / 2)));
        if (h.buttons[i].draw() && h.buttons[i].on_click) h.buttons[i].on_click();
    }
    // The title gives way to the buttons rather than running under them.
    const float title_right = h.buttons.empty() ? origin.x + width : x - kTitleButtonGap;
    ImGui::PushClipRect(origin, ImVec2(title_right, origin.y + row_h), true);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, std::floor(origin.y + (row_h - title_size.y) / 2)));
    app::text_line(h.title, title_font, 0x0F172A);
    ImGui::PopClipRect();
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, row_h));
}

// Size of one row item; gaps and separators also add to the next item's
// leading space.
struct Sized {
    const RowItem* item;
    FlowItem flow;
};

std::vector<Sized> size_items(const HeadingRow& row) {
    std::vector<Sized> out;
    float pending = 0;
    const float pill_h = app::filter_pill_size("A").y;
    for (const RowItem& item : row.items) {
        FlowItem f;
        if (const auto* p = std::get_if<FilterPill>(&item)) {
            const ImVec2 s = app::filter_pill_size(p->label);
            f = {s.x, s.y, 0};
        } else if (const auto* c = std::get_if<CounterPill>(&item)) {
            const ImVec2 s = app::render_pill_size(c->text);
            f = {s.x, s.y, 0};
        } else if (const auto* s = std::get_if<SearchField>(&item)) {
            const ImVec2 z = app::search_pill_size(s->width);
            f = {z.x, z.y, 0};
        } else if (const auto* g = std::get_if<Gap>(&item)) {
            pending += g->width;
            continue;
        } else {
            // A separator is an item of its own, with the spacing on both sides.
            f = {kSeparatorWidth, pill_h, 0};
        }
        f.extra_before = pending;
        pending = 0;
        out.push_back({&item, f});
    }
    return out;
}

void draw_heading_row(const HeadingRow& row, float width) {
    if (row.draw) {
        ImGui::BeginGroup();
        row.draw(width);
        ImGui::EndGroup();
        return;
    }
    const std::vector<Sized> sized = size_items(row);
    std::vector<FlowItem> flow;
    for (const Sized& s : sized) flow.push_back(s.flow);
    const ImGuiStyle& style = ImGui::GetStyle();
    const FlowLayout layout =
        flow_layout(flow, width, style.ItemSpacing.x, style.ItemSpacing.y, row.wraps);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (std::size_t i = 0; i < sized.size(); ++i) {
        const ImVec2 at(origin.x + layout.items[i].x, std::floor(origin.y + layout.items[i].y));
        ImGui::SetCursorScreenPos(at);
        const RowItem& item = *sized[i].item;
        if (const auto* p = std::get_if<FilterPill>(&item)) {
            if (app::filter_pill_btn(p->selected(), p->label)) p->select();
        } else if (const auto* c = std::get_if<CounterPill>(&item)) {
            app::render_pill(c->text, c->colours.fill, c->colours.text);
        } else if (const auto* s = std::get_if<SearchField>(&item)) {
            app::search_pill(*s->text, s->hint, s->width);
        } else {
            const float cx = std::floor(at.x + kSeparatorWidth / 2) + 0.5f;
            ImGui::GetWindowDrawList()->AddLine(ImVec2(cx, at.y), ImVec2(cx, at.y + flow[i].height),
                                                ImGui::GetColorU32(ImGuiCol_Separator));
        }
    }
    // A row that does not wrap is cut at the card's edge rather than widening it.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, layout.height));
}

// ---- table -----------------------------------------------------------------

void draw_header(const Table& t) {
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, kHeaderHeight);
    const float top = ImGui::GetCurrentTable()->RowPosY1;
    ImFont* font = app::bold_font(app::kBodyTextSize);
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        ImGui::TableSetColumnIndex(static_cast<int>(c));
        const float y = std::floor(top + (kHeaderHeight - font->FontSize) / 2);
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y));
        app::text_line(t.columns[c].header, font, app::kTextColour);
    }
}

// Fixed-column widths for one frame. wanted is what the user left (the
// toolkit keeps it in the table's state) or the initial width, given what
// fits the card this frame.
struct ColumnPlan {
    std::vector<float> wanted;
    std::vector<float> given;
    float inner_width = 0;  // 0: the columns fit the card
};

ColumnPlan plan_columns(const Table& t, std::vector<float> wanted, float outer_width) {
    ColumnPlan plan;
    std::vector<float> min;
    for (std::size_t c = 0; c + 1 < t.columns.size(); ++c) {
        min.push_back(t.columns[c].min_width);
        wanted[c] = std::max(wanted[c], min[c]);
    }
    plan.wanted = std::move(wanted);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float n = static_cast<float>(t.columns.size());
    // Cell padding on both sides of every column, the 1-pixel inner borders
    // and the vertical scroll bar.
    const float chrome = n * 2 * style.CellPadding.x + (n - 1) + style.ScrollbarSize;
    const float last_min = t.columns.back().min_width;
    plan.given = fit_column_widths(plan.wanted, min, last_min, outer_width - chrome);
    float needed = last_min + chrome;
    for (float w : plan.given) needed += w;
    if (needed > outer_width) plan.inner_width = needed;
    return plan;
}

// The widths the table's state holds for the fixed columns, or the initial
// widths for a table not drawn before.
std::vector<float> kept_widths(const Table& t, const ImGuiTable* table) {
    std::vector<float> w;
    const bool known =
        table != nullptr && table->ColumnsCount == static_cast<int>(t.columns.size());
    for (std::size_t c = 0; c + 1 < t.columns.size(); ++c) {
        const float kept = known ? table->Columns[static_cast<int>(c)].WidthRequest : -1.0f;
        w.push_back(kept > 0 ? kept : t.columns[c].initial_width);
    }
    return w;
}

void draw_table(const Table& t, std::span<const std::size_t> rows, ImVec2 size) {
    const ImGuiID id = ImGui::GetID(t.id.c_str());
    // Whether the table scrolls sideways is decided before it opens, from the
    // widths of the last frame.
    const ColumnPlan before = plan_columns(t, kept_widths(t, ImGui::TableFindByID(id)), size.x);
    // Sideways scrolling only when the columns cannot fit: otherwise a long
    // text in the last column would widen the scroll range.
    ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable |
                            ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY |
                            ImGuiTableFlags_NoSavedSettings;
    if (before.inner_width > 0) flags |= ImGuiTableFlags_ScrollX;
    ImGui::PushStyleColor(ImGuiCol_TableBorderLight, app::colour_vec(app::kWidgetBorder));
    ImGui::PushStyleColor(ImGuiCol_TableHeaderBg, app::colour_vec(0xFFFFFF));
    if (!ImGui::BeginTable(t.id.c_str(), static_cast<int>(t.columns.size()), flags, size,
                           before.inner_width)) {
        ImGui::PopStyleColor(2);
        return;
    }
    const std::size_t fixed = t.columns.size() - 1;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        const bool last = c == fixed;
        ImGui::TableSetupColumn(
            t.columns[c].header.c_str(),
            last ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_WidthFixed,
            last ? 1.0f : t.columns[c].initial_width);
    }
    // The column setup has applied a drag of the last frame; fit what the
    // user now wants into this frame's width.
    ImGuiTable* table = ImGui::GetCurrentTable();
    const ColumnPlan plan = plan_columns(t, kept_widths(t, table), size.x);
    for (std::size_t c = 0; c < fixed; ++c)
        table->Columns[static_cast<int>(c)].WidthRequest = plan.given[c];
    ImGui::TableSetupScrollFreeze(0, 1);
    draw_header(t);

    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()), t.row_height);
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const std::size_t source = rows[static_cast<std::size_t>(r)];
            ImGui::TableNextRow(ImGuiTableRowFlags_None, t.row_height);
            const float top = table->RowPosY1;
            ImGui::PushID(static_cast<int>(source));
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                ImGui::TableSetColumnIndex(static_cast<int>(c));
                ImGui::PushID(static_cast<int>(c));
                Cell cell(top, t.row_height);
                t.cell(cell, c, source);
                ImGui::PopID();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
    ImGui::PopStyleColor(2);

    // The table keeps what the user wants, not this frame's fit; a width the
    // layout changed itself (a double-click fit) becomes what the user wants.
    for (std::size_t c = 0; c < fixed; ++c) {
        float& w = table->Columns[static_cast<int>(c)].WidthRequest;
        w = w != plan.given[c] ? std::max(w, t.columns[c].min_width) : plan.wanted[c];
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Cells

void Cell::place(float height, float spacing) {
    if (!first_) ImGui::SameLine(0, spacing);
    first_ = false;
    const float y = std::floor(row_top_ + (row_height_ - height) / 2);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y));
}

void Cell::label(std::string_view text) {
    ImFont* f = ImGui::GetFont();
    place(f->FontSize, -1);
    app::text_line(text, f, app::kTextColour);
}

void Cell::label_with_tooltip(std::string_view text, std::string_view tip) {
    label(text);
    app::hover_tooltip(tip);
}

void Cell::truncated(std::string_view text, std::size_t max) {
    label_with_tooltip(app::truncate_text(text, max), text);
}

void Cell::whole(std::string_view text) { label_with_tooltip(text, text); }

void Cell::strong(std::string_view text) {
    ImFont* f = app::bold_font(ImGui::GetFontSize());
    place(f->FontSize, -1);
    app::text_line(text, f, app::kTextColour);
}

void Cell::pill(std::string_view text, PillColours colours) {
    place(app::render_pill_size(text).y, -1);
    app::render_pill(text, colours.fill, colours.text);
}

void Cell::pill_with_note(std::string_view text, PillColours colours, std::string_view note) {
    pill(text, colours);
    // The note hangs on an empty label right after the pill: a strip as wide
    // as the normal spacing, as high as the pill.
    const float h = ImGui::GetItemRectSize().y;
    place(h, 0);
    ImGui::Dummy(ImVec2(ImGui::GetStyle().ItemSpacing.x, h));
    app::hover_tooltip(note);
}

bool Cell::link(std::string_view text, std::string_view hint) {
    ImFont* f = ImGui::GetFont();
    place(f->FontSize, -1);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = app::text_size(f, text);
    ImGui::PushID(links_++);
    ImGui::ItemSize(size);
    const ImRect bb(at, ImVec2(at.x + size.x, at.y + size.y));
    const bool clicked = app::clickable_area(bb, ImGui::GetID("##link"));
    ImGui::PopID();
    ImGui::GetWindowDrawList()->AddText(f, f->FontSize, at, app::colour_u32(app::kHyperlinkColour),
                                        text.data(), end_of(text));
    app::hover_tooltip(hint);
    return clicked;
}

// ---------------------------------------------------------------------------
// Frame

std::vector<TitleButton> export_buttons(app::CrawlmereApp& app, std::function<CsvTable()> csv,
                                        std::function<PdfReport()> pdf) {
    std::vector<TitleButton> buttons;
    if (pdf) {
        buttons.push_back({"Export PDF", [] { return app::export_pdf_3d(); }, [&app, pdf] {
                               const PdfReport r = pdf();
                               app.save_pdf_with_dialog(r.file_name, r.title, r.summary_lines,
                                                        r.sections);
                           }});
    }
    buttons.push_back({"Export CSV", [] { return app::export_csv_3d(); }, [&app, csv] {
                           const CsvTable t = csv();
                           app.save_csv_with_dialog(t.file_name, t.headers, t.rows);
                       }});
    return buttons;
}

void draw_heading_card(const Heading& heading) {
    app::Frame card({0xF0F6FF, 1.0f, 0xCBE0FA, 10.0f, 14, 14, 14, 14}, ImVec2(0, 0), true);
    const float width = card.content_width();
    draw_title_row(heading, width);
    for (const HeadingRow& row : heading.rows) {
        app::vertical_gap(row.gap_above);
        draw_heading_row(row, width);
    }
    card.end();
}

void draw_table_card(const Table& table, std::span<const std::size_t> rows) {
    const float avail_h = ImGui::GetContentRegionAvail().y;
    app::Frame card({0xFFFFFF, 1.0f, app::kWidgetBorder, 8.0f, kTableCardMargin, kTableCardMargin,
                     kTableCardMargin, kTableCardMargin},
                    ImVec2(0, 0), true);
    const float height = std::max(kMinTableHeight, avail_h - 2 * kTableCardMargin);
    draw_table(table, rows, ImVec2(card.content_width(), height));
    card.end();
}

void draw_result_tab(const ResultTab& tab) {
    draw_heading_card(tab.heading);
    app::vertical_gap(kCardGap);
    if (tab.shown.empty()) {
        const EmptyState& e = tab.no_data ? tab.no_data_state : tab.no_match_state;
        app::empty_state_card(e.title, e.text);
        return;
    }
    if (tab.before_table) tab.before_table();
    draw_table_card(tab.table, tab.shown);
}

}  // namespace views
