// The Sitemap tab: the generated sitemap.xml with its save, copy and CSV
// actions, and, switched by two pills, the live robots.txt and sitemap audit.
#include <imgui.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/widgets.h"
#include "views/tab_frame.h"
#include "views/text_view.h"
#include "views/wp_sitemap_tabs.h"

namespace app {

namespace {

constexpr Colour kCountLineColour = 0x64748B;
constexpr float kSitemapCardMargin = 10.0f;
// Below this the text view keeps its height and the panel scrolls instead.
constexpr float kMinTextViewHeight = 120.0f;

}  // namespace

void CrawlmereApp::render_sitemap_tab(GuiContext&) {
    using namespace views;
    const std::size_t healthy = count_healthy_pages(pages);

    Heading heading;
    heading.title = "XML Sitemap Generator";
    // From the right edge in; each acts as it is drawn: Save, Copy, Export.
    heading.buttons = {
        {"Save sitemap.xml", [] { return btn_3d("Save sitemap.xml", 0x2563EB, 0x1D4ED8, 0x1E40AF); },
         [this] { save_sitemap_xml(*this); }},
        {"Copy XML", [] { return btn_3d("Copy XML", 0x0D9488, 0x0F766E, 0x115E59); },
         [this] {
             copy_sitemap_xml(*this, [](const std::string& xml) { ImGui::SetClipboardText(xml.c_str()); });
         }},
        {"Export URLs CSV", [] { return btn_3d("Export URLs CSV", 0x16A34A, 0x15803D, 0x14532D); },
         [this] { export_sitemap_urls_csv(*this); }},
    };
    HeadingRow pills;
    pills.gap_above = 8;
    // The labels carry counts; "###" keeps each pill's identity.
    pills.items = {
        choice_pill(pill_label(SitemapView::Generated, healthy) + "###generated", sitemap_view,
                    SitemapView::Generated),
        choice_pill(pill_label(SitemapView::LiveAudit, sitemap_findings.size()) + "###live_audit",
                    sitemap_view, SitemapView::LiveAudit),
    };
    HeadingRow count;
    count.gap_above = 6;
    const std::string count_text = sitemap_count_line(healthy, live_sitemap_urls.size());
    count.draw = [&count_text](float) {
        text_wrapped(count_text, regular_font(kBodyTextSize), kCountLineColour);
    };
    heading.rows = {std::move(pills), std::move(count)};
    draw_heading_card(heading);
    vertical_gap(10);

    if (sitemap_view == SitemapView::LiveAudit) {
        render_live_sitemap_crosscheck();
        return;
    }
    if (const auto empty = generated_view_empty_state(sitemap_xml)) {
        empty_state_card(empty->title, empty->text);
        return;
    }
    // The card shrinks to the text and grows at most to the rest of the tab.
    const float avail = ImGui::GetContentRegionAvail().y - 2 * kSitemapCardMargin;
    Frame card({0xFFFFFF, 1.0f, kWidgetBorder, 8.0f, kSitemapCardMargin, kSitemapCardMargin,
                kSitemapCardMargin, kSitemapCardMargin},
               ImVec2(0, 0), true);
    read_only_text_view("sitemap_xml_view", sitemap_xml, sitemap_xml_revision,
                        {card.content_width(), 26, std::max(avail, kMinTextViewHeight), true});
    card.end();
}

}  // namespace app
