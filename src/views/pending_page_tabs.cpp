// Placeholders for the Title & Meta, On-page and Speed/URLs tabs until they
// are built: they draw nothing.
#include "app/app_state.h"

namespace app {

void CrawlmereApp::render_meta_tab() {}
void CrawlmereApp::render_onpage_tab() {}
void CrawlmereApp::render_speed_urls_tab() {}

}  // namespace app
