// The WordPress tab: the WordPress checks of the scan under a banner of what
// was detected, or the card that says why there are none. No filter and no
// search: the table and both exports always take the whole list.
#include <numeric>

#include "app/app_state.h"
#include "app/widgets.h"
#include "views/tab_layout.h"
#include "views/tab_frame.h"
#include "views/wp_sitemap_tabs.h"

namespace views {

namespace {

// The banner: its pills in a row that wraps, drawn on the panel itself.
void draw_banner(const std::vector<PillText>& pills) {
    std::vector<FlowItem> items;
    for (const PillText& p : pills) {
        const ImVec2 s = app::render_pill_size(p.text);
        items.push_back({s.x, s.y, 0});
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = ImGui::GetContentRegionAvail().x;
    const FlowLayout layout =
        flow_layout(items, width, style.ItemSpacing.x, style.ItemSpacing.y, true);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (std::size_t i = 0; i < pills.size(); ++i) {
        ImGui::SetCursorScreenPos(ImVec2(origin.x + layout.items[i].x, origin.y + layout.items[i].y));
        app::render_pill(pills[i].text, pills[i].colours.fill, pills[i].colours.text);
    }
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, layout.height));
}

}  // namespace

}  // namespace views

namespace app {

void CrawlmereApp::render_wordpress_tab() {
    using namespace views;
    Heading heading;
    heading.title = "WordPress SEO Health Audit";
    heading.buttons = {
        {"Export PDF", [] { return export_pdf_3d(); }, [this] { export_wordpress_pdf(*this); }},
        {"Export CSV", [] { return export_csv_3d(); }, [this] { export_wordpress_csv(*this); }},
    };
    draw_heading_card(heading);
    vertical_gap(10);

    if (const auto empty = wordpress_empty_state(wp_signals)) {
        empty_state_card(empty->title, empty->text);
        return;
    }
    draw_banner(wordpress_banner_pills(*wp_signals));
    vertical_gap(8);

    Table table;
    table.id = "wordpress_table";
    table.columns = {{"Check", 175, 120},
                     {"Status", 95, 75},
                     {"Details", 310, 150},
                     {"Recommendation", 0, 220}};
    table.row_height = 34;
    table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const wordpress::WpCheckItem& item = wp_checks[row];
        switch (column) {
            case 0: cell.strong(item.check); break;
            case 1: {
                const PillText pill = wp_status_pill(item.status);
                cell.pill(pill.text, pill.colours);
                break;
            }
            case 2: cell.whole(item.details); break;
            default: cell.whole(item.recommendation); break;
        }
    };
    std::vector<std::size_t> rows(wp_checks.size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    draw_table_card(table, rows);
}

}  // namespace app
