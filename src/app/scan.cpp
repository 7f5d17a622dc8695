// Scan start and stop: the settings become a running crawl with its own
// channel and stop flag; the previous scan's results are forgotten, and its
// crawl, if still running, can no longer reach the state.

#include <atomic>
#include <utility>

#include "app/app_data.h"
#include "app/app_state.h"
#include "app/scan.h"
#include "common/text.h"
#include "crawler/url_helpers.h"

namespace app {

namespace {

// The largest page limit the settings offer; the headless tools take any
// number, and lists of a larger limit grow as they fill.
constexpr std::uint64_t kMaxReservedPages = 10'000;

// Room for every page of a limited scan from the start. A list that grows
// moves every record it holds within one frame, and the four per-page lists
// all grow in the same frame: hundreds of milliseconds at thousands of
// pages. Reserved room is not touched until records arrive.
void reserve_for_limit(CrawlmereApp& app) {
    if (app.max_pages > kMaxReservedPages) return;
    const auto n = static_cast<std::size_t>(app.max_pages);
    app.pages.reserve(n);
    app.meta_rows.reserve(n);
    app.onpage_rows.reserve(n);
    app.speed_rows.reserve(n);
}

}  // namespace

std::vector<std::string> split_exclusions(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string piece = text::trim(text.substr(start, comma - start));
        if (!piece.empty()) out.push_back(std::move(piece));
        start = comma + 1;
    }
    return out;
}

void CrawlmereApp::start_scan(GuiContext& ctx) {
    const std::string url = text::trim(url_input);
    if (!url.empty() && url != "http://" && url != "https://") save_recent_url(recent_urls, url);

    robots_audit.reset();
    wp_signals.reset();
    live_sitemap_urls.clear();
    sitemap_findings.clear();
    wp_checks.clear();
    broken_links.clear();
    redirects.clear();
    pages.clear();
    meta_rows.clear();
    onpage_rows.clear();
    speed_rows.clear();
    image_issues.clear();
    sitemap_xml.clear();
    ++sitemap_xml_revision;
    duplicate_index.clear();
    sitemap_builder.clear();
    sitemap_xml_stale = false;
    preview_url.reset();
    ++results_version;
    reserve_for_limit(*this);

    const auto start_url = crawler::normalize_start_url(url_input);
    scan_url = start_url ? start_url.value().str() : std::string();
    pages_done = 0;
    pending = 0;
    ok_count = 0;
    total_bytes = 0;
    scan_seconds = 0.0;
    scan_started_at = std::chrono::steady_clock::now();
    current_url.clear();
    scan_failed = false;

    stop_flag = crawler::make_stop_flag();
    // Replacing the receiver closes the old channel: a crawl still running
    // from before can no longer deliver events.
    auto [sender, receiver] = crawler::make_event_channel();
    crawl_events = std::move(receiver);
    is_scanning = true;
    status_message = "Starting parallel crawl on " + url + " ...";

    crawler::CrawlConfig config;
    config.exclude_patterns = split_exclusions(exclude_text);
    config.delay_ms = delay_ms;
    config.user_agent = user_agent;
    const CrawlStarter start = crawl_starter ? crawl_starter : CrawlStarter(crawler::start_crawl_thread);
    start(crawler::CrawlJob{url_input, max_pages, check_external_links, std::move(config), stop_flag,
                            std::move(sender), ctx.repaint});
}

void CrawlmereApp::stop_scan() {
    stop_flag->store(true, std::memory_order_relaxed);
    status_message = std::string(kStoppingStatus);
}

void CrawlmereApp::stop_for_exit() {
    if (stop_flag) stop_flag->store(true, std::memory_order_relaxed);
}

bool CrawlmereApp::crawl_thread_done() const {
    return !crawl_events || crawl_events->senders_gone();
}

}  // namespace app
