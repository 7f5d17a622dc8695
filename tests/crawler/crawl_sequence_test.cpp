// Whole crawls through the crawl thread: the exact event sequence with its
// counters and repaints, the page limit, and the ways a crawl fails.

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/crawl_runner.h"
#include "support/test_server.h"

namespace crawler {
namespace {

using testsupport::CrawlLog;
using testsupport::CrawlRequest;
using testsupport::link_page;
using testsupport::Reply;
using testsupport::TestServer;
using Strings = std::vector<std::string>;

// Each test gets a fresh TestServer. at() builds full URLs on it, so expected event lines use the
// same strings the crawl reports.
class CrawlSequenceTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so proxy settings in the environment are cleared
    // before any crawl starts.
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }
    std::string at(const std::string& path) const { return server.url(path); }
    TestServer server;
};

// One fetch in flight at a time: the start page links a redirect, whose
// target links a missing page; the start page also links another site.
TEST_F(CrawlSequenceTest, SmallSiteGivesTheExactSequence) {
    // Same port under the host name ext.localhost, with no route for /gone. The expected lines
    // report it as an external 404 found on the home page.
    const std::string ext = "http://ext.localhost:" + std::to_string(server.port()) + "/gone";
    // Reply::html is reused for robots.txt with its content type switched to text/plain. Its
    // single Disallow rule is checked later through the Robots event.
    Reply robots = Reply::html("User-agent: *\nDisallow: /private\n");
    robots.content_type = "text/plain";
    server.on("/robots.txt", robots);
    server.on("/", Reply::html(link_page("Home", {"/r", ext})));
    // The 301 makes the crawl report one Redirect hop found on home, followed by a Page for /b
    // rather than for /r.
    server.on("/r", Reply::redirect(301, "/b"));
    server.on("/b", Reply::html(link_page("B", {"/missing", "/"})));

    CrawlRequest req;
    req.url = at("/");
    // Turns on the check of the other-host link. That check is the request to ext.localhost/gone
    // and the last BrokenLink line.
    req.external = true;
    req.config.user_agent = UserAgentPreset::GooglebotDesktop;
    const CrawlLog log = testsupport::run_crawl(req);

    const std::string home = at("/"), r = at("/r"), b = at("/b"), missing = at("/missing");
    // Each fetch gives a Progress naming its URL with the counters before it, a Repaint, the
    // outcome, then a Progress with "-" and the new counters. After home, pending=1 holds only /r.
    // The redirect and its target /b make one done and count as both ok and a redirect (done=2
    // ok=2 redirects=1). /b queues /missing, since / was already seen, and its 404 gives errors=1
    // and done=3. The external check runs after the pages and before WordPressInfo.
    EXPECT_EQ(log.lines(), (Strings{
                               "Robots found=1",
                               "LiveSitemapUrls 0",
                               "Repaint",
                               "Progress " + home + " done=0 pending=0 ok=0 redirects=0 errors=0",
                               "Repaint",
                               "Page " + home,
                               "Progress - done=1 pending=1 ok=1 redirects=0 errors=0",
                               "Repaint",
                               "Progress " + r + " done=1 pending=0 ok=1 redirects=0 errors=0",
                               "Repaint",
                               "Redirect " + r + " -> " + b + " [301] hops=1 on " + home,
                               "Page " + b,
                               "Progress - done=2 pending=1 ok=2 redirects=1 errors=0",
                               "Repaint",
                               "Progress " + missing + " done=2 pending=0 ok=2 redirects=1 errors=0",
                               "Repaint",
                               "BrokenLink " + missing + " [HTTP 404] on " + b,
                               "Progress - done=3 pending=0 ok=2 redirects=1 errors=1",
                               "Repaint",
                               "BrokenLink " + ext + " [Ext HTTP 404] on " + home,
                               "WordPressInfo wp=0",
                               "InlinkCounts 3",
                               "Finished done=3",
                               "Repaint",
                           }));

    const auto robots_event = log.only<event::Robots>().robots;
    EXPECT_EQ(robots_event.disallow_rules, Strings{"/private"});

    // Only two pages: /r yields a Redirect and /missing a BrokenLink. Home's internal_links is 1
    // because the other-host link is left out. B has 2 (/missing and /).
    const auto pages = log.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].title, "Home");
    EXPECT_EQ(pages[0].internal_links, 1u);
    EXPECT_EQ(pages[0].inlinks, 0u);
    EXPECT_EQ(pages[0].depth, 0u);
    EXPECT_EQ(pages[0].status, 200);
    EXPECT_GT(pages[0].size, 0u);
    EXPECT_EQ(pages[1].internal_links, 2u);
    EXPECT_EQ(pages[1].depth, 1u);
    // Each internal target is linked once: /r from home, /missing and / from /b. Home's Page event
    // showed 0 inlinks because /b was fetched after it, so the full totals appear only here.
    EXPECT_EQ(log.only<event::InlinkCounts>().counts,
              (std::unordered_map<std::string, std::uint64_t>{{r, 1}, {missing, 1}, {home, 1}}));

    // Every request of the crawl carries the chosen preset's string: robots,
    // sitemaps (discovery and the seeding when the queue ran dry), pages and
    // the external check.
    Strings targets;
    // Host plus target lets requests to both host names sort into one list. The header check
    // covers every request.
    for (const auto& rec : server.requests()) {
        targets.push_back(rec.host + rec.target);
        EXPECT_EQ(rec.header("User-Agent"), user_agent_string(UserAgentPreset::GooglebotDesktop)) << rec.target;
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (Strings{"127.0.0.1/", "127.0.0.1/b", "127.0.0.1/missing", "127.0.0.1/r",
                                "127.0.0.1/robots.txt", "127.0.0.1/sitemap.xml", "127.0.0.1/sitemap.xml",
                                "127.0.0.1/sitemap_index.xml", "127.0.0.1/sitemap_index.xml", "ext.localhost/gone"}));
}

// With max_pages 1 the crawl stops after the start page. pending=2 still counts /a and /b, which
// were queued but never fetched, and InlinkCounts lists both.
TEST_F(CrawlSequenceTest, PageLimitOne) {
    server.on("/", Reply::html(link_page("Home", {"/a", "/b"})));
    CrawlRequest req;
    req.url = at("/");
    req.max_pages = 1;
    const CrawlLog log = testsupport::run_crawl(req);
    EXPECT_EQ(log.lines(), (Strings{
                               "Robots found=0",
                               "LiveSitemapUrls 0",
                               "Repaint",
                               "Progress " + at("/") + " done=0 pending=0 ok=0 redirects=0 errors=0",
                               "Repaint",
                               "Page " + at("/"),
                               "Progress - done=1 pending=2 ok=1 redirects=0 errors=0",
                               "Repaint",
                               "WordPressInfo wp=0",
                               "InlinkCounts 2",
                               "Finished done=1",
                               "Repaint",
                           }));
    // No seeding once the limit is reached: the sitemaps were read once, by
    // the live walker.
    EXPECT_EQ(server.count("/sitemap.xml"), 1u);
    // Neither queued link is ever requested.
    EXPECT_EQ(server.count("/a") + server.count("/b"), 0u);
}

// Ten links but a limit of 4: the start page plus the first three links are fetched.
TEST_F(CrawlSequenceTest, PageLimitBoundsTheFetchesStarted) {
    Strings links;
    for (int i = 0; i < 10; ++i) {
        links.push_back("/p" + std::to_string(i));
        server.on("/p" + std::to_string(i), Reply::html(link_page("P", {})));
    }
    server.on("/", Reply::html(link_page("Home", links)));
    CrawlRequest req;
    req.url = at("/");
    req.max_pages = 4;
    const CrawlLog log = testsupport::run_crawl(req);

    EXPECT_EQ(log.only<event::Finished>().pages_done, 4u);
    EXPECT_EQ(log.pages().size(), 4u);
    std::size_t page_requests = 0;
    // rfind at position 0 is a prefix test. It counts / and /pN, but not robots.txt or sitemap
    // requests.
    for (const auto& rec : server.requests()) page_requests += rec.target.rfind("/p", 0) == 0 || rec.target == "/";
    EXPECT_EQ(page_requests, 4u);
    // Breadth-first: the first three links in document order.
    EXPECT_EQ(log.page_urls(), (Strings{at("/"), at("/p0"), at("/p1"), at("/p2")}));
}

// Each case must end before any fetch, leaving only two log entries: the Error and an empty entry
// that stands for a repaint.
TEST_F(CrawlSequenceTest, UnusableStartUrlSendsErrorAlone) {
    struct Case {
        std::string url;
        std::string message;
    };
    const Case cases[] = {
        {"", "Please enter a website URL."},
        {"   ", "Please enter a website URL."},
        {"http://exa mple.com/", "Invalid URL: "},
        {"https://:80/", "Invalid URL: "},
    };
    for (const Case& c : cases) {
        CrawlRequest req;
        req.url = c.url;
        const CrawlLog log = testsupport::run_crawl(req);
        // Exactly two entries: any robots or progress event before the Error fails here.
        ASSERT_EQ(log.entries.size(), 2u) << c.url;
        const auto error = log.only<event::Error>();
        EXPECT_EQ(error.message.substr(0, c.message.size()), c.message) << c.url;
        // A message ending in a space, such as "Invalid URL: ", must be followed by some detail,
        // so it has to be longer than the prefix.
        if (c.message.back() == ' ') {
            EXPECT_GT(error.message.size(), c.message.size()) << c.url;
        }
        EXPECT_FALSE(log.entries[1].has_value()) << "a repaint follows the error";
    }
    // Checked after all four cases: none of them reached the server.
    EXPECT_EQ(server.request_count(), 0u);
}

// A fault anywhere inside the crawl (here the GUI's repaint handle throws)
// ends it with Error and a repaint, never with a crawl that hangs silently.
TEST_F(CrawlSequenceTest, FaultInsideTheCrawlEndsWithError) {
    server.on("/", Reply::html(link_page("Home", {"/a"})));
    CrawlRequest req;
    req.url = at("/");
    int calls = 0;
    // Only the first call throws. The expected lines place it right after LiveSitemapUrls, before
    // any page fetch, so / is never requested. Later calls do nothing, which lets the final
    // repaint after the Error go through.
    req.repaint_extra = [&calls] {
        if (++calls == 1) throw std::runtime_error("window gone");
    };
    const CrawlLog log = testsupport::run_crawl(req);
    EXPECT_EQ(log.lines(), (Strings{"Robots found=0", "LiveSitemapUrls 0", "Repaint",
                                    "Error Crawl failed: window gone", "Repaint"}));
    EXPECT_EQ(server.count("/"), 0u);
}

}  // namespace
}  // namespace crawler
