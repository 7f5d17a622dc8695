// Scan start: what it resets, what it keeps, what the crawl thread is given,
// and how the URL is recorded among the recent URLs.

#include <chrono>
#include <thread>

#include "app/app_data.h"
#include "common/text.h"
#include "scan_fixture.h"

namespace {

using app_test::ScanFixture;

// ScanStart adds nothing to ScanFixture; each test drives its app through the fixture's start,
// launch, ctx, read and data_dir.
class ScanStart : public ScanFixture {};

TEST_F(ScanStart, ResetsTheScanAndKeepsSettingsAndViews) {
    // The state a finished scan and a busy user leave behind.
    app.robots_audit = crawler::RobotsAudit{};
    app.wp_signals = crawler::WordPressSiteSignals{};
    app.preview_url = "https://example.com/";
    app.live_sitemap_urls = {"x"};
    app.sitemap_findings.resize(1);
    app.wp_checks.resize(1);
    app.broken_links.resize(1);
    app.redirects.resize(1);
    app.pages.resize(1);
    app.meta_rows.resize(1);
    app.onpage_rows.resize(1);
    app.speed_rows.resize(1);
    app.image_issues.resize(1);
    app.sitemap_xml = "<urlset/>";
    // The chained assignment sets all four counters to 9, so the sum of 0 checked after start can
    // only hold if each one was reset, since they compare with an unsigned zero.
    app.pages_done = app.pending = app.ok_count = app.total_bytes = 9;
    app.scan_seconds = 12.5;
    app.current_url = "https://example.com/last";
    app.scan_failed = true;
    // Kept so the test can show that start installs a new flag rather than clearing the old one in
    // place.
    const crawler::StopFlag old_flag = app.stop_flag;

    app.max_pages = 250;
    app.check_external_links = true;
    app.delay_ms = 500;
    app.user_agent = crawler::UserAgentPreset::GooglebotMobile;
    // The padding and the empty item between the two commas show how start splits this text for
    // the crawl: " ?s= ,, /cart/ " becomes {"?s=", "/cart/"}, while the field itself keeps the raw
    // text.
    app.exclude_text = " ?s= ,, /cart/ ";
    app.active_tab = app::Tab::Images;
    app.meta_filter = app::MetaFilter::Duplicates;
    app.meta_search = "abc";
    app.broken_filter = app::BrokenLinkFilter::NotFoundOnly;
    app.sitemap_view = app::SitemapView::LiveAudit;
    app.show_settings = true;
    app.utility_page = app::UtilityPage::About;
    app.snapshots.resize(2);
    app.compare_index = 1;

    // Taken before start, so a start time at or after it shows the time was set by this call.
    const auto before = std::chrono::steady_clock::now();
    // The padded text checks trimming: scan_url gets a scheme added, while the status message
    // shows only the trimmed text.
    start("  example.com/shop  ");

    EXPECT_FALSE(app.robots_audit || app.wp_signals || app.preview_url);
    EXPECT_TRUE(app.live_sitemap_urls.empty() && app.sitemap_findings.empty() && app.wp_checks.empty());
    EXPECT_TRUE(app.broken_links.empty() && app.redirects.empty() && app.pages.empty());
    EXPECT_TRUE(app.meta_rows.empty() && app.onpage_rows.empty() && app.speed_rows.empty());
    EXPECT_TRUE(app.image_issues.empty());
    EXPECT_EQ(app.sitemap_xml, "");
    EXPECT_EQ(app.current_url, "");
    EXPECT_EQ(app.scan_url, "https://example.com/shop");
    EXPECT_EQ(app.pages_done + app.pending + app.ok_count + app.total_bytes, 0u);
    EXPECT_EQ(app.scan_seconds, 0.0);
    ASSERT_TRUE(app.scan_started_at);
    EXPECT_GE(*app.scan_started_at, before);
    EXPECT_NE(app.stop_flag, old_flag);
    EXPECT_FALSE(app.stop_flag->load());
    EXPECT_TRUE(app.crawl_events.has_value());
    EXPECT_TRUE(app.is_scanning);
    EXPECT_FALSE(app.scan_failed);
    EXPECT_EQ(app.status_message, "Starting parallel crawl on example.com/shop ...");

    // Left as they were.
    EXPECT_EQ(app.max_pages, 250u);
    EXPECT_EQ(app.exclude_text, " ?s= ,, /cart/ ");
    EXPECT_EQ(app.active_tab, app::Tab::Images);
    EXPECT_EQ(app.meta_filter, app::MetaFilter::Duplicates);
    EXPECT_EQ(app.meta_search, "abc");
    EXPECT_EQ(app.broken_filter, app::BrokenLinkFilter::NotFoundOnly);
    EXPECT_EQ(app.sitemap_view, app::SitemapView::LiveAudit);
    EXPECT_TRUE(app.show_settings);
    EXPECT_EQ(app.utility_page, app::UtilityPage::About);
    EXPECT_EQ(app.snapshots.size(), 2u);
    EXPECT_EQ(app.compare_index, 1u);

    // What the crawl thread gets: the field as typed, the settings, and its
    // own handles to the new flag and channel.
    EXPECT_EQ(launch->url, "  example.com/shop  ");
    EXPECT_EQ(launch->max_pages, 250u);
    EXPECT_TRUE(launch->external);
    EXPECT_EQ(launch->config.exclude_patterns, (std::vector<std::string>{"?s=", "/cart/"}));
    EXPECT_EQ(launch->config.delay_ms, 500u);
    EXPECT_EQ(launch->config.user_agent, crawler::UserAgentPreset::GooglebotMobile);
    // An event sent through the launch's channel is drained from app.crawl_events, which shows
    // that both ends belong to one channel.
    EXPECT_EQ(launch->stop, app.stop_flag);
    EXPECT_TRUE(launch->events.send(crawler::event::Progress{}));
    EXPECT_EQ(app.crawl_events->try_drain().size(), 1u);
    // ctx.repaint is set only after the first start, so start runs again; the new launch's repaint
    // reaches this callback exactly once.
    int repaints = 0;
    ctx.repaint = [&] { ++repaints; };
    start();
    launch->repaint();
    EXPECT_EQ(repaints, 1);
}

TEST_F(ScanStart, RecordsTheTrimmedUrlUnlessItIsEmptyOrOnlyAScheme) {
    struct Case {
        const char* typed;
        const char* status;
        bool recorded;
    };
    const Case cases[] = {
        {"", "Starting parallel crawl on  ...", false},
        {"   ", "Starting parallel crawl on  ...", false},
        {"https://", "Starting parallel crawl on https:// ...", false},
        {" http:// ", "Starting parallel crawl on http:// ...", false},
        {"HTTPS://", "Starting parallel crawl on HTTPS:// ...", true},  // compared byte for byte
        {"  https://a.example  ", "Starting parallel crawl on https://a.example ...", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared so that each case's count reflects only its own start.
        app.recent_urls.clear();
        start(c.typed);
        EXPECT_EQ(app.status_message, c.status);
        EXPECT_EQ(app.recent_urls.size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(app.recent_urls.front(), text::trim(c.typed));
        }
    }
    // Case-insensitive de-duplication, newest first, in the file too.
    app.recent_urls = {"https://b.example", "https://A.example"};
    start("https://a.EXAMPLE");
    EXPECT_EQ(app.recent_urls, (std::vector<std::string>{"https://a.EXAMPLE", "https://b.example"}));
    // The file holds one URL per line, newest first, with no newline after the last one.
    EXPECT_EQ(read(data_dir() / "recent_urls.txt"), "https://a.EXAMPLE\nhttps://b.example");
}

TEST_F(ScanStart, AMalformedUrlStillStartsTheCrawlWhichReportsIt) {
    start("http://");
    EXPECT_EQ(app.scan_url, "");
    EXPECT_TRUE(launch.has_value());

    // With the real crawl thread: its Error event ends the scan.
    app.crawl_starter = nullptr;
    app.url_input = "";
    app.start_scan(ctx);
    // One 30-second deadline bounds both waiting loops.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (app.is_scanning && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Events are drained on the test thread; the crawl's Error event is what clears
        // is_scanning.
        app.drain_crawl_events();
    }
    EXPECT_EQ(app.status_message, "Error: Please enter a website URL.");
    EXPECT_TRUE(app.scan_failed);
    // Waits for the thread to finish, so the test does not end while the thread is still running.
    while (!app.crawl_thread_done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(app.crawl_thread_done());
}

}  // namespace
