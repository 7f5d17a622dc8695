// The On-page tab: headings, canonical, content, HTTPS, Schema.org, hreflang,
// generic anchors and inlinks of every page; the preview opened in the Title
// & Meta tab stands above its table too.
#include "app/app_state.h"
#include "views/page_tabs.h"
#include "views/serp_preview.h"
#include "views/tab_frame.h"
#include "views/tab_rows.h"

namespace app {

void CrawlmereApp::render_onpage_tab() {
    using namespace views;
    // shown holds indices into onpage_rows, and the export lambdas read the same span.
    const std::span<const std::size_t> shown = shown_onpage_rows(*this);

    ResultTab tab;
    tab.heading.title = "On-Page & SEO Course Rules Audit";
    tab.heading.buttons = export_buttons(
        *this, [&] { return onpage_csv(onpage_rows, shown); },
        [&] { return onpage_pdf(onpage_rows, shown); });
    HeadingRow pills;
    pills.gap_above = 8;
    // Both pills set the same bool, so they work as a pair. With it false, filter_onpage_rows
    // keeps every row.
    pills.items.push_back(choice_pill("Issues Only", onpage_issues_only, true));
    pills.items.push_back(choice_pill("All Pages", onpage_issues_only, false));
    pills.items.push_back(Separator{});
    pills.items.push_back(SearchField{&onpage_search, "Search page or canonical URL...", 250});
    tab.heading.rows.push_back(std::move(pills));

    tab.shown = shown;
    tab.no_data = onpage_rows.empty();
    tab.no_data_state = {"No Scan Data Yet",
                         "Run a scan to audit H1 hierarchy, canonicals, Soft 404s, HTTPS/mixed "
                         "content, Schema.org, and generic anchors."};
    tab.no_match_state = {"No Matching Pages", "No pages match the selected filter."};
    // The preview uses the preview_url set by the Title & Meta tab's URL links. Column 0 here is
    // plain truncated text, so this tab never changes it.
    tab.before_table = [this] { draw_preview_card(preview_row(*this), preview_url); };

    tab.table.id = "onpage_table";
    tab.table.columns = {{"Page URL", 220, 130},      {"H1 / Hierarchy", 115, 90},
                         {"Canonical", 110, 85},      {"Content / Soft 404", 110, 85},
                         {"HTTPS / Mixed", 115, 90},  {"Schema.org", 135, 95},
                         {"Hreflang", 100, 80},       {"Generic Anchors", 105, 85},
                         {"Inlinks", 0, 70}};
    // Columns 1 to 7 get their text, colour and note from the onpage_*_cell helpers through
    // show_cell. Inlinks are shown as a plain number.
    tab.table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const audit::OnPageAuditRow& r = onpage_rows[row];
        switch (column) {
            // The URL is cut to 32 characters, matching the Title & Meta tab's link text.
            case 0: cell.truncated(r.url, 32); break;
            case 1: show_cell(cell, onpage_h1_cell(r)); break;
            case 2: show_cell(cell, onpage_canonical_cell(r)); break;
            case 3: show_cell(cell, onpage_content_cell(r)); break;
            case 4: show_cell(cell, onpage_https_cell(r)); break;
            case 5: show_cell(cell, onpage_schema_cell(r)); break;
            case 6: show_cell(cell, onpage_hreflang_cell(r)); break;
            case 7: show_cell(cell, onpage_generic_anchors_cell(r)); break;
            default: cell.label(std::to_string(r.inlinks)); break;
        }
    };
    draw_result_tab(tab);
}

}  // namespace app
