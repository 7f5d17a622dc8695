// Sitemap loc scanning and the two walkers against a local server.

#include "crawler/sitemaps.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/crawl_runner.h"
#include "support/test_server.h"

namespace crawler {
namespace {

using testsupport::Reply;
using testsupport::sitemap_doc;
using testsupport::TestServer;
using Strings = std::vector<std::string>;

struct LocCase {
    const char* name;
    std::string doc;
    Strings locs;
};

class SitemapLocsTest : public ::testing::TestWithParam<LocCase> {};

TEST_P(SitemapLocsTest, Extracts) { EXPECT_EQ(extract_sitemap_locs(GetParam().doc), GetParam().locs); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SitemapLocsTest,
    ::testing::Values(
        LocCase{"OrderAndDuplicatesKept", "<loc>https://a/1</loc><x/><loc>https://a/2</loc><loc>https://a/1</loc>",
                {"https://a/1", "https://a/2", "https://a/1"}},
        LocCase{"TrimmedAndEmptyDropped", "<loc>\n   https://a/1 \t\n</loc><loc>  </loc><loc></loc>", {"https://a/1"}},
        LocCase{"PredefinedEntities", "<loc>https://a/?x=1&amp;y=&lt;2&gt;&quot;&apos;</loc>",
                {"https://a/?x=1&y=<2>\"'"}},
        LocCase{"NumericReferences", "<loc>https://a/caf&#233;&#x2F;&#X41;</loc>", {"https://a/caf\xC3\xA9/&#X41;"}},
        LocCase{"UnknownAndInvalidReferencesKept", "<loc>https://a/?a&b=1&nbsp;&#0;&#xD800;&#;</loc>",
                {"https://a/?a&b=1&nbsp;&#0;&#xD800;&#;"}},
        LocCase{"CdataUnwrapped", "<loc><![CDATA[ https://a/?x=1&amp;y ]]></loc>", {"https://a/?x=1&amp;y"}},
        LocCase{"CdataMayHoldTheCloseTag", "<loc><![CDATA[https://a/</loc>b]]></loc><loc>https://a/2</loc>",
                {"https://a/</loc>b", "https://a/2"}},
        LocCase{"CdataBesideText", "<loc> https://a/&amp;<![CDATA[&amp;]]>z </loc>", {"https://a/&&amp;z"}},
        LocCase{"OtherCaseAttributesAndPrefixesNotFound",
                "<LOC>https://a/1</LOC><loc id=\"x\">https://a/2</loc><sm:loc>https://a/3</sm:loc>", {}},
        LocCase{"UnclosedLastLocDropped", "<loc>https://a/1</loc><loc>https://a/2", {"https://a/1"}},
        LocCase{"UnclosedCdataEndsTheScan", "<loc>https://a/1</loc><loc><![CDATA[https://a/2</loc>", {"https://a/1"}}),
    [](const ::testing::TestParamInfo<LocCase>& info) { return std::string(info.param.name); });

class SitemapWalkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }

    void SetUp() override {
        auto rt = Runtime::create();
        ASSERT_TRUE(rt.ok());
        runtime = std::move(rt).value();
        auto d = HttpClient::build(*runtime, discovery_client_options(UserAgentPreset::ChromeDesktop));
        auto p = HttpClient::build(*runtime, page_client_options(UserAgentPreset::ChromeDesktop));
        ASSERT_TRUE(d.ok() && p.ok());
        discovery.emplace(std::move(d).value());
        page.emplace(std::move(p).value());
        base = Url::parse(server.url("/start")).value();
    }

    std::string at(const std::string& path) const { return server.url(path); }
    Strings live(const Strings& robots_sitemaps, StopCheck stop = {}) {
        return fetch_live_sitemap_urls(*discovery, base, robots_sitemaps, stop);
    }

    // Declared first: the runtime goes before the server.
    TestServer server;
    std::unique_ptr<Runtime> runtime;
    std::optional<HttpClient> discovery;
    std::optional<HttpClient> page;
    Url base = Url::parse("http://unset.invalid/").value();
};

TEST_F(SitemapWalkTest, LiveWalkerKeepsSameSitePagesOnce) {
    server.on("/sitemap.xml",
              Reply::html(sitemap_doc({at("/a#frag"), at("/b"), at("/a"), "http://other.localhost/x", at("/img.png"),
                                       at("/doc.pdf"), "/relative", at("/feed.xml?v=2"), at("") + "?q=1"})));
    EXPECT_EQ(live({}), (Strings{at("/a"), at("/b"), at("/?q=1")}));
    // Once for /sitemap.xml, once for /sitemap_index.xml.
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(SitemapWalkTest, LiveWalkerReadsARobotsSitemapEqualToTheDefaultOnce) {
    server.on("/sitemap.xml", Reply::html(sitemap_doc({at("/a")})));
    server.on("/custom.xml", Reply::html(sitemap_doc({at("/c")})));
    EXPECT_EQ(live({at("/custom.xml"), at("/sitemap.xml"), "not a url"}), (Strings{at("/c"), at("/a")}));
    EXPECT_EQ(server.count("/sitemap.xml"), 1u);
    EXPECT_EQ(server.count("/custom.xml"), 1u);
}

TEST_F(SitemapWalkTest, OneLevelOfNestingAndAtMostTenNested) {
    Strings nested;
    for (int i = 1; i <= 12; ++i) {
        const std::string path = "/nested" + std::to_string(i) + ".xml";
        nested.push_back(at(path));
        server.on(path, Reply::html(sitemap_doc({at("/n" + std::to_string(i)), at("/deeper.xml")})));
    }
    server.on("/sitemap_index.xml", Reply::html(sitemap_doc(nested)));
    server.on("/deeper.xml", Reply::html(sitemap_doc({at("/never")})));

    const Strings urls = live({});
    ASSERT_EQ(urls.size(), 10u);
    EXPECT_EQ(urls.front(), at("/n1"));
    EXPECT_EQ(urls.back(), at("/n10"));
    EXPECT_EQ(server.count("/nested11.xml"), 0u);
    EXPECT_EQ(server.count("/deeper.xml"), 0u);
}

TEST_F(SitemapWalkTest, IndexesListingEachOtherAreReadAtMostTwice) {
    server.on("/sitemap.xml", Reply::html(sitemap_doc({at("/sitemap_index.xml"), at("/a")})));
    server.on("/sitemap_index.xml", Reply::html(sitemap_doc({at("/sitemap.xml"), at("/b")})));
    EXPECT_EQ(live({}), (Strings{at("/a"), at("/b")}));
    EXPECT_EQ(server.count("/sitemap.xml"), 2u);
    EXPECT_EQ(server.count("/sitemap_index.xml"), 2u);
}

TEST_F(SitemapWalkTest, LiveWalkerFollowsRedirectsAndSeedingDoesNot) {
    server.on("/sitemap.xml", Reply::redirect(301, "/moved.xml"));
    server.on("/moved.xml", Reply::html(sitemap_doc({at("/a")})));
    EXPECT_EQ(live({}), Strings{at("/a")});

    std::unordered_set<std::string> seen;
    std::deque<Url> queue;
    std::unordered_map<std::string, std::string> found_on;
    seed_from_sitemaps(*page, base, seen, queue, found_on, {});
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(server.count("/moved.xml"), 1u);
}

TEST_F(SitemapWalkTest, DocumentBoundAndStopBetweenDocuments) {
    Strings robots;
    for (int i = 0; i < 60; ++i) {
        const std::string path = "/s" + std::to_string(i) + ".xml";
        robots.push_back(at(path));
        server.on(path, Reply::html(sitemap_doc({at("/p" + std::to_string(i))})));
    }
    EXPECT_EQ(live(robots).size(), kLiveMaxDocuments);
    EXPECT_EQ(server.request_count(), kLiveMaxDocuments);

    server.clear_log();
    std::atomic<int> asked{0};
    // Stops after the second document.
    const Strings stopped = live(robots, [&] { return ++asked > 2; });
    EXPECT_EQ(stopped, (Strings{at("/p0"), at("/p1")}));
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(SitemapWalkTest, SeedingQueuesUnseenPagesWithTheirSitemap) {
    server.on("/sitemap.xml", Reply::html(sitemap_doc({at("/a"), at("/seen"), at("/a"), at("/nested.xml"),
                                                       at("/nested.xml"), at("/wp-json/excluded")})));
    server.on("/nested.xml", Reply::html(sitemap_doc({at("/n"), at("/n2.xml")})));
    server.on("/sitemap_index.xml", Reply::html(sitemap_doc({at("/b")})));

    std::unordered_set<std::string> seen{at("/seen")};
    std::deque<Url> queue;
    std::unordered_map<std::string, std::string> found_on;
    seed_from_sitemaps(*page, base, seen, queue, found_on, {});

    Strings queued;
    for (const Url& u : queue) queued.push_back(u.str());
    // Exclusion patterns do not apply to seeding; a nested sitemap listed
    // twice is read twice.
    EXPECT_EQ(queued, (Strings{at("/a"), at("/wp-json/excluded"), at("/b"), at("/n")}));
    EXPECT_EQ(found_on.at(at("/a")), at("/sitemap.xml"));
    EXPECT_EQ(found_on.at(at("/b")), at("/sitemap_index.xml"));
    EXPECT_EQ(found_on.at(at("/n")), at("/nested.xml"));
    EXPECT_EQ(found_on.count(at("/seen")), 0u);
    EXPECT_EQ(server.count("/nested.xml"), 2u);
    EXPECT_EQ(server.count("/n2.xml"), 0u);
}

}  // namespace
}  // namespace crawler
