// Whole crawls: which URLs a crawl fetches and reports, and with which
// records: redirects, the same-site test, exclusions, the sitemap seeding,
// robots.txt and the links to other sites.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/crawl_runner.h"
#include "support/test_server.h"

namespace crawler {
namespace {

using testsupport::CrawlLog;
using testsupport::CrawlRequest;
using testsupport::link_page;
using testsupport::Reply;
using testsupport::sitemap_doc;
using testsupport::TestServer;
using Strings = std::vector<std::string>;

// Each test gets its own TestServer, and the proxy variables are cleared once for the whole suite.
// crawl wraps run_crawl with the URL, the external-check switch and a config.
class CrawlLinksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }
    // A different host name still reaches the same local server. This lets tests vary the host
    // that the same-site check sees.
    std::string at(const std::string& path, const std::string& host = "127.0.0.1") const {
        return server.url(path, host);
    }
    CrawlLog crawl(const std::string& url, bool external = false, CrawlConfig config = {}) {
        CrawlRequest req;
        req.url = url;
        req.external = external;
        req.config = std::move(config);
        return testsupport::run_crawl(req);
    }
    TestServer server;
};

// Keys redirect records by requested URL. emplace keeps the first record if a URL appears twice.
std::map<std::string, RedirectLink> by_requested(const std::vector<RedirectLink>& list) {
    std::map<std::string, RedirectLink> m;
    for (const auto& r : list) m.emplace(r.requested, r);
    return m;
}

TEST_F(CrawlLinksTest, RedirectLoopsChainsAndLeavingTheSite) {
    // Same port but a different host name, so on_host can answer for it separately.
    const std::string other = "http://other.localhost:" + std::to_string(server.port());
    server.on("/", Reply::html(link_page("Home", {"/loop", "/c1", "/final", "/r2", "/away", "/t0"})));
    // Redirecting to the same URL plus a fragment returns to /loop, which makes a loop.
    server.on("/loop", Reply::redirect(301, "/loop#again"));
    server.on("/c1", Reply::redirect(302, "/c2"));
    server.on("/c2", Reply::redirect(301, "/final"));
    server.on("/r2", Reply::redirect(308, at("/final")));
    server.on("/final", Reply::html(link_page("Final", {"/"})));
    server.on("/away", Reply::redirect(301, other + "/landing"));
    server.on_host("other.localhost", "/landing", Reply::html(link_page("Other", {other + "/deeper", "/x"})));
    // /t0 to /t7 each point to the next one, giving a chain of eight 301s. /t8 is never
    // registered.
    for (int i = 0; i < 8; ++i) {
        server.on("/t" + std::to_string(i), Reply::redirect(301, "/t" + std::to_string(i + 1)));
    }

    const CrawlLog log = crawl(at("/"));
    const std::string home = at("/");

    // Two redirects to /final and the link to it give one Page.
    EXPECT_EQ(log.page_urls(), (Strings{home, at("/final")}));
    const auto redirects = by_requested(log.redirects());
    // Five links start with a redirect: /loop, /c1, /r2, /away and /t0.
    ASSERT_EQ(redirects.size(), 5u);
    // For the loop, the final URL equals the requested one and the last flag is set. For /c1, the
    // statuses are joined as "302 -> 301" over 2 hops.
    EXPECT_EQ(redirects.at(at("/loop")), (RedirectLink{at("/loop"), at("/loop"), home, "301", 1, true}));
    EXPECT_EQ(redirects.at(at("/c1")), (RedirectLink{at("/c1"), at("/final"), home, "302 -> 301", 2, false}));
    EXPECT_EQ(redirects.at(at("/r2")), (RedirectLink{at("/r2"), at("/final"), home, "308", 1, false}));
    // Leaving the site: the Redirect only; the other site's page is neither
    // reported nor walked.
    EXPECT_EQ(redirects.at(at("/away")), (RedirectLink{at("/away"), other + "/landing", home, "301", 1, false}));
    // The chain stops after eight hops with /t8 as its target and is also reported broken below.
    EXPECT_EQ(redirects.at(at("/t0")),
              (RedirectLink{at("/t0"), at("/t8"), home, "301 -> 301 -> 301 -> 301 -> 301 -> 301 -> 301 -> 301", 8,
                            false}));
    Strings broken;
    for (const auto& b : log.broken()) broken.push_back(b.url + " " + b.status + " " + b.found_on);
    std::sort(broken.begin(), broken.end());
    EXPECT_EQ(broken, (Strings{at("/loop") + " Redirect Loop " + home,
                               at("/t0") + " Too Many Redirects (8+) " + home}));
    // Links on the other site's landing page are never followed.
    EXPECT_EQ(server.count("/deeper") + server.count("/x"), 0u);

    const auto last = log.all<event::Progress>().back();
    // Seven fetches: /, /loop, /c1, /final, /r2, /away and /t0. The counters add to 12, so one
    // fetch can count under more than one counter.
    EXPECT_EQ(last.pages_done, 7u);
    EXPECT_EQ(last.ok_count, 5u);
    EXPECT_EQ(last.redirect_count, 5u);
    EXPECT_EQ(last.error_count, 2u);
    EXPECT_EQ(log.only<event::Finished>().pages_done, 7u);
}

// A redirect target enters the seen set: a later link to it is not fetched
// again under its own URL.
TEST_F(CrawlLinksTest, RedirectTargetIsNotFetchedAgainThroughALink) {
    server.on("/", Reply::html(link_page("Home", {"/old"})));
    server.on("/old", Reply::redirect(301, "/new"));
    server.on("/new", Reply::html(link_page("New", {"/other"})));
    server.on("/other", Reply::html(link_page("Other", {"/new"})));
    const CrawlLog log = crawl(at("/"));
    EXPECT_EQ(log.page_urls(), (Strings{at("/"), at("/new"), at("/other")}));
    // /new is fetched once even though /other links to it again.
    EXPECT_EQ(server.count("/new"), 1u);
    const auto pages = log.pages();
    const auto new_page =
        std::find_if(pages.begin(), pages.end(), [&](const CrawledPage& p) { return p.url == at("/new"); });
    ASSERT_NE(new_page, pages.end());
    EXPECT_EQ(new_page->depth, 1u);  // the depth of the URL as queued
    // The redirect from /old adds no inlink to /new; only the link on /other counts.
    EXPECT_EQ(log.only<event::InlinkCounts>().counts.at(at("/new")), 1u);
}

TEST_F(CrawlLinksTest, SameSiteIgnoresWwwAndPort) {
    TestServer second;
    const std::string site = "site.localhost";
    server.on("/", Reply::html(link_page("Home", {at("/w", "www." + site), second.url("/q", site),
                                                 at("/o", "other.localhost"), at("/W", "WWW.SITE.localhost")})));
    server.on("/w", Reply::html(link_page("W", {})));
    server.on("/W", Reply::html(link_page("W", {})));
    second.on("/q", Reply::html(link_page("Q", {})));
    const CrawlLog log = crawl(at("/", site));
    // The uppercase host is reported in lower case, while the path keeps its case.
    Strings expected{at("/", site), at("/w", "www." + site), at("/W", "www." + site), second.url("/q", site)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(log.page_urls(), expected);
    // External checks are off, so other.localhost is never requested and produces no broken link.
    for (const auto& rec : server.requests()) EXPECT_NE(rec.host, "other.localhost") << rec.target;
    EXPECT_EQ(second.count("/q"), 1u);
    const auto pages = log.pages();
    // Three of the four links are same-site.
    EXPECT_EQ(pages.front().internal_links, 3u);
    EXPECT_TRUE(log.broken().empty());
}

TEST_F(CrawlLinksTest, ExclusionsAndAssetsAreCountedButNotFetched) {
    // Six links: two excluded, /a, /a#top, an asset and the page itself.
    server.on("/", Reply::html(link_page("Home", {"/a?replytocom=5", "/wp-json/x", "/a", "/a#top", "/img.PNG", "/"})));
    server.on("/a", Reply::html(link_page("A", {})));
    // Seeding does not apply the exclusions.
    server.on("/sitemap.xml", Reply::html(sitemap_doc({at("/WP-JSON/listed")})));
    server.on("/WP-JSON/listed", Reply::html(link_page("Listed", {})));

    CrawlConfig config;
    // The surrounding spaces in " /wp-json/ " are ignored, since it still excludes /wp-json/x.
    config.exclude_patterns = {"?replytocom=", " /wp-json/ "};
    const CrawlLog log = crawl(at("/"), false, config);

    EXPECT_EQ(log.page_urls(), (Strings{at("/"), at("/WP-JSON/listed"), at("/a")}));
    EXPECT_EQ(server.count("/a?replytocom=5") + server.count("/wp-json/x") + server.count("/img.PNG"), 0u);
    const auto pages = log.pages();
    // internal_links counts all six links, excluded, asset and duplicate ones included.
    EXPECT_EQ(pages.front().internal_links, 6u);
    EXPECT_EQ(pages.front().inlinks, 1u);  // its own link counts
    // /a gets 2 because /a#top counts as /a once the fragment is dropped.
    EXPECT_EQ(log.only<event::InlinkCounts>().counts,
              (std::unordered_map<std::string, std::uint64_t>{
                  {at("/a?replytocom=5"), 1},
                  {at("/wp-json/x"), 1},
                  {at("/a"), 2},
                  {at("/img.PNG"), 1},
                  {at("/"), 1}}));
}

// Both /sitemap.xml and /sitemap_index.xml are read, and the index is followed into /nested.xml.
TEST_F(CrawlLinksTest, SeedsOnceFromTheSitemapsWhenTheQueueRunsDry) {
    server.on("/", Reply::html(link_page("Home", {})));
    server.on("/sitemap.xml", Reply::html(sitemap_doc({at("/"), at("/a")})));
    server.on("/sitemap_index.xml", Reply::html(sitemap_doc({at("/nested.xml")})));
    server.on("/nested.xml", Reply::html(sitemap_doc({at("/n")})));
    server.on("/a", Reply::html(link_page("A", {"/linked"})));
    server.on("/n", Reply::html(link_page("N", {})));
    server.on("/linked", Reply::html(link_page("Linked", {})));

    const CrawlLog log = crawl(at("/"));
    // / appears only once, in sitemap order, though the sitemap lists it.
    EXPECT_EQ(log.only<event::LiveSitemapUrls>().urls, (Strings{at("/"), at("/a"), at("/n")}));
    EXPECT_EQ(log.page_urls(), (Strings{at("/"), at("/a"), at("/linked"), at("/n")}));
    std::map<std::string, std::uint64_t> depth;
    for (const auto& p : log.pages()) depth[p.url] = p.depth;
    // Seeded URLs start at depth 0, and a link found on a seeded page adds one.
    EXPECT_EQ(depth, (std::map<std::string, std::uint64_t>{
                         {at("/"), 0}, {at("/a"), 0}, {at("/linked"), 1}, {at("/n"), 0}}));
    // Live walker once, seeding once; the second dry queue seeds nothing.
    EXPECT_EQ(server.count("/sitemap.xml"), 2u);
    EXPECT_EQ(server.count("/sitemap_index.xml"), 2u);
    EXPECT_EQ(server.count("/nested.xml"), 2u);
    // / is listed in the sitemap but is already seen, so it is fetched only once.
    EXPECT_EQ(server.count("/"), 1u);

    // The found-on text of a seeded URL is its sitemap's.
    server.on("/a", Reply::html(link_page("A", {"/missing"})));
    server.on("/n", Reply::html("gone", 410));
    const CrawlLog again = crawl(at("/"));
    Strings broken;
    for (const auto& b : again.broken()) broken.push_back(b.url + " " + b.status + " " + b.found_on);
    std::sort(broken.begin(), broken.end());
    // /missing is found on /a. The seeded /n is attributed to /nested.xml, the file that listed
    // it, and not to the index.
    EXPECT_EQ(broken, (Strings{at("/missing") + " HTTP 404 " + at("/a"), at("/n") + " HTTP 410 " + at("/nested.xml")}));
}

TEST_F(CrawlLinksTest, RobotsWithSeveralGroupsAndItsSitemap) {
    // The byte-order mark, two User-agent lines sharing a group and "Allow :" with a space must
    // all parse. Only the first group's rules are reported, so otherbot's "Disallow: /" does not
    // set disallow_all.
    Reply robots = Reply::html("\xEF\xBB\xBFUser-agent: bingbot\nUser-agent: Googlebot\nDisallow: /g\nAllow : /g/open\n"
                               "Sitemap: " + at("/custom-sitemap.xml") + "\n\nUser-agent: otherbot\nDisallow: /\n");
    robots.content_type = "text/plain";
    server.on("/robots.txt", robots);
    server.on("/custom-sitemap.xml", Reply::html(sitemap_doc({at("/from-custom")})));
    server.on("/", Reply::html(link_page("Home", {})));
    server.on("/from-custom", Reply::html(link_page("Custom", {})));

    const CrawlLog log = crawl(at("/"));
    const RobotsAudit r = log.only<event::Robots>().robots;
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.disallow_rules, Strings{"/g"});
    EXPECT_EQ(r.allow_rules, Strings{"/g/open"});
    EXPECT_FALSE(r.disallow_all);
    EXPECT_EQ(r.sitemaps, Strings{at("/custom-sitemap.xml")});
    // The live list comes from the Sitemap directive, since /sitemap.xml is not registered.
    EXPECT_EQ(log.only<event::LiveSitemapUrls>().urls, Strings{at("/from-custom")});
    // robots.txt is reported, never obeyed; the custom sitemap feeds only the
    // live list, not the seeding.
    EXPECT_EQ(log.page_urls(), Strings{at("/")});
}

TEST_F(CrawlLinksTest, AtMost150LinksToOtherSitesAreChecked) {
    // Enough threads to answer every check at once.
    TestServer ext(TestServer::Tls::None, 200);
    const std::string ext_host = "ext.localhost";
    Strings links;
    links.push_back("http://refused.localhost:1/x");
    // i % 3 gives an unregistered 404 for 0, a redirect for 1 and a 200 for 2.
    for (int i = 0; i < 160; ++i) {
        const std::string path = "/e" + std::to_string(i);
        links.push_back(ext.url(path, ext_host));
        if (i % 3 == 1) ext.on(path, Reply::redirect(301, "/dead"));
        if (i % 3 == 2) ext.on(path, Reply::html("ok"));
    }
    // A repeated e0 link is checked once.
    links.push_back(ext.url("/e0", ext_host));
    // /p2 is internal, and its /late link comes after the checks are used up.
    links.push_back("/p2");
    server.on("/", Reply::html(link_page("Home", links)));
    server.on("/p2", Reply::html(link_page("P2", {ext.url("/late", ext_host)})));

    const CrawlLog log = crawl(at("/"), true);
    // The refused one and e0 to e148: 149 requests reach the server.
    EXPECT_EQ(ext.request_count(), 149u);
    // Redirects are not followed, so /dead is never requested.
    EXPECT_EQ(ext.count("/e149") + ext.count("/late") + ext.count("/dead"), 0u);

    std::size_t ext_http = 0, ext_failed = 0;
    for (const auto& b : log.broken()) {
        EXPECT_EQ(b.found_on, at("/"));
        if (b.status == "Ext HTTP 404") ++ext_http;
        if (b.status == "Ext Failed") {
            ++ext_failed;
            EXPECT_EQ(b.url, "http://refused.localhost:1/x");
        }
    }
    // Of e0 to e148, those with i % 3 == 0 number 50. Redirects and 200s are not broken.
    EXPECT_EQ(ext_http, 50u);  // e0, e3, ..., e147
    EXPECT_EQ(ext_failed, 1u);
    // 50 HTTP failures plus the one refused connection.
    EXPECT_EQ(log.broken().size(), 51u);
    // The checks change no counter and come after the loop's last progress.
    const auto last = log.all<event::Progress>().back();
    EXPECT_EQ(last.error_count, 0u);
    const Strings lines = log.lines();
    const auto last_progress = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
        return l.rfind("Progress", 0) == 0;
    });
    const auto first_broken = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("BrokenLink", 0) == 0;
    });
    // rend() - it - 1 turns the reverse iterator into a forward index. The last Progress must come
    // before the first BrokenLink.
    EXPECT_LT(lines.rend() - last_progress - 1, first_broken - lines.begin());
}

TEST_F(CrawlLinksTest, NoExternalChecksWhenSwitchedOff) {
    TestServer ext;
    server.on("/", Reply::html(link_page("Home", {ext.url("/e", "ext.localhost")})));
    const CrawlLog log = crawl(at("/"), false);
    // With external checks off, not even a check request reaches the server.
    EXPECT_EQ(ext.request_count(), 0u);
    EXPECT_TRUE(log.broken().empty());
}

}  // namespace
}  // namespace crawler
