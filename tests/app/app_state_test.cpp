/*
 * Checks how create_app builds the app state. With an empty temporary HOME it uses the defaults
 * and creates no data folder. With saved recent URLs and snapshot files it fills the URL field,
 * the recent list and the snapshot list from them. Two stand-alone tests cover the start-up
 * maximise counter and filter pill labels.
 */
#include "app/app_state.h"

#include "data_env.h"

namespace {

using app_test::DataEnv;

// Deriving from DataEnv gives each test a fresh HOME, so create_app sees no files from other tests
// or from the user.
class AppState : public DataEnv {};

TEST_F(AppState, FirstRunStartsFromTheDefaults) {
    const app::CrawlmereApp a = app::create_app();
    EXPECT_EQ(a.url_input, "https://");
    EXPECT_TRUE(a.recent_urls.empty());
    EXPECT_TRUE(a.snapshots.empty());
    EXPECT_EQ(a.status_message, "Ready. Enter a website URL above and click Scan Website.");
    EXPECT_EQ(a.exclude_text, "?replytocom=, /wp-json/, ?s=");
    EXPECT_EQ(a.max_pages, 100u);
    EXPECT_EQ(a.delay_ms, 0u);
    EXPECT_EQ(a.user_agent, crawler::UserAgentPreset::ChromeDesktop);
    EXPECT_FALSE(a.check_external_links);
    EXPECT_EQ(a.active_tab, app::Tab::Overview);
    EXPECT_FALSE(a.is_scanning);
    EXPECT_FALSE(a.crawl_events.has_value());
    ASSERT_TRUE(a.stop_flag);
    EXPECT_FALSE(a.stop_flag->load());
    EXPECT_EQ(a.meta_filter, app::MetaFilter::IssuesOnly);
    EXPECT_TRUE(a.onpage_issues_only);
    EXPECT_TRUE(a.speed_issues_only);
    EXPECT_EQ(a.image_format_filter, "ALL");
    EXPECT_EQ(a.sitemap_view, app::SitemapView::Generated);
    EXPECT_FALSE(a.utility_page.has_value());
    EXPECT_FALSE(a.preview_url.has_value());
    EXPECT_FALSE(std::filesystem::exists(data_dir()));  // nothing is created at start-up
}

TEST_F(AppState, StartsFromTheSavedFiles) {
    // The file has a blank first line, padding and a CRLF. The field expects the first entry
    // trimmed and the list holds two entries, so blank lines are dropped.
    write(data_dir() / "recent_urls.txt", "\n   https://newest.example  \r\nhttps://older.example");
    write(data_dir() / "snapshots" / "snap_1700000000.orvane", "url=https://a.example\n");
    write(data_dir() / "snapshots" / "snap_1700000500.orvane", "url=https://b.example\n");
    const app::CrawlmereApp a = app::create_app();
    EXPECT_EQ(a.url_input, "https://newest.example");
    EXPECT_EQ(a.recent_urls.size(), 2u);
    ASSERT_EQ(a.snapshots.size(), 2u);
    // The files are written oldest first, yet index 0 holds the later timestamp, so the list is
    // sorted newest first and compare_index starts on it.
    EXPECT_EQ(a.snapshots[0].id, "snap_1700000500");
    EXPECT_EQ(a.compare_index, 0u);
}

TEST(StartupMaximize, AsksOnlyInTheFirstThreeFramesWhileNotMaximised) {
    // frames rises on every call until it reaches 3, maximised or not. A call returns true only
    // while frames was below 3 and the window is not maximised, and the counter stops at 3.
    std::uint8_t frames = 0;
    EXPECT_TRUE(app::startup_maximize_step(frames, false));
    EXPECT_FALSE(app::startup_maximize_step(frames, true));
    EXPECT_TRUE(app::startup_maximize_step(frames, false));
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(app::startup_maximize_step(frames, false));
    EXPECT_EQ(frames, 3);
}

TEST(FilterLabels, PillsWithCounts) {
    // The count is appended in parentheses; the live audit view words its count as issues.
    EXPECT_EQ(app::pill_label(app::RedirectFilter::All, 12), "All Redirects (12)");
    EXPECT_EQ(app::pill_label(app::RedirectFilter::Chains, 3), "Chains 2+ Hops (3)");
    EXPECT_EQ(app::pill_label(app::SitemapView::LiveAudit, 2),
              "Live robots.txt & sitemap.xml Audit (2 issues)");
}

}  // namespace
