#pragma once
// What the WordPress tab, the Sitemap tab and its live robots.txt and
// sitemap audit view decide, apart from drawing: which card or table each
// shows, the texts and colours of their pills and count line, and their
// actions (exports, saving and copying sitemap.xml), which report in the
// status line.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "audit/rows.h"
#include "crawler/records.h"
#include "views/site_tabs.h"
#include "views/tab_frame.h"

namespace views {

// An export asked for with nothing to export.
inline constexpr std::string_view kNothingToExport =
    "Nothing to export yet \xE2\x80\x94 run a scan first.";

// ---------------------------------------------------------------------------
// WordPress

// "No WordPress Audit Yet" before the crawl reported its WordPress facts,
// "Not a WordPress Site" when they show no WordPress; none: the banner and
// the checks.
std::optional<EmptyState> wordpress_empty_state(
    const std::optional<crawler::WordPressSiteSignals>& signals);

// "WordPress Detected", then "WP v{version}" and "Plugin: {name}" when known.
std::vector<PillText> wordpress_banner_pills(const crawler::WordPressSiteSignals& signals);

// The status label on green (OK), amber (Warning), red (Critical) or blue
// (Info).
PillText wp_status_pill(wordpress::WpCheckStatus status);

// "[{status}] {check} — {details} | Fix: {recommendation}"
std::string wp_check_pdf_line(const wordpress::WpCheckItem& item);
CsvTable wordpress_csv(std::span<const wordpress::WpCheckItem> checks);
PdfReport wordpress_pdf(std::span<const wordpress::WpCheckItem> checks);

// The tab's two buttons: the whole list of checks through the save actions;
// with no checks, kNothingToExport and no dialog (PDF as well as CSV).
void export_wordpress_csv(app::CrawlmereApp& app);
void export_wordpress_pdf(app::CrawlmereApp& app);

// ---------------------------------------------------------------------------
// Sitemap tab

inline constexpr std::string_view kRunScanForSitemap = "Run a scan first to generate sitemap.xml.";

// Pages that belong in the generated sitemap, repeated URLs counted each time.
std::size_t count_healthy_pages(std::span<const crawler::CrawledPage> pages);

// "Includes {healthy} healthy (200 OK, indexable) URLs. Live sitemap URLs found: {live}."
std::string sitemap_count_line(std::size_t healthy, std::size_t live_urls);

// "No Sitemap Generated Yet" while there is no text.
std::optional<EmptyState> generated_view_empty_state(std::string_view sitemap_xml);

// "Save sitemap.xml": the text byte for byte into the chosen file, written
// whole or not at all. "Saved sitemap.xml to {path}" or
// "Failed saving sitemap.xml: {error}"; with no text kRunScanForSitemap.
void save_sitemap_xml(app::CrawlmereApp& app);

// "Copy XML": the whole text to set_clipboard and "Copied sitemap.xml to
// clipboard."; with no text kRunScanForSitemap and the clipboard untouched.
void copy_sitemap_xml(app::CrawlmereApp& app,
                      const std::function<void(const std::string&)>& set_clipboard);

// "Export URLs CSV": the healthy pages as "sitemap-urls.csv".
void export_sitemap_urls_csv(app::CrawlmereApp& app);

// ---------------------------------------------------------------------------
// Live robots.txt and sitemap audit

// "No Live Robots / Sitemap Data Yet" while there is neither a robots.txt
// reading nor a page; none: the robots card and the findings.
std::optional<EmptyState> live_view_empty_state(const std::optional<crawler::RobotsAudit>& robots,
                                                std::size_t page_count);

// The status row's pills: found, "WARNING: Disallow: /", the sitemap
// directive count or its absence, the Disallow count; or the single
// "robots.txt Not Found (404)".
std::vector<PillText> robots_status_pills(const std::optional<crawler::RobotsAudit>& robots);

// The robots.txt text is shown when it was found and holds more than white
// space.
bool shows_robots_text(const std::optional<crawler::RobotsAudit>& robots);

// With no findings: "Live Sitemap Matches Crawl!" when live sitemap URLs were
// found, else "No Live Sitemap Found"; none: the findings table.
std::optional<EmptyState> findings_empty_state(std::size_t findings, std::size_t live_urls);

// The kind's label on its colours: blue for missing, red for broken and
// blocked, amber for redirect and noindex.
PillText finding_pill(sitemap::SitemapIssueKind kind);

// "Export CSV" of the robots card: every finding as "live-sitemap-crosscheck.csv".
void export_live_crosscheck_csv(app::CrawlmereApp& app);

}  // namespace views
