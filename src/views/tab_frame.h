#pragma once
// The result-tab frame: the one routine every result tab draws through. A
// tab gets its shown rows first (views/tab_rows.h), then states its
// values in a ResultTab and calls draw_result_tab, which draws, top to bottom:
//
//   heading card   title at the left, raised buttons from the right edge in
//                  (the export pair, or a tab's own), then the tab's rows of
//                  pills and search field
//   gap of 10
//   empty-state card (no rows shown: the no-data pair when the tab's no-data
//                  condition holds, else the no-match pair)
//   or: the tab's own block (before_table), then the table card
//
// The pieces are public too (draw_heading_card, draw_table_card, the Cell
// kinds), for tabs that depart from the frame (WordPress, Sitemap). A whole
// tab: views/broken_links_tab.cpp; its rules and exports, testable without a
// window: views/site_tabs.h.
//
// Frame rules the tabs rely on:
// - Pills read their selection when they are drawn and act on a click at
//   once, so pills drawn later in the same frame show the new choice; the
//   shown rows were built before the heading, so the table and the exports
//   change from the next frame on. The search field edits its string in place
//   with the same one-frame delay.
// - The export buttons act in the frame they are clicked, on the shown rows
//   of that frame: a tab's export callbacks build the file's rows from the
//   same index list the table draws.
// - Crawled text is drawn only as unformatted text and never becomes an
//   ImGui identity: clickable labels, header names and table ids are the
//   program's own texts, and every table row is drawn under PushID of its
//   position.
// - Tables are striped, columns resizable and never narrower than their
//   minimum, the last column takes the rest, the header is 28 high, rows are
//   one uniform height and only the visible rows are built. When the card is
//   narrower than the columns' initial widths, the columns give up width
//   above their minimums; when even the minimums do not fit, the table
//   scrolls sideways. A cell's content is cut at its column's edge (the
//   tooltip kinds show the whole text). Each table keeps its own widths and
//   scroll position under its id.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/app_state.h"
#include "app/widgets.h"
#include "export/csv.h"
#include "export/pdf.h"

namespace views {

using app::Colour;
using app::PillColours;

// ---------------------------------------------------------------------------
// Heading card

// A filter pill: drawn selected when selected() holds at the moment it is
// drawn; a click runs select() at once. The label is also the pill's
// identity: a label whose text changes (a count) ends in "###name" so the
// identity stays put while the text changes.
struct FilterPill {
    std::string label;
    std::function<bool()> selected;
    std::function<void()> select;
};

// The pill that stands for value of a field of the application state, e.g.
// choice_pill("404 Only", app.broken_filter, BrokenLinkFilter::NotFoundOnly)
// or choice_pill("All Pages", app.onpage_issues_only, false).
template <class T>
FilterPill choice_pill(std::string label, T& field, T value) {
    return {std::move(label), [&field, value] { return field == value; },
            [&field, value] { field = value; }};
}

// A status pill in a heading row (a counter); not clickable.
struct CounterPill {
    std::string text;
    PillColours colours;
};

// Extra horizontal space before the next item, on top of the normal spacing.
struct Gap {
    float width = 0;
};

// The toolkit's default separator: a thin vertical line taking 6 of width.
struct Separator {};

// The search field bound to text (a field of the application state).
struct SearchField {
    std::string* text = nullptr;
    std::string hint;
    float width = 0;
};

using RowItem = std::variant<FilterPill, CounterPill, Gap, Separator, SearchField>;

// A row of the heading card below the title row: items laid out left to
// right, or a row the tab draws itself (draw, given the card's inner width;
// a line of text, for instance).
struct HeadingRow {
    float gap_above = 8;  // from the row above it
    bool wraps = true;    // false: the row stays on one line however narrow
    std::vector<RowItem> items;
    std::function<void(float width)> draw;  // when set, drawn instead of items
};

// A raised button of the title row.
struct TitleButton {
    std::string label;             // its own text, to measure it before drawing
    std::function<bool()> draw;    // draws it at the cursor; true when clicked
    std::function<void()> on_click;
};

struct Heading {
    std::string title;
    std::vector<TitleButton> buttons;  // the outermost (right edge) first, 6 apart
    std::vector<HeadingRow> rows;
};

// ---------------------------------------------------------------------------
// Exports

// What "Export CSV" hands to the save action.
struct CsvTable {
    std::string file_name;
    std::vector<std::string> headers;
    std::vector<export_::CsvRow> rows;
};

// What "Export PDF" hands to the save action: the count line and any fixed
// lines in summary_lines, one section of one line per shown row.
struct PdfReport {
    std::string file_name;
    std::string title;
    std::vector<std::string> summary_lines;
    std::vector<export_::ReportSection> sections;
};

// The PDF of a tab: one section, with heading and line(row) for each shown
// row, in order.
template <class Row, class Line>
std::vector<export_::ReportSection> one_section(std::string heading, std::span<const Row> rows,
                                                std::span<const std::size_t> shown, Line&& line) {
    export_::ReportSection s{std::move(heading), {}};
    s.lines.reserve(shown.size());
    for (std::size_t i : shown) s.lines.push_back(line(rows[i]));
    return {std::move(s)};
}

// "Export PDF" (outermost; only when pdf is set), then "Export CSV". The
// callbacks run only on a click, in the frame of the click, and their
// results go to the application's save actions.
std::vector<TitleButton> export_buttons(app::CrawlmereApp& app, std::function<CsvTable()> csv,
                                        std::function<PdfReport()> pdf);

// ---------------------------------------------------------------------------
// Table cells

// The cell being drawn. Each call places one widget, centred vertically in
// the row; several widgets follow one another left to right.
class Cell {
public:
    Cell(float row_top, float row_height) : row_top_(row_top), row_height_(row_height) {}

    // The text unchanged, no tooltip.
    void label(std::string_view text);
    // The text unchanged; hovering shows tooltip.
    void label_with_tooltip(std::string_view text, std::string_view tooltip);
    // truncate_text(text, max); hovering shows the whole text, cut or not.
    void truncated(std::string_view text, std::size_t max);
    // The whole text, never cut; hovering shows it again.
    void whole(std::string_view text);
    // The text in the bold family, no tooltip.
    void strong(std::string_view text);
    // render_pill; a pill never has a tooltip of its own.
    void pill(std::string_view text, PillColours colours);
    // The pill, then right after it an empty label that shows note on hover.
    void pill_with_note(std::string_view text, PillColours colours, std::string_view note);
    // A link text (the theme's link colour, hand cursor) showing hint on
    // hover; true when clicked. Unique within its row.
    bool link(std::string_view text, std::string_view hint);

private:
    void place(float height, float spacing);

    float row_top_;
    float row_height_;
    bool first_ = true;
    int links_ = 0;
};

// ---------------------------------------------------------------------------
// Table

struct Column {
    std::string header;
    float initial_width = 0;  // unused for the last column, which takes the rest
    float min_width = 0;
};

struct Table {
    std::string id;  // the table's own identity (program text)
    std::vector<Column> columns;
    float row_height = 30;
    // Draws the cell of one column for the source row at position row.
    std::function<void(Cell& cell, std::size_t column, std::size_t row)> cell;
};

// The table card (white, stroke #E2E8F0, radius 8, margin 8) over the rest of
// the panel's height, holding the table of the given source rows in order.
void draw_table_card(const Table& table, std::span<const std::size_t> rows);

// ---------------------------------------------------------------------------
// The whole frame

struct EmptyState {
    std::string title;
    std::string text;
};

struct ResultTab {
    Heading heading;
    std::span<const std::size_t> shown;  // the rows of this frame, positions in the source list
    bool no_data = false;                // which empty state an empty list shows
    EmptyState no_data_state;
    EmptyState no_match_state;
    std::function<void()> before_table;  // optional block above the table card
    Table table;
};

// The heading card (fill #F0F6FF, stroke #CBE0FA, radius 10, margin 14) over
// the full width: the title row, then each row with its gap above it.
void draw_heading_card(const Heading& heading);

void draw_result_tab(const ResultTab& tab);

}  // namespace views
