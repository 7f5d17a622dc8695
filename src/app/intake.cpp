// Crawl-event intake: what the frame update does with everything a crawl
// sent since the last frame. Per-page audits run as pages arrive; the
// whole-site duplicate flags and sitemap follow once per frame through their
// incremental forms; the full site-wide passes run when the crawl finishes.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/app_state.h"
#include "app/scan.h"
#include "app/status_text.h"
#include "audit/audit.h"
#include "audit/images/image_audit.h"
#include "audit/site_audits.h"
#include "audit/sitemap/sitemap.h"
#include "audit/wordpress/checks.h"

namespace app {

namespace ev = crawler::event;

namespace {

// The scan state both final events leave behind: not scanning, timer
// stopped at the scan's length, no current URL.
void end_scan(CrawlmereApp& app) {
    app.is_scanning = false;
    if (app.scan_started_at) {
        app.scan_seconds = elapsed_seconds(*app.scan_started_at, std::chrono::steady_clock::now());
        app.scan_started_at.reset();
    }
    app.current_url.clear();
}

void end_scan_with_error(CrawlmereApp& app, std::string_view message) {
    end_scan(app);
    app.scan_failed = true;
    app.status_message = "Error: " + std::string(message);
}

std::string finished_status(const CrawlmereApp& app, const ev::Finished& f) {
    const std::string broken = std::to_string(app.broken_links.size());
    const std::string redirects = std::to_string(app.redirects.size());
    const std::string images = std::to_string(app.image_issues.size());
    if (f.stopped) {
        return "Scan stopped. Crawled " + std::to_string(f.pages_done) + " pages (" + broken +
               " broken, " + redirects + " redirects, " + images + " image issues).";
    }
    if (f.pages_done == 1 && app.broken_links.size() == 1) {
        const crawler::BrokenLink& b = app.broken_links.front();
        return "Stopped after 1 page: " + b.url + " returned " + b.status +
               ". Check '404 & Broken Links' tab.";
    }
    return "Scan complete: " + std::to_string(f.pages_done) + " pages | " +
           std::to_string(app.ok_count) + " OK | " + broken + " broken | " + redirects +
           " redirects | " + std::to_string(meta_issue_count(app)) + " meta issues | " + images +
           " image issues.";
}

void apply_page(CrawlmereApp& app, crawler::CrawledPage&& page) {
    const bool start = is_start_page(page.url, app.scan_url);
    app.total_bytes += page.size;
    app.meta_rows.push_back(audit::audit_page_meta(page));
    app.onpage_rows.push_back(audit::audit_page_onpage(page));
    app.speed_rows.push_back(audit::audit_page_speed_url(page, start));
    for (auto& issue : images::audit_page_images(page)) app.image_issues.push_back(std::move(issue));
    app.pages.push_back(std::move(page));
}

void apply_inlink_counts(CrawlmereApp& app, const ev::InlinkCounts& e) {
    for (auto& row : app.onpage_rows) {
        if (const auto it = e.counts.find(row.url); it != e.counts.end()) row.inlinks = it->second;
    }
    for (auto& row : app.speed_rows) {
        if (const auto it = e.counts.find(row.url); it != e.counts.end()) {
            row.inlinks = it->second;
            row.orphan = it->second == 0 && !is_start_page(row.url, app.scan_url);
        }
    }
}

void apply_finished(CrawlmereApp& app, const ev::Finished& f) {
    end_scan(app);
    audit::recompute_duplicates(app.meta_rows);
    audit::reconcile_canonical_conflicts(app.onpage_rows, app.pages, app.redirects, app.broken_links);
    audit::reconcile_hreflang_conflicts(app.onpage_rows, app.pages);
    audit::reconcile_duplicate_content(app.onpage_rows, app.pages);
    app.sitemap_xml = sitemap::generate_sitemap_xml(app.pages);
    ++app.sitemap_xml_revision;
    app.sitemap_xml_stale = false;
    // The per-frame forms served the running scan; no page comes after this.
    app.duplicate_index.clear();
    app.sitemap_builder.clear();
    app.sitemap_findings = sitemap::compute_sitemap_cross_check(
        app.pages, app.broken_links, app.redirects, app.live_sitemap_urls, app.robots_audit);
    app.status_message = finished_status(app, f);
}

}  // namespace

void CrawlmereApp::apply_crawl_event(crawler::CrawlEvent&& event) {
    // Any event may change the result lists; moving the version for all of
    // them means no kind of event can leave a tab showing stale rows.
    ++results_version;
    // The window bakes the glyphs of new characters before the next frame.
    collect_event_glyphs(glyphs, event);
    std::visit(
        [this](auto&& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ev::Robots>) {
                robots_audit = std::move(e.robots);
            } else if constexpr (std::is_same_v<E, ev::LiveSitemapUrls>) {
                live_sitemap_urls = std::move(e.urls);
            } else if constexpr (std::is_same_v<E, ev::Progress>) {
                pages_done = e.pages_done;
                pending = e.pending;
                if (!e.current_url.empty()) current_url = std::move(e.current_url);
                ok_count = e.ok_count;
                if (is_scanning) {
                    status_message = crawling_line(pages_done, max_pages, pending, ok_count,
                                                   e.redirect_count, e.error_count);
                }
            } else if constexpr (std::is_same_v<E, ev::Page>) {
                apply_page(*this, std::move(e.page));
            } else if constexpr (std::is_same_v<E, ev::BrokenLink>) {
                broken_links.push_back(std::move(e.link));
            } else if constexpr (std::is_same_v<E, ev::Redirect>) {
                redirects.push_back(std::move(e.redirect));
            } else if constexpr (std::is_same_v<E, ev::InlinkCounts>) {
                apply_inlink_counts(*this, e);
            } else if constexpr (std::is_same_v<E, ev::WordPressInfo>) {
                wp_checks = wordpress::build_wp_audit_checks(e.signals, pages);
                wp_signals = std::move(e.signals);
            } else if constexpr (std::is_same_v<E, ev::Finished>) {
                apply_finished(*this, e);
            } else if constexpr (std::is_same_v<E, ev::Error>) {
                end_scan_with_error(*this, e.message);
            } else {
                static_assert(!sizeof(E), "every crawl event has its effect");
            }
        },
        std::move(event));
}

void CrawlmereApp::drain_crawl_events() {
    if (!crawl_events) return;
    // Read before the drain: when no sender is left, this drain gets the
    // crawl's last events.
    const bool crawl_ended = crawl_events->senders_gone();
    bool pages_added = false;
    for (crawler::CrawlEvent& e : crawl_events->try_drain()) {
        const bool page = std::holds_alternative<ev::Page>(e);
        const bool finished = std::holds_alternative<ev::Finished>(e);
        apply_crawl_event(std::move(e));
        // Finished runs the full passes itself.
        if (page) pages_added = true;
        else if (finished) pages_added = false;
    }
    if (pages_added) {
        // Sets the duplicate flags of earlier rows too.
        duplicate_index.add_rows(meta_rows, duplicate_index.size());
        ++results_version;
        sitemap_builder.add_pages(pages, sitemap_builder.size());
        sitemap_xml_stale = true;
        // The text is written when something reads it; it stops being empty
        // at once, which the overview shows.
        if (sitemap_xml.empty()) refresh_sitemap_xml();
    }
    // A crawl thread that ended without Finished or Error would leave the
    // scan running forever.
    if (crawl_ended && is_scanning) end_scan_with_error(*this, kCrawlEndedUnexpectedly);
}

void CrawlmereApp::refresh_sitemap_xml() {
    if (!sitemap_xml_stale) return;
    sitemap_xml = sitemap_builder.xml();
    ++sitemap_xml_revision;
    sitemap_xml_stale = false;
}

double CrawlmereApp::scan_time(std::chrono::steady_clock::time_point now) const {
    return scan_started_at ? elapsed_seconds(*scan_started_at, now) : scan_seconds;
}

bool is_start_page(std::string_view url, std::string_view scan_url) {
    return audit::same_url_ignoring_trailing_slashes(url, scan_url);
}

std::string crawling_line(std::uint64_t pages_done, std::uint64_t max_pages, std::uint64_t pending,
                          std::uint64_t ok_count, std::uint64_t redirect_count,
                          std::uint64_t error_count) {
    const std::string limit = max_pages == kUnlimitedPages ? "All" : std::to_string(max_pages);
    return "Crawling (8x parallel)... " + std::to_string(pages_done) + "/" + limit +
           " | Queue: " + std::to_string(pending) + " | OK: " + std::to_string(ok_count) +
           " | Redirects: " + std::to_string(redirect_count) +
           " | Broken: " + std::to_string(error_count);
}

}  // namespace app
