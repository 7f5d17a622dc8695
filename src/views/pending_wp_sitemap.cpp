// Placeholders for the WordPress and Sitemap tabs until they are built: they
// draw nothing.
#include "app/app_state.h"

namespace app {

void CrawlmereApp::render_wordpress_tab() {}
void CrawlmereApp::render_sitemap_tab(GuiContext&) {}
void CrawlmereApp::render_live_sitemap_crosscheck() {}

}  // namespace app
