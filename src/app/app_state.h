#pragma once
// The application state: one record that the window draws from every frame.
// Views keep nothing of their own; every setting, result list, filter and
// open window lives here. GUI thread only, apart from the stop flag and the
// event channel that a running crawl shares.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/glyph_collector.h"
#include "app/save_dialog.h"
#include "app/snapshots.h"
#include "app/tab_cache.h"
#include "audit/duplicate_index.h"
#include "audit/rows.h"
#include "audit/sitemap/sitemap_builder.h"
#include "crawler/channel.h"
#include "crawler/crawl.h"
#include "crawler/records.h"
#include "export/pdf.h"

namespace app {

// ---------------------------------------------------------------------------
// View selectors and their labels

enum class Tab : std::uint8_t {
    Overview = 0,
    BrokenLinks = 1,
    Redirects = 2,
    TitleMeta = 3,
    OnPage = 4,
    SpeedUrls = 5,
    Images = 6,
    WordPress = 7,
    Sitemap = 8,
};
inline constexpr std::size_t kTabCount = 9;
inline constexpr std::array<Tab, kTabCount> kAllTabs = {
    Tab::Overview, Tab::BrokenLinks, Tab::Redirects, Tab::TitleMeta, Tab::OnPage,
    Tab::SpeedUrls, Tab::Images,     Tab::WordPress, Tab::Sitemap};

// The sidebar label of each tab.
inline std::string_view label(Tab t) {
    static constexpr std::array<std::string_view, kTabCount> kLabels = {
        "Overview",
        "404 & Broken Links",
        "Redirects (301/302)",
        "Title & Meta Audit",
        "On-Page & Course Rules",
        "Speed, URLs & Security",
        "Images (WebP, Alt, CLS)",
        "WordPress SEO",
        "Sitemap.xml"};
    return kLabels[static_cast<std::size_t>(t) % kTabCount];
}

// Page of the utility window; none (std::nullopt) means the window is closed.
enum class UtilityPage : std::uint8_t { Documentation = 0, Updates = 1, About = 2 };

// Title & Meta tab filter, values in pill order.
enum class MetaFilter : std::uint8_t {
    IssuesOnly = 0,
    Missing = 1,
    TooShort = 2,
    TooLong = 3,
    Duplicates = 4,
    MissingSocial = 5,
    AllPages = 6,
};
inline constexpr std::array<MetaFilter, 7> kAllMetaFilters = {
    MetaFilter::IssuesOnly, MetaFilter::Missing,       MetaFilter::TooShort, MetaFilter::TooLong,
    MetaFilter::Duplicates, MetaFilter::MissingSocial, MetaFilter::AllPages};
inline std::string_view label(MetaFilter f) {
    static constexpr std::array<std::string_view, 7> kLabels = {
        "Issues Only", "Missing", "Too Short", "Too Long", "Duplicates", "Missing Social/OG",
        "All Pages"};
    return kLabels[static_cast<std::size_t>(f) % kLabels.size()];
}

// Broken links tab filter, values in pill order.
enum class BrokenLinkFilter : std::uint8_t { AllErrors = 0, NotFoundOnly = 1 };
inline constexpr std::array<BrokenLinkFilter, 2> kAllBrokenLinkFilters = {
    BrokenLinkFilter::AllErrors, BrokenLinkFilter::NotFoundOnly};
inline std::string_view label(BrokenLinkFilter f) {
    return f == BrokenLinkFilter::NotFoundOnly ? "404 Only" : "All Errors";
}

// Redirects tab filter, values in pill order. Its pills show a count.
enum class RedirectFilter : std::uint8_t { All = 0, Chains = 1, Loops = 2 };
inline constexpr std::array<RedirectFilter, 3> kAllRedirectFilters = {
    RedirectFilter::All, RedirectFilter::Chains, RedirectFilter::Loops};
// "All Redirects (12)", "Chains 2+ Hops (3)", "Loops (0)".
std::string pill_label(RedirectFilter f, std::uint64_t count);

// Images tab issue filter, values in pill order.
enum class ImageIssueFilter : std::uint8_t {
    All = 0,
    NonWebpOnly = 1,
    MissingAltOnly = 2,
    MissingDimensions = 3,
};
inline constexpr std::array<ImageIssueFilter, 4> kAllImageIssueFilters = {
    ImageIssueFilter::All, ImageIssueFilter::NonWebpOnly, ImageIssueFilter::MissingAltOnly,
    ImageIssueFilter::MissingDimensions};
inline std::string_view label(ImageIssueFilter f) {
    static constexpr std::array<std::string_view, 4> kLabels = {
        "All Issues", "Non-WebP Only", "Missing Alt Only", "Missing Width/Height (CLS)"};
    return kLabels[static_cast<std::size_t>(f) % kLabels.size()];
}

// Which view the Sitemap tab shows. Its pills show a count.
enum class SitemapView : std::uint8_t { Generated = 0, LiveAudit = 1 };
// "Generated sitemap.xml (40)", "Live robots.txt & sitemap.xml Audit (2 issues)".
std::string pill_label(SitemapView v, std::uint64_t count);

// ---------------------------------------------------------------------------
// Defaults

inline constexpr std::string_view kReadyStatus =
    "Ready. Enter a website URL above and click Scan Website.";
inline constexpr std::string_view kDefaultExcludeText = "?replytocom=, /wp-json/, ?s=";
inline constexpr std::string_view kDefaultUrlInput = "https://";
inline constexpr std::uint64_t kDefaultMaxPages = 100;
// max_pages value that means "no limit".
inline constexpr std::uint64_t kUnlimitedPages = UINT64_MAX;

// What the window shell lends the frame: repaint requests from any thread and
// the maximise command. Tests leave the callables empty.
struct GuiContext {
    crawler::RepaintHandle repaint;
    std::function<bool()> is_maximized;
    std::function<void()> maximize;
};

// How a scan starts its crawl thread: crawler::start_crawl_thread, unless a
// test put its own in CrawlmereApp::crawl_starter.
using CrawlStarter = std::function<void(crawler::CrawlJob job)>;

// ---------------------------------------------------------------------------

struct CrawlmereApp {
    // Settings of the next scan.
    std::string url_input = std::string(kDefaultUrlInput);
    std::uint64_t max_pages = kDefaultMaxPages;
    bool check_external_links = false;
    std::uint64_t delay_ms = 0;
    crawler::UserAgentPreset user_agent = crawler::UserAgentPreset::ChromeDesktop;
    std::string exclude_text = std::string(kDefaultExcludeText);
    std::vector<std::string> recent_urls;  // newest first, at most ten

    // Scan lifecycle and progress.
    bool is_scanning = false;
    std::optional<crawler::EventReceiver> crawl_events;
    crawler::StopFlag stop_flag = crawler::make_stop_flag();
    std::string scan_url;
    std::optional<std::chrono::steady_clock::time_point> scan_started_at;
    double scan_seconds = 0.0;
    std::uint64_t pages_done = 0;
    std::uint64_t pending = 0;
    std::uint64_t ok_count = 0;
    std::string current_url;
    std::uint64_t total_bytes = 0;
    std::string status_message = std::string(kReadyStatus);
    // The last scan ended with an error rather than its final count (the
    // headless tool's exit status; the window shows only status_message).
    bool scan_failed = false;
    // Empty: crawler::start_crawl_thread.
    CrawlStarter crawl_starter;

    // Results of the current scan.
    std::vector<crawler::CrawledPage> pages;
    std::vector<audit::MetaAuditRow> meta_rows;
    std::vector<audit::OnPageAuditRow> onpage_rows;
    std::vector<audit::SpeedUrlAuditRow> speed_rows;
    std::vector<images::ImageAuditIssue> image_issues;
    std::vector<crawler::BrokenLink> broken_links;
    std::vector<crawler::RedirectLink> redirects;
    std::vector<wordpress::WpCheckItem> wp_checks;
    std::optional<crawler::WordPressSiteSignals> wp_signals;
    std::optional<crawler::RobotsAudit> robots_audit;
    std::vector<std::string> live_sitemap_urls;
    std::vector<sitemap::SitemapCrossCheckItem> sitemap_findings;
    // Moved by every change to the lists above (each event of the intake,
    // scan start); the tabs' kept rows and counters hold for one value. Code
    // that changes the lists anywhere else must move it too.
    std::uint64_t results_version = 0;
    // Brought up to date by refresh_sitemap_xml; the frame update does that
    // before the Sitemap tab is drawn and the Finished step writes it whole.
    // Empty until the first page of a scan (or its end) arrives.
    std::string sitemap_xml;
    // Changes whenever sitemap_xml is given new text: the Sitemap tab's text
    // view indexes the lines of a text again only then.
    std::uint64_t sitemap_xml_revision = 0;

    // Per-frame forms of duplicate detection and sitemap generation, fed by
    // the intake with the rows and pages each frame added.
    audit::DuplicateIndex duplicate_index;
    sitemap::SitemapBuilder sitemap_builder;
    bool sitemap_xml_stale = false;

    // Characters of the texts shown so far, for the fonts' glyphs on demand.
    GlyphCollector glyphs;

    // The save dialog of the exports; empty means the native file chooser.
    SaveDialogFn save_dialog;

    // Saved audits.
    std::vector<AuditSnapshot> snapshots;  // newest first
    std::uint64_t compare_index = 0;

    // View state.
    Tab active_tab = Tab::Overview;
    std::optional<UtilityPage> utility_page;
    bool show_settings = false;
    bool show_compare = false;
    std::uint8_t startup_frames = 0;
    std::optional<std::string> preview_url;

    // Filters and searches of the result tabs.
    MetaFilter meta_filter = MetaFilter::IssuesOnly;
    std::string meta_search;
    bool onpage_issues_only = true;
    std::string onpage_search;
    bool speed_issues_only = true;
    std::string speed_search;
    BrokenLinkFilter broken_filter = BrokenLinkFilter::AllErrors;
    std::string broken_search;
    RedirectFilter redirect_filter = RedirectFilter::All;
    std::string redirect_search;
    ImageIssueFilter image_filter = ImageIssueFilter::All;
    std::string image_format_filter = "ALL";
    std::string image_search;
    SitemapView sitemap_view = SitemapView::Generated;
    // What the result tabs computed at results_version (app/tab_cache.h).
    TabCaches tab_caches;

    // One frame: intake and drawing (frame_update.cpp).
    void update(GuiContext& ctx);

    // Scan start and stop (scan.cpp). start_scan starts a crawl whatever the
    // URL field holds; the crawl reports a bad URL as its Error event.
    void start_scan(GuiContext& ctx);
    void stop_scan();
    // Closing the window: stop_for_exit asks a running crawl to stop, and
    // crawl_thread_done tells when the current crawl's thread has ended (or
    // that there is none).
    void stop_for_exit();
    bool crawl_thread_done() const;

    // Event intake (intake.cpp): everything the crawl sent since the last
    // frame, then the per-frame duplicate and sitemap work; a crawl that
    // ended without its final event ends the scan with an error.
    void drain_crawl_events();
    // One event's effect on the state. Every crawled text enters the state
    // through here.
    void apply_crawl_event(crawler::CrawlEvent&& ev);
    // sitemap_xml from the pages received so far.
    void refresh_sitemap_xml();
    // The time the status bar shows: running time of the scan, else the
    // length of the last one.
    double scan_time(std::chrono::steady_clock::time_point now) const;

    // The panels of the frame (sidebar.cpp, central_panel.cpp,
    // top_action_bar.cpp).
    void render_sidebar();
    void render_central_panel(GuiContext& ctx);
    void render_top_action_bar(GuiContext& ctx);

    // Result views, each drawing into the central panel below the top bar
    // (src/views). The Sitemap tab takes the context for its clipboard copy.
    void render_meta_tab();
    void render_onpage_tab();
    void render_speed_urls_tab();
    void render_broken_links_tab();
    void render_redirects_tab();
    void render_images_tab();
    void render_wordpress_tab();
    void render_sitemap_tab(GuiContext& ctx);
    void render_live_sitemap_crosscheck();

    // The overview dashboard and the bodies of the three windows; the frame
    // update draws each window's frame (title, anchoring, Escape) around them.
    void render_overview_tab();
    void render_utility_modal(GuiContext& ctx);
    void render_crawl_settings_modal();
    void render_compare_modal(std::uint8_t current_health_score, std::uint64_t current_meta_issues);
    void save_current_snapshot();

    // Export actions: each asks for a path in the save dialog, writes the file
    // and reports the outcome in status_message.
    void save_csv_with_dialog(std::string_view default_name, const std::vector<std::string>& headers,
                              const std::vector<std::vector<std::string>>& rows);
    void save_pdf_with_dialog(std::string_view default_name, std::string_view title,
                              const std::vector<std::string>& summary_lines,
                              const std::vector<export_::ReportSection>& sections);
    void export_all_excel();
    void export_executive_pdf();
};

// The state after start-up, from the recent URLs and snapshots read from disk
// (or given by a test): URL field = newest recent URL, else "https://".
CrawlmereApp make_app_state(std::vector<std::string> recent_urls,
                            std::vector<AuditSnapshot> snapshots);

// Creation step: reads the recent URLs and the snapshots, then builds the state.
CrawlmereApp create_app();

// First three frames: counts the frame and tells whether to ask the window to
// maximise (it does not report itself maximised). Later frames ask nothing.
bool startup_maximize_step(std::uint8_t& startup_frames, bool reports_maximized);

}  // namespace app
