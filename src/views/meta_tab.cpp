// The Title & Meta tab: every page's title and meta description with their
// length verdicts, duplicates and Open Graph completeness; a click on a page
// URL opens the search-result and social-card preview above the table.
#include "app/app_state.h"
#include "export/columns.h"
#include "views/page_tabs.h"
#include "views/serp_preview.h"
#include "views/tab_frame.h"
#include "views/tab_rows.h"

namespace app {

void CrawlmereApp::render_meta_tab() {
    using namespace views;
    // The counts feed the counter pill row, which sits above the filter pills.
    const MetaCounts counts = meta_counts(*this);
    const std::span<const std::size_t> shown = shown_meta_rows(*this);

    ResultTab tab;
    tab.heading.title = "Title & Meta Description Audit";
    tab.heading.buttons = export_buttons(
        *this, [&] { return meta_csv(meta_rows, shown); },
        [&] { return meta_pdf(meta_rows, shown); });
    HeadingRow counters;
    counters.gap_above = 6;
    // The range-for runs over the vector returned by meta_counter_pills, so each pill can be moved
    // out of it.
    for (CounterPill& c : meta_counter_pills(counts)) counters.items.push_back(std::move(c));
    tab.heading.rows.push_back(std::move(counters));
    HeadingRow pills;
    pills.gap_above = 8;
    for (MetaFilter f : kAllMetaFilters)
        pills.items.push_back(choice_pill(std::string(label(f)), meta_filter, f));
    pills.items.push_back(Separator{});
    pills.items.push_back(SearchField{&meta_search, "Search URL, title, or description...", 240});
    tab.heading.rows.push_back(std::move(pills));

    tab.shown = shown;
    tab.no_data = meta_rows.empty();
    tab.no_data_state = {"No Scan Data Yet",
                         "Run a scan to audit page titles, meta descriptions, and duplicates."};
    tab.no_match_state = {"No Matching Pages",
                          "No pages match the selected filter or search query."};
    // Each frame the preview card is drawn for preview_url above the table. The cell callback
    // below sets that value.
    tab.before_table = [this] { draw_preview_card(preview_row(*this), preview_url); };

    tab.table.id = "meta_table";
    tab.table.columns = {{"Page URL", 195, 125},    {"Title Status", 135, 100},
                         {"Title", 160, 105},       {"Desc Status", 135, 100},
                         {"Meta Description", 175, 105}, {"Social / OG", 110, 90},
                         {"Suggested Fix", 0, 150}};
    // Rows are drawn 32 high.
    tab.table.row_height = 32;
    tab.table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const audit::MetaAuditRow& r = meta_rows[row];
        switch (column) {
            case 0:
                // The preview opens from the next frame on: it stands above
                // the table, which is drawn after it.
                if (cell.link(truncate_text(r.url, 32), "Click to preview in Google SERP"))
                    preview_url = r.url;
                break;
            // The status pill reads as the length label followed by a count such as "(25c/4w)". It
            // adds " DUP" when the title is duplicated and takes its colour from the status.
            case 1: show_cell(cell, meta_title_status_pill(r)); break;
            // An empty title shows as "(none)" before being cut to 26 characters.
            case 2: cell.truncated(meta_text_or_none(r.title), 26); break;
            case 3: show_cell(cell, meta_desc_status_pill(r)); break;
            case 4: cell.truncated(meta_text_or_none(r.meta_description), 28); break;
            case 5: show_cell(cell, meta_og_pill(r)); break;
            // This fix text is the same one the Title & Meta PDF lines end with.
            default: cell.truncated(export_::suggested_meta_fix(r), 42); break;
        }
    };
    draw_result_tab(tab);
}

}  // namespace app
