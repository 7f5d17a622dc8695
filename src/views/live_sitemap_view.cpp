// The Sitemap tab's second view: the site's own robots.txt as the crawl read
// it, and what the live-sitemap cross-check found, with its CSV export.
#include <imgui.h>

#include <algorithm>
#include <numeric>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/widgets.h"
#include "views/tab_frame.h"
#include "views/tab_layout.h"
#include "views/text_view.h"
#include "views/wp_sitemap_tabs.h"

namespace views {

namespace {

constexpr std::string_view kStatusLabel = "Live robots.txt Status:";
// The same margin is used on all four sides of the robots.txt card.
constexpr float kRobotsCardMargin = 12.0f;
// This caps the height of the robots.txt viewer inside the card.
constexpr float kRobotsTextMaxHeight = 110.0f;

// The status row: the label and the pills in a row that wraps, and at its
// right, when there are findings, "Export CSV" (true when clicked).
bool draw_status_row(const std::vector<PillText>& pills, bool with_export, float width) {
    ImFont* label_font = app::bold_font(14.0f);
    // Item 0 is the label and item i + 1 is pills[i], which is why the drawing loop below reads
    // pills[i - 1].
    std::vector<FlowItem> items;
    const ImVec2 label_size = app::text_size(label_font, kStatusLabel);
    items.push_back({label_size.x, label_size.y, 0});
    for (const PillText& p : pills) {
        const ImVec2 s = app::render_pill_size(p.text);
        items.push_back({s.x, s.y, 0});
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 button = with_export ? app::btn_3d_size("Export CSV") : ImVec2(0, 0);
    // With the button, the flow is narrowed by its width plus one spacing, so pills wrap before
    // they reach the button.
    const float flow_width = with_export ? width - button.x - style.ItemSpacing.x : width;
    const FlowLayout layout =
        flow_layout(items, flow_width, style.ItemSpacing.x, style.ItemSpacing.y, true);
    // The button is centred on the first line, or the first line on the button.
    float first_line = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (layout.items[i].line == 0) first_line = std::max(first_line, items[i].height);
    // For example, a 30-high button and a 20-high first line give floor(10 / 2) = 5, so the flow
    // moves down 5. A taller first line gives a negative value, which is clamped to 0.
    const float flow_top = std::max(0.0f, std::floor((button.y - first_line) / 2));

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (std::size_t i = 0; i < items.size(); ++i) {
        ImGui::SetCursorScreenPos(
            ImVec2(origin.x + layout.items[i].x, origin.y + flow_top + layout.items[i].y));
        if (i == 0) app::text_line(kStatusLabel, label_font, app::kTextColour);
        else app::render_pill(pills[i - 1].text, pills[i - 1].colours.fill, pills[i - 1].colours.text);
    }
    bool clicked = false;
    if (with_export) {
        // This is the reverse of flow_top. A 36-high first line and a 30-high button put the
        // button 3 lower. Only one of the two offsets is ever non-zero.
        const float y = std::max(0.0f, std::floor((first_line - button.y) / 2));
        ImGui::SetCursorScreenPos(ImVec2(origin.x + width - button.x, origin.y + y));
        clicked = app::export_csv_3d();
    }
    // The cursor goes back to the origin so that Dummy can reserve the whole row. Its height is
    // the taller of the flow and the button, so the next widget starts below both.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, std::max(flow_top + layout.height, button.y)));
    return clicked;
}

}  // namespace

}  // namespace views

namespace app {

void CrawlmereApp::render_live_sitemap_crosscheck() {
    using namespace views;
    // The page exits early twice. Here it shows only an empty card, with no robots.txt card. After
    // the card, findings_empty_state can replace the table.
    if (const auto empty = live_view_empty_state(robots_audit, pages.size())) {
        empty_state_card(empty->title, empty->text);
        return;
    }
    {
        // The Frame lives in its own block, and card.end() is called before the gap and table, so
        // those are drawn below the closed card.
        Frame card({0xFFFFFF, 1.0f, kWidgetBorder, 8.0f, kRobotsCardMargin, kRobotsCardMargin,
                    kRobotsCardMargin, kRobotsCardMargin},
                   ImVec2(0, 0), true);
        // Export CSV is offered only when there are sitemap findings. A click calls
        // export_live_crosscheck_csv.
        if (draw_status_row(robots_status_pills(robots_audit), !sitemap_findings.empty(),
                            card.content_width())) {
            export_live_crosscheck_csv(*this);
        }
        if (shows_robots_text(robots_audit)) {
            vertical_gap(8);
            read_only_text_view("robots_txt_viewer", robots_audit->content, std::nullopt,
                                {card.content_width(), 5, kRobotsTextMaxHeight, true});
        }
        card.end();
    }
    vertical_gap(10);

    if (const auto empty = findings_empty_state(sitemap_findings.size(), live_sitemap_urls.size())) {
        empty_state_card(empty->title, empty->text);
        return;
    }
    Table table;
    table.id = "live_sitemap_table";
    table.columns = {{"Issue Type", 195, 140}, {"URL", 340, 180}, {"Details", 0, 180}};
    table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const sitemap::SitemapCrossCheckItem& finding = sitemap_findings[row];
        switch (column) {
            case 0: {
                const PillText pill = finding_pill(finding.kind);
                cell.pill(pill.text, pill.colours);
                break;
            }
            case 1: cell.truncated(finding.url, 52); break;
            default: cell.whole(finding.message); break;
        }
    };
    // The table has no filter or search: three findings give rows {0, 1, 2}, shown in stored
    // order.
    std::vector<std::size_t> rows(sitemap_findings.size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    draw_table_card(table, rows);
}

}  // namespace app
