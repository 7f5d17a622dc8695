/*
 * Builds the start-up state from the recent URLs and snapshots read from disk, makes the count
 * labels of the redirect and sitemap pills, and paces the start-up maximise request.
 */
#include "app/app_state.h"

#include "app/app_data.h"

namespace app {

std::string pill_label(RedirectFilter f, std::uint64_t count) {
    const std::string n = std::to_string(count);
    switch (f) {
        case RedirectFilter::Chains: return "Chains 2+ Hops (" + n + ")";
        case RedirectFilter::Loops: return "Loops (" + n + ")";
        // All, and any value outside the enum, falls through to the "All Redirects" label below.
        case RedirectFilter::All: break;
    }
    return "All Redirects (" + n + ")";
}

std::string pill_label(SitemapView v, std::uint64_t count) {
    const std::string n = std::to_string(count);
    if (v == SitemapView::LiveAudit) return "Live robots.txt & sitemap.xml Audit (" + n + " issues)";
    return "Generated sitemap.xml (" + n + ")";
}

CrawlmereApp make_app_state(std::vector<std::string> recent_urls,
                            std::vector<AuditSnapshot> snapshots) {
    CrawlmereApp a;
    a.recent_urls = std::move(recent_urls);
    if (!a.recent_urls.empty()) a.url_input = a.recent_urls.front();
    a.snapshots = std::move(snapshots);
    return a;
}

CrawlmereApp create_app() {
    auto recent = load_recent_urls();
    auto snapshots = load_snapshots();
    return make_app_state(std::move(recent), std::move(snapshots));
}

bool startup_maximize_step(std::uint8_t& startup_frames, bool reports_maximized) {
    // Counting stops at 3, so the uint8_t never wraps. Frames with counts 0, 1 and 2 increment it
    // and may ask to maximise; later frames return false without counting.
    if (startup_frames > 2) return false;
    ++startup_frames;
    return !reports_maximized;
}

}  // namespace app
