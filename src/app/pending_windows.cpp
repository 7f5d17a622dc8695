// Placeholders for the overview and the window bodies until they are built:
// they draw nothing.
#include "app/app_state.h"

namespace app {

void CrawlmereApp::render_overview_tab() {}
void CrawlmereApp::render_utility_modal(GuiContext&) {}
void CrawlmereApp::render_crawl_settings_modal() {}
void CrawlmereApp::render_compare_modal(std::uint8_t, std::uint64_t) {}
void CrawlmereApp::save_current_snapshot() {}

}  // namespace app
