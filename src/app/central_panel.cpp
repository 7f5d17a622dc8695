// The central panel: the top action bar in its dark card, then the view the
// selected tab names.

#include "app/app_state.h"
#include "app/widgets.h"

namespace app {

void CrawlmereApp::render_central_panel(GuiContext& ctx) {
    {
        Frame card({0x0D204D, 1.0f, 0x1E3A8A, 10.0f, 16, 16, 12, 12}, ImVec2(0, 0), true);
        // The bar's controls and its progress bar span the card's inside.
        ImGui::PushItemWidth(card.content_width());
        render_top_action_bar(ctx);
        ImGui::PopItemWidth();
        card.end();
    }
    vertical_gap(12);

    // Read after the top bar and the sidebar: a click in either shows now.
    switch (active_tab) {
        case Tab::Overview: render_overview_tab(); break;
        case Tab::BrokenLinks: render_broken_links_tab(); break;
        case Tab::Redirects: render_redirects_tab(); break;
        case Tab::TitleMeta: render_meta_tab(); break;
        case Tab::OnPage: render_onpage_tab(); break;
        case Tab::SpeedUrls: render_speed_urls_tab(); break;
        case Tab::Images: render_images_tab(); break;
        case Tab::WordPress: render_wordpress_tab(); break;
        case Tab::Sitemap:
            // The tab shows, saves and copies the text: it must be current.
            refresh_sitemap_xml();
            render_sitemap_tab(ctx);
            break;
    }
}

}  // namespace app
