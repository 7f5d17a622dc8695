// The Speed/URLs tab: response time, size, URL hygiene, link counts and
// depth, viewport, security headers and two Core Web Vitals hints per page.
#include "app/app_state.h"
#include "views/page_tabs.h"
#include "views/tab_frame.h"
#include "views/tab_rows.h"

namespace app {

void CrawlmereApp::render_speed_urls_tab() {
    using namespace views;
    // The shown rows are taken before the heading is built, so pill clicks and search edits act on
    // the table only from the next frame; the export lambdas capture this same span, so a file
    // holds exactly the rows the table draws.
    const std::span<const std::size_t> shown = shown_speed_rows(*this);

    ResultTab tab;
    tab.heading.title = "Speed, URL Hygiene, Orphan Pages & Security Headers";
    tab.heading.buttons = export_buttons(
        *this, [&] { return speed_csv(speed_rows, shown); },
        [&] { return speed_pdf(speed_rows, shown); });
    HeadingRow pills;
    pills.gap_above = 10;
    // Both pills are bound to speed_issues_only, so exactly one is drawn selected at any time.
    pills.items.push_back(choice_pill("Issues Only", speed_issues_only, true));
    pills.items.push_back(choice_pill("All Pages", speed_issues_only, false));
    pills.items.push_back(Gap{8});
    pills.items.push_back(SearchField{&speed_search, "Search page URL...", 260});
    tab.heading.rows.push_back(std::move(pills));

    tab.shown = shown;
    // When shown is empty, this picks the pair: an empty speed_rows gives the no-data text,
    // otherwise the filter or search hid every row.
    tab.no_data = speed_rows.empty();
    tab.no_data_state = {"No Speed & URL Data Yet",
                         "Run a scan to inspect response time, HTML size, URL structure, "
                         "orphan/dead-end pages, and security headers."};
    tab.no_match_state = {"No Matching Pages",
                          "No pages match the selected filter or search query."};

    tab.table.id = "speed_table";
    // The last column's initial width of 0 is unused, since it stretches to take the rest.
    tab.table.columns = {{"Page URL", 210, 130},     {"Speed (ms)", 85, 70},
                         {"HTML Size", 85, 70},      {"URL Hygiene", 155, 105},
                         {"Links (In / Out)", 115, 90}, {"Viewport", 90, 75},
                         {"Security Headers", 115, 95}, {"CWV Hints", 0, 120}};
    // row is a position in speed_rows, taken from shown.
    tab.table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const audit::SpeedUrlAuditRow& r = speed_rows[row];
        switch (column) {
            case 0: cell.truncated(r.url, 34); break;
            case 1: show_cell(cell, speed_time_cell(r)); break;
            case 2: show_cell(cell, speed_size_cell(r)); break;
            case 3: show_cell(cell, speed_hygiene_cell(r)); break;
            case 4:
                // Depth and links share one cell; Cell places the second widget right after the
                // first.
                show_cell(cell, speed_depth_cell(r));
                show_cell(cell, speed_links_cell(r));
                break;
            case 5: show_cell(cell, speed_viewport_cell(r)); break;
            case 6: show_cell(cell, speed_security_cell(r)); break;
            default: show_cell(cell, speed_cwv_cell(r)); break;
        }
    };
    draw_result_tab(tab);
}

}  // namespace app
