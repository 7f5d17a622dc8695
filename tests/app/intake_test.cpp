// Scripted crawls through the event intake: the state and the status line
// after each frame, the per-frame duplicate and sitemap work against the full
// passes, and the ways a scan ends (Finished, Error, a crawl thread that
// vanished, a newer scan).

#include <random>

#include "app/scan.h"
#include "audit/site_audits.h"
#include "audit/sitemap/sitemap.h"
#include "scan_fixture.h"

namespace {

namespace ev = crawler::event;
using app_test::ScanFixture;

// Uses ScanFixture as it is: start() begins a scan, send() queues crawl events and frame() lets
// the app take them in.
class Intake : public ScanFixture {};

// Progress fields, read from the expected line: URL, pages done, queue, OK, redirects, broken. For
// example, {"",1,7,1,2,3} gives 1/100, Queue: 7, OK: 1, Redirects: 2, Broken: 3.
TEST_F(Intake, ProgressUpdatesTheCountersAndTheCrawlingLine) {
    start();
    EXPECT_EQ(app.status_message, "Starting parallel crawl on https://example.com/ ...");
    send(ev::Progress{"https://example.com/", 0, 1, 0, 0, 0});
    frame();
    EXPECT_EQ(app.current_url, "https://example.com/");
    EXPECT_EQ(app.status_message,
              "Crawling (8x parallel)... 0/100 | Queue: 1 | OK: 0 | Redirects: 0 | Broken: 0");

    // The progress that closes a fetch has no URL: the last one stays.
    send(ev::Progress{"", 1, 7, 1, 2, 3});
    frame();
    EXPECT_EQ(app.current_url, "https://example.com/");
    EXPECT_EQ(app.pages_done, 1u);
    EXPECT_EQ(app.pending, 7u);
    EXPECT_EQ(app.ok_count, 1u);
    EXPECT_EQ(app.status_message,
              "Crawling (8x parallel)... 1/100 | Queue: 7 | OK: 1 | Redirects: 2 | Broken: 3");

    // With kUnlimitedPages the limit shows as "All". Calling start() again begins a fresh scan
    // with the new limit.
    app.max_pages = app::kUnlimitedPages;
    start();
    send(ev::Progress{"https://example.com/", 0, 1, 0, 0, 0});
    frame();
    EXPECT_EQ(app.status_message,
              "Crawling (8x parallel)... 0/All | Queue: 1 | OK: 0 | Redirects: 0 | Broken: 0");
}

TEST_F(Intake, StopWaitsForTheCrawlsFinalEvent) {
    start();
    // Stopping only raises the crawl's stop flag; the scan stays active and the status line keeps
    // updating until the crawl sends Finished.
    app.stop_scan();
    EXPECT_TRUE(launch->stop->load());  // the crawl's own flag
    EXPECT_EQ(app.status_message, "Stopping scan...");
    EXPECT_TRUE(app.is_scanning);

    send(closing_progress(1, 4, 1));
    frame();
    EXPECT_EQ(app.status_message,
              "Crawling (8x parallel)... 1/100 | Queue: 4 | OK: 1 | Redirects: 0 | Broken: 0");
    EXPECT_TRUE(app.is_scanning);

    // The second field of Finished set to true marks a stopped scan and picks the "Scan stopped"
    // text.
    send(ev::Finished{1, true});
    frame();
    EXPECT_FALSE(app.is_scanning);
    EXPECT_EQ(app.status_message, "Scan stopped. Crawled 1 pages (0 broken, 0 redirects, 0 image issues).");
    // A progress after the end changes the counts but not the status line.
    send(closing_progress(2, 0, 2));
    frame();
    EXPECT_EQ(app.pages_done, 2u);
    EXPECT_EQ(app.status_message, "Scan stopped. Crawled 1 pages (0 broken, 0 redirects, 0 image issues).");
}

TEST_F(Intake, FinishedTexts) {
    const crawler::BrokenLink broken{"https://example.com/%s%n{}", "HTTP 404", "https://example.com/"};
    struct Case {
        const char* name;
        std::vector<crawler::CrawlEvent> events;
        const char* want;
    };
    // Each case runs a fresh scan. The first: stopped beats the one-page wording. The second: a
    // single page that failed names its URL and status verbatim. The third: the two pages with the
    // same title are counted as 2 meta issues only after the end-of-scan pass.
    const Case cases[] = {
        {"stopped wins over the one-page rule",
         {ev::BrokenLink{broken}, closing_progress(1, 0, 0), ev::Finished{1, true}},
         "Scan stopped. Crawled 1 pages (1 broken, 0 redirects, 0 image issues)."},
        {"one failed fetch; the URL is shown as it is",
         {ev::BrokenLink{broken}, closing_progress(1, 0, 0), ev::Finished{1, false}},
         "Stopped after 1 page: https://example.com/%s%n{} returned HTTP 404. Check '404 & Broken Links' tab."},
        {"complete, with the duplicates found at the end",
         {ev::Page{page("https://example.com/", "Same title for both pages, long enough")},
          ev::Page{page("https://example.com/b", "Same title for both pages, long enough")},
          ev::Redirect{{"https://example.com/old", "https://example.com/b", "https://example.com/", "301", 1,
                        false}},
          closing_progress(3, 0, 2), ev::Finished{3, false}},
         "Scan complete: 3 pages | 2 OK | 0 broken | 1 redirects | 2 meta issues | 0 image issues."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        for (const auto& e : c.events) send(e);
        frame();
        EXPECT_EQ(app.status_message, c.want);
        EXPECT_FALSE(app.is_scanning);
        EXPECT_FALSE(app.scan_failed);
    }
}

// Page a's canonical, /moved, is a redirect known only from a later event. Both pages carry the
// same content hash, and the live sitemap lists only a URL that returns 404.
TEST_F(Intake, FinishedRunsTheSiteWidePasses) {
    start();
    auto a = page("https://example.com/");
    a.canonical = "https://example.com/moved";
    a.content_hash = 42;
    auto b = page("https://example.com/b");
    b.content_hash = 42;
    send(ev::LiveSitemapUrls{{"https://example.com/gone"}});
    send(ev::Page{a});
    send(ev::Page{b});
    send(ev::Redirect{{"https://example.com/moved", "https://example.com/b", "https://example.com/", "301", 1, false}});
    send(ev::BrokenLink{{"https://example.com/gone", "HTTP 404", "https://example.com/"}});
    send(ev::Progress{"https://example.com/x", 4, 0, 2, 1, 1});
    frame();
    // Before Finished, the per-frame check only sees that the canonical differs from the page URL.
    EXPECT_EQ(app.onpage_rows[0].canonical_status, audit::CanonicalStatus::Mismatched);
    EXPECT_TRUE(app.sitemap_findings.empty());

    send(ev::Finished{4, false});
    frame();
    // The full pass at Finished knows /moved redirects, so the status becomes PointsToRedirect,
    // and the equal hashes mark duplicate content.
    EXPECT_EQ(app.onpage_rows[0].canonical_status, audit::CanonicalStatus::PointsToRedirect);
    EXPECT_TRUE(app.onpage_rows[1].dup_content);
    EXPECT_EQ(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages));
    EXPECT_EQ(app.sitemap_findings.size(), 3u);  // broken in the sitemap; both pages missing from it
    EXPECT_TRUE(app.current_url.empty());
    EXPECT_FALSE(app.scan_started_at.has_value());
    EXPECT_GE(app.scan_seconds, 0.0);
    // The test expects 2048 bytes for each of the two pages sent.
    EXPECT_EQ(app.total_bytes, 2u * 2048u);
}

TEST_F(Intake, ErrorEndsTheScanWithoutTheSiteWidePasses) {
    start();
    auto a = page("https://example.com/");
    a.content_hash = 7;
    auto b = page("https://example.com/b");
    b.content_hash = 7;
    send(ev::Page{a});
    send(ev::Page{b});
    send(ev::Progress{"https://example.com/c", 2, 1, 2, 0, 0});
    // Error text is shown after "Error: " exactly as received, with no formatting applied to it.
    send(ev::Error{"Failed to start async runtime: %s%n"});
    frame();
    EXPECT_FALSE(app.is_scanning);
    EXPECT_TRUE(app.scan_failed);
    EXPECT_EQ(app.status_message, "Error: Failed to start async runtime: %s%n");
    EXPECT_TRUE(app.current_url.empty());
    EXPECT_FALSE(app.scan_started_at.has_value());
    EXPECT_EQ(app.pages.size(), 2u);          // what arrived stays
    // Rows 0 and 1 share hash 7, but Error skips the end-of-scan passes, so no duplicate content
    // is flagged.
    EXPECT_FALSE(app.onpage_rows[1].dup_content);  // no site-wide pass ran
}

TEST_F(Intake, InlinkCountsChangeOnlyTheRowsTheyName) {
    start("https://example.com");
    auto home = page("https://example.com/");
    home.inlinks = 9;
    auto a = page("https://example.com/a");
    a.inlinks = 5;
    auto b = page("https://example.com/b");
    b.inlinks = 3;
    for (const auto& p : {home, a, b}) send(ev::Page{p});
    frame();
    // Counts for the home page and /a drop to 0; /x names no row and is ignored, and /b is not
    // listed at all.
    send(ev::InlinkCounts{{{"https://example.com/", 0}, {"https://example.com/a", 0}, {"https://example.com/x", 4}}});
    frame();
    EXPECT_EQ(app.onpage_rows[0].inlinks, 0u);
    // Zero inlinks make /a an orphan, but never the start page.
    EXPECT_FALSE(app.speed_rows[0].orphan);  // the start page is never an orphan
    EXPECT_EQ(app.onpage_rows[1].inlinks, 0u);
    EXPECT_TRUE(app.speed_rows[1].orphan);
    // Not in the map: unchanged.
    EXPECT_EQ(app.onpage_rows[2].inlinks, 3u);
    EXPECT_EQ(app.speed_rows[2].inlinks, 3u);
    EXPECT_FALSE(app.speed_rows[2].orphan);
}

TEST_F(Intake, RobotsSitemapsAndWordPressReplaceTheirFields) {
    start();
    crawler::RobotsAudit robots;
    robots.found = true;
    send(ev::Robots{robots});
    send(ev::LiveSitemapUrls{{"https://example.com/1"}});
    // A second list of live sitemap URLs replaces the first one and is not added to it.
    send(ev::LiveSitemapUrls{{"https://example.com/2", "https://example.com/3"}});
    crawler::WordPressSiteSignals wp;
    wp.is_wordpress = true;
    wp.wp_version = "6.4.2";
    send(ev::WordPressInfo{wp});
    frame();
    ASSERT_TRUE(app.robots_audit);
    EXPECT_TRUE(app.robots_audit->found);
    EXPECT_EQ(app.live_sitemap_urls, (std::vector<std::string>{"https://example.com/2", "https://example.com/3"}));
    ASSERT_TRUE(app.wp_signals);
    EXPECT_EQ(app.wp_signals->wp_version, "6.4.2");
    EXPECT_GE(app.wp_checks.size(), 5u);
}

// Duplicate detection and the sitemap follow once per frame that added
// pages; a frame whose last page is followed by Finished leaves both to it.
TEST_F(Intake, PerFrameWorkRunsOnceAfterTheFramesPages) {
    // The sitemap text is empty right after start and is only filled once pages arrive.
    start();
    EXPECT_TRUE(app.sitemap_xml.empty());
    send(ev::Page{page("https://example.com/", "Twin title of a reasonable length")});
    send(ev::Page{page("https://example.com/b", "Twin title of a reasonable length")});
    send(ev::Page{page("https://example.com/c")});
    frame();
    // The per-frame duplicate index holds one entry for each page seen so far.
    EXPECT_EQ(app.duplicate_index.size(), 3u);
    EXPECT_TRUE(app.meta_rows[0].dup_title);
    EXPECT_TRUE(app.meta_rows[1].dup_title);
    EXPECT_FALSE(app.meta_rows[2].dup_title);
    EXPECT_EQ(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages));

    send(ev::Page{page("https://example.com/d", "Twin title of a reasonable length")});
    frame();
    EXPECT_TRUE(app.meta_rows[3].dup_title);
    // The text is written when read: a frame with pages leaves it stale.
    EXPECT_NE(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages));
    // A frame that adds pages leaves the sitemap text stale; refresh_sitemap_xml brings it up to
    // date.
    app.refresh_sitemap_xml();
    EXPECT_EQ(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages));

    send(ev::Page{page("https://example.com/e", "Twin title of a reasonable length")});
    send(ev::Finished{5, false});
    frame();
    EXPECT_TRUE(app.meta_rows[4].dup_title);  // Finished's full pass did it
    // Finished empties the per-frame forms; a per-frame pass after it would
    // have filled them again.
    EXPECT_EQ(app.duplicate_index.size(), 0u);
    EXPECT_EQ(app.sitemap_builder.size(), 0u);
    EXPECT_EQ(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages));
}

// A fixed seed makes the run repeat exactly. Only 80 URLs, 12 titles and 9 descriptions are drawn
// from, so repeated URLs and duplicate titles are common. About a third of descriptions are empty,
// and about one page in ten is a 404 or noindex. Each frame the per-frame flags are checked
// against recompute_duplicates run on a copy, and the refreshed sitemap against a full
// regeneration.
TEST_F(Intake, PerFrameResultsEqualTheFullPassesAtEveryFrame) {
    std::mt19937 rng(7);
    start();
    std::size_t sent = 0;
    for (int f = 0; f < 60; ++f) {
        const int n = static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i, ++sent) {
            auto p = page("https://example.com/p" + std::to_string(rng() % 80),
                          "Title " + std::to_string(rng() % 12) + " of this test page",
                          rng() % 3 ? "Description " + std::to_string(rng() % 9) : "");
            p.status = rng() % 10 ? 200 : 404;
            p.noindex = rng() % 10 == 0;
            send(ev::Page{p});
        }
        frame();
        auto full = app.meta_rows;
        audit::recompute_duplicates(full);
        for (std::size_t i = 0; i < full.size(); ++i) {
            ASSERT_EQ(app.meta_rows[i].dup_title, full[i].dup_title) << "frame " << f << " row " << i;
            ASSERT_EQ(app.meta_rows[i].dup_desc, full[i].dup_desc) << "frame " << f << " row " << i;
        }
        app.refresh_sitemap_xml();
        // The sitemap is compared only after at least one page has been sent.
        if (sent > 0) {
            ASSERT_EQ(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages)) << "frame " << f;
        }
    }
}

TEST_F(Intake, ACrawlThreadThatVanishesEndsTheScan) {
    start();
    send(ev::Page{page("https://example.com/")});
    // The crawl's channel closes with no Finished or Error, which the app treats as a failed scan.
    crawl_thread_ends();
    frame();
    EXPECT_EQ(app.pages.size(), 1u);  // its last events still land
    EXPECT_FALSE(app.is_scanning);
    EXPECT_TRUE(app.scan_failed);
    EXPECT_EQ(app.status_message, "Error: Crawl ended unexpectedly.");
    EXPECT_FALSE(app.scan_started_at.has_value());

    // After a final event the thread's end is the normal end.
    start();
    send(ev::Finished{0, false});
    crawl_thread_ends();
    frame();
    // A second frame: the end of the thread, seen after Finished, must not turn the completed scan
    // into an error.
    frame();
    EXPECT_FALSE(app.scan_failed);
    EXPECT_EQ(app.status_message.rfind("Scan complete:", 0), 0u) << app.status_message;
}

TEST_F(Intake, AnOlderCrawlNeverReachesANewScan) {
    start("https://old.example/");
    // The old launch is moved out; the second start() must give the new scan its own stop flag and
    // event channel.
    app_test::Launch old = std::move(*launch);
    start("https://new.example/");
    EXPECT_NE(old.stop, launch->stop);
    // send returns false, showing that the new scan's intake has stopped taking events from the
    // old channel.
    EXPECT_FALSE(old.events.send(ev::Page{page("https://old.example/")}));
    EXPECT_FALSE(old.events.send(ev::Finished{1, false}));
    old.events = crawler::EventSender();  // and its thread ends
    frame();
    EXPECT_TRUE(app.pages.empty());
    EXPECT_TRUE(app.is_scanning);
    EXPECT_EQ(app.status_message, "Starting parallel crawl on https://new.example/ ...");
}

TEST_F(Intake, ScanTimeRunsUntilTheEnd) {
    // Before any scan, scan_time is 0. During a scan it counts from scan_started_at, so 1500 ms
    // later it reads 1.5.
    EXPECT_EQ(app.scan_time(std::chrono::steady_clock::now()), 0.0);
    start();
    const auto t0 = *app.scan_started_at;
    EXPECT_DOUBLE_EQ(app.scan_time(t0 + std::chrono::milliseconds(1500)), 1.5);
    send(ev::Finished{0, false});
    frame();
    const double length = app.scan_seconds;
    // After Finished the value stays fixed at scan_seconds, even five hours later.
    EXPECT_DOUBLE_EQ(app.scan_time(t0 + std::chrono::hours(5)), length);
}

}  // namespace
