// The Redirects tab: every traced redirect with its chain, hops and loop flag.
#include "app/app_state.h"
#include "views/site_tabs.h"
#include "views/tab_frame.h"
#include "views/tab_rows.h"

namespace app {

// Builds a fresh ResultTab each frame and hands it to draw_result_tab. The counts and the shown
// positions are read once at the top, so the pills, the table and both exports of one frame all
// work from the same list.
void CrawlmereApp::render_redirects_tab() {
    using namespace views;
    const RedirectCounts counts = redirect_counts(*this);
    const std::span<const std::size_t> shown = shown_redirects(*this);

    ResultTab tab;
    tab.heading.title = "Redirects, Chains & Loops (301 / 302)";
    // Both exports are built from shown, so a CSV or PDF holds exactly the rows the table lists,
    // in source order, not the whole redirect list.
    tab.heading.buttons = export_buttons(
        *this, [&] { return redirects_csv(redirects, shown); },
        [&] { return redirects_pdf(redirects, shown); });
    // The counts change while a scan runs; the "###" part keeps each pill's
    // identity fixed, so a click is not lost when a count moves under it.
    HeadingRow pills;
    pills.gap_above = 10;
    // Each pill is bound to redirect_filter and the RedirectFilter value it stands for.
    pills.items.push_back(choice_pill(pill_label(RedirectFilter::All, counts.all) + "###all",
                                      redirect_filter, RedirectFilter::All));
    pills.items.push_back(choice_pill(
        pill_label(RedirectFilter::Chains, counts.chains) + "###chains", redirect_filter,
        RedirectFilter::Chains));
    pills.items.push_back(choice_pill(pill_label(RedirectFilter::Loops, counts.loops) + "###loops",
                                      redirect_filter, RedirectFilter::Loops));
    pills.items.push_back(Gap{8});
    pills.items.push_back(
        SearchField{&redirect_search, "Search status, requested, or final URL...", 260});
    tab.heading.rows.push_back(std::move(pills));

    tab.shown = shown;
    // Whether there is no data is judged by pages_done, not by the redirect list: a scan that
    // crawled pages and found no redirects is not this case.
    tab.no_data = pages_done == 0;
    tab.no_data_state = {
        "No Scan Data Yet",
        "Run a scan to detect 301/302 redirects, multi-hop chains, and redirect loops."};
    tab.no_match_state = {"No Matching Redirects", "No redirects match the selected filter."};

    tab.table.id = "redirects_table";
    tab.table.columns = {{"Status Chain", 145, 110}, {"Hops", 55, 45},
                         {"Requested URL", 300, 150}, {"Final URL", 300, 150},
                         {"Found On", 0, 140}};
    // row is a position in redirects taken from tab.shown, not a line number of the table, so it
    // indexes the source list directly.
    tab.table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const crawler::RedirectLink& r = redirects[row];
        switch (column) {
            case 0: {
                const PillText pill = redirect_status_pill(r);
                cell.pill(pill.text, pill.colours);
                break;
            }
            case 1: cell.label(std::to_string(r.hops)); break;
            case 2: cell.truncated(r.requested, 44); break;
            case 3: cell.truncated(r.final_url, 44); break;
            default: cell.truncated(r.found_on, 40); break;
        }
    };
    draw_result_tab(tab);
}

}  // namespace app
