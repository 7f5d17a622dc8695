// The Broken links tab: every broken link of the scan with its status and the
// page it was found on.
#include "app/app_state.h"
#include "views/site_tabs.h"
#include "views/tab_frame.h"
#include "views/tab_rows.h"

namespace app {

// Fills a ResultTab with the heading, filters, empty-state texts and table description, then hands
// it to draw_result_tab in one call.
void CrawlmereApp::render_broken_links_tab() {
    using namespace views;
    // The cell callback reads broken_links[row], so shown holds indices into broken_links. The
    // export lambdas read the same span, which makes CSV and PDF hold the filtered rows.
    const std::span<const std::size_t> shown = shown_broken_links(*this);

    ResultTab tab;
    tab.heading.title = "404 & Broken Links";
    tab.heading.buttons = export_buttons(
        *this, [&] { return broken_links_csv(broken_links, shown); },
        [&] { return broken_links_pdf(broken_links, shown); });
    HeadingRow pills;
    pills.gap_above = 8;
    pills.wraps = false;  // stays on one line however narrow the card
    for (BrokenLinkFilter f : kAllBrokenLinkFilters)
        pills.items.push_back(choice_pill(std::string(label(f)), broken_filter, f));
    pills.items.push_back(Separator{});
    pills.items.push_back(SearchField{&broken_search, "Search broken URL or source page...", 280});
    tab.heading.rows.push_back(std::move(pills));

    tab.shown = shown;
    // This follows pages_done, not broken_links. A scan that has fetched pages but found no broken
    // links therefore does not count as having no data.
    tab.no_data = pages_done == 0;
    tab.no_data_state = {
        "No Scan Data Yet",
        "Enter your website URL above and click Scan Website to detect 404s and broken links."};
    tab.no_match_state = {"No Broken Links Found", "No broken links match the current filter."};

    tab.table.id = "broken_links_table";
    tab.table.columns = {{"Status", 120, 85}, {"Broken URL", 420, 200},
                         {"Found On (Source Page)", 0, 200}};
    // Column 2 and any higher index fall to default and show the source page.
    tab.table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const crawler::BrokenLink& link = broken_links[row];
        switch (column) {
            case 0: cell.pill(link.status, kPillRed); break;
            case 1: cell.whole(link.url); break;
            default: cell.whole(link.found_on); break;
        }
    };
    draw_result_tab(tab);
}

}  // namespace app
