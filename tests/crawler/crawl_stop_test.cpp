// Whole crawls: stopping, a GUI that stops listening, the number of fetches
// in flight, and the WordPress facts of the end phase.

#include <gtest/gtest.h>

#include <chrono>

#include "support/crawl_runner.h"
#include "support/test_server.h"

namespace crawler {
namespace {

using namespace std::chrono_literals;
using testsupport::CrawlControl;
using testsupport::CrawlLog;
using testsupport::CrawlRequest;
using testsupport::link_page;
using testsupport::Reply;
using testsupport::TestServer;
using Strings = std::vector<std::string>;

constexpr const char* kWordPressHead =
    "<meta name=\"generator\" content=\"WordPress 6.4.2\"><link rel=\"stylesheet\" href=\"/wp-content/x.css\">";

// Fetches that finished so far, from the progress that closed the last one.
std::uint64_t fetches_done(const CrawlLog& log) {
    for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it) {
        if (!*it) continue;
        if (const auto* p = std::get_if<event::Progress>(&**it); p && p->current_url.empty()) return p->pages_done;
    }
    return 0;
}

class CrawlStopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }
    std::string at(const std::string& path) const { return server.url(path); }

    // A WordPress site with links to other sites and a page that answers only
    // after a long while.
    void wordpress_site_with_slow_page() {
        Reply slow = Reply::html(link_page("Slow", {}));
        slow.delay = 20s;
        const Strings links{"/fast", "/slow", ext.url("/e", "ext.localhost")};
        server.on("/", Reply::html(link_page("Home", links, kWordPressHead)));
        server.on("/fast", Reply::html(link_page("Fast", {"/after-fast"}, kWordPressHead)));
        server.on("/slow", slow);
    }

    TestServer server;
    TestServer ext;
};

TEST_F(CrawlStopTest, StopBeforeTheFirstFetch) {
    wordpress_site_with_slow_page();
    CrawlRequest req;
    req.url = at("/");
    req.external = true;
    req.stop_before_start = true;
    const CrawlLog log = testsupport::run_crawl(req);
    EXPECT_EQ(log.lines(), (Strings{"Robots found=0", "LiveSitemapUrls 0", "Repaint", "WordPressInfo wp=0",
                                    "InlinkCounts 0", "Finished done=0 stopped", "Repaint"}));
    // robots.txt is still read; the live sitemaps are not, once stopped.
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests().front().target, "/robots.txt");
}

// Stopped while /slow is in flight: the crawl ends at once with the fetches
// that finished, aborts the slow one, and runs no external check and no
// WordPress probe.
TEST_F(CrawlStopTest, StopInTheMiddleEndsFastWithoutChecksOrProbes) {
    wordpress_site_with_slow_page();
    CrawlRequest req;
    req.url = at("/");
    req.external = true;
    req.after_repaint = [](CrawlControl& c) {
        if (fetches_done(c.log) == 2) c.stop->store(true);
    };
    const CrawlLog log = testsupport::run_crawl(req);

    const auto finished = log.only<event::Finished>();
    EXPECT_EQ(finished.pages_done, 2u);
    EXPECT_TRUE(finished.stopped);
    EXPECT_EQ(log.page_urls(), (Strings{at("/"), at("/fast")}));
    const auto wp = log.only<event::WordPressInfo>().signals;
    EXPECT_TRUE(wp.is_wordpress);
    EXPECT_EQ(wp.wp_version, "6.4.2");
    EXPECT_FALSE(wp.sitemap_index_ok || wp.wp_sitemap_ok || wp.xmlrpc_reachable);
    EXPECT_EQ(server.count("/wp-sitemap.xml") + server.count("/xmlrpc.php") + server.count("/after-fast"), 0u);
    EXPECT_EQ(ext.request_count(), 0u);
    EXPECT_TRUE(log.broken().empty());
    // Nothing after the stop but the final events.
    const Strings lines = log.lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(Strings(lines.end() - 5, lines.end()),
              (Strings{"Repaint", "WordPressInfo wp=1", "InlinkCounts 3", "Finished done=2 stopped", "Repaint"}));
}

TEST_F(CrawlStopTest, NotStoppedRunsTheChecksAndTheProbes) {
    server.on("/", Reply::html(link_page("Home", {"/fast", ext.url("/e", "ext.localhost")}, kWordPressHead)));
    Reply fast = Reply::html(link_page("Fast", {}, "<meta name=\"generator\" content=\"WordPress 9\">"));
    fast.headers = {{"X-Cache", "HIT"}};
    server.on("/fast", fast);
    server.on("/sitemap_index.xml", Reply::html("<sitemapindex/>"));
    server.on("/wp-sitemap.xml", Reply::redirect(301, "/elsewhere.xml"));
    server.on("/xmlrpc.php", Reply::html("POST only", 405));
    CrawlRequest req;
    req.url = at("/");
    req.external = true;
    const CrawlLog log = testsupport::run_crawl(req);

    const auto wp = log.only<event::WordPressInfo>().signals;
    EXPECT_TRUE(wp.is_wordpress);
    EXPECT_EQ(wp.wp_version, "6.4.2");  // the start page finished first
    EXPECT_EQ(wp.cache_header, "x-cache: HIT");
    EXPECT_TRUE(wp.sitemap_index_ok);
    EXPECT_FALSE(wp.wp_sitemap_ok);
    EXPECT_TRUE(wp.xmlrpc_reachable);
    EXPECT_EQ(server.count("/elsewhere.xml"), 0u);
    EXPECT_EQ(ext.count("/e"), 1u);
    EXPECT_FALSE(log.only<event::Finished>().stopped);
}

TEST_F(CrawlStopTest, NoProbesOnASiteWithoutWordPress) {
    server.on("/", Reply::html(link_page("Home", {})));
    CrawlRequest req;
    req.url = at("/");
    const CrawlLog log = testsupport::run_crawl(req);
    EXPECT_FALSE(log.only<event::WordPressInfo>().signals.is_wordpress);
    EXPECT_EQ(server.count("/wp-sitemap.xml") + server.count("/xmlrpc.php"), 0u);
    // The seeding asked for /sitemap_index.xml; no third request (probe) did.
    EXPECT_EQ(server.count("/sitemap_index.xml"), 2u);
}

// Closing the receiving end (a new scan replaced the channel) stops the
// crawl as the stop flag does: no fetch after it, and the thread ends.
TEST_F(CrawlStopTest, ClosedChannelStopsTheCrawl) {
    Strings links;
    for (int i = 0; i < 5; ++i) links.push_back("/p" + std::to_string(i));
    server.on("/", Reply::html(link_page("Home", links)));
    CrawlRequest req;
    req.url = at("/");
    req.after_repaint = [](CrawlControl& c) {
        if (fetches_done(c.log) == 1) c.close_channel();
    };
    const CrawlLog log = testsupport::run_crawl(req);
    EXPECT_EQ(log.pages().size(), 1u);
    for (const auto& rec : server.requests()) EXPECT_EQ(rec.target.rfind("/p", 0), std::string::npos) << rec.target;
}

class CrawlInFlightTest : public CrawlStopTest, public ::testing::WithParamInterface<std::uint64_t> {};

// The server sees at most 8 requests at once, or 2 with a politeness delay,
// and the scheduler fills up to that limit.
TEST_P(CrawlInFlightTest, PeakAsSeenByTheServer) {
    const std::uint64_t delay_ms = GetParam();
    const int count = delay_ms == 0 ? 12 : 4;
    Strings links;
    for (int i = 0; i < count; ++i) {
        links.push_back("/p" + std::to_string(i));
        Reply page = Reply::html(link_page("P", {}));
        page.delay = 250ms;
        server.on("/p" + std::to_string(i), page);
    }
    server.on("/", Reply::html(link_page("Home", links)));
    CrawlRequest req;
    req.url = at("/");
    req.config.delay_ms = delay_ms;
    const CrawlLog log = testsupport::run_crawl(req);
    EXPECT_EQ(log.pages().size(), static_cast<std::size_t>(count) + 1);
    EXPECT_EQ(server.peak_in_flight(), delay_ms == 0 ? 8u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Delays, CrawlInFlightTest, ::testing::Values(0u, 10u));

}  // namespace
}  // namespace crawler
