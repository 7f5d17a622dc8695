// Placeholders for the Broken links, Redirects and Images tabs until they are
// built: they draw nothing.
#include "app/app_state.h"

namespace app {

void CrawlmereApp::render_broken_links_tab() {}
void CrawlmereApp::render_redirects_tab() {}
void CrawlmereApp::render_images_tab() {}

}  // namespace app
