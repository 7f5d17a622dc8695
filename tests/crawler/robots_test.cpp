// robots.txt reading: the parser on its own, then the fetch against a local
// server.

#include "crawler/robots.h"

#include <gtest/gtest.h>

#include "support/test_server.h"

namespace crawler {
namespace {

using testsupport::Reply;
using testsupport::TestServer;
using Strings = std::vector<std::string>;

// Expected audit for one robots.txt body; found is not listed because parsing alone leaves it
// false.
struct ParseCase {
    const char* name;
    std::string body;
    Strings disallow;
    Strings allow;
    Strings sitemaps;
    bool disallow_all;
    bool has_sitemap_directive;
};

class RobotsParseTest : public ::testing::TestWithParam<ParseCase> {};

// The body is kept verbatim in content, and only the rules of groups that apply are gathered.
TEST_P(RobotsParseTest, Reads) {
    const ParseCase& c = GetParam();
    const RobotsAudit a = parse_robots_txt(c.body);
    EXPECT_EQ(a.content, c.body);
    EXPECT_FALSE(a.found);
    EXPECT_EQ(a.disallow_rules, c.disallow);
    EXPECT_EQ(a.allow_rules, c.allow);
    EXPECT_EQ(a.sitemaps, c.sitemaps);
    EXPECT_EQ(a.disallow_all, c.disallow_all);
    EXPECT_EQ(a.has_sitemap_directive, c.has_sitemap_directive);
}

// The cases expect the following. Agent and directive names match without regard to case, and
// space before the colon is allowed. Values keep their case. Rules before any User-agent line are
// ignored. Empty values and repeats are dropped, and text after # is removed. CR, LF and CRLF each
// end a line. Lines without a colon are skipped. A Disallow of / in an applying group sets
// disallow_all. Sitemap values come from every group, and a blank Sitemap still sets
// has_sitemap_directive.
INSTANTIATE_TEST_SUITE_P(
    Cases, RobotsParseTest,
    ::testing::Values(
        ParseCase{"StarGroupKeepsCase", "User-agent: *\nDisallow: /Private\n", {"/Private"}, {}, {}, false, false},
        ParseCase{"OnlyApplyingGroups",
                  "User-agent: Googlebot\nDisallow: /\n\nUser-agent: otherbot\nDisallow: /x\n",
                  {"/"}, {}, {}, true, false},
        ParseCase{"RuleBeforeAnyAgentIgnored", "Disallow: /early\nUser-agent: *\nDisallow: /late\n", {"/late"}, {}, {},
                  false, false},
        // Consecutive User-agent lines form one group: it applies when any of
        // them is "*" or googlebot, whatever their order.
        ParseCase{"GroupOfSeveralAgentsLastOther",
                  "User-agent: googlebot\nUser-agent: otherbot\nDisallow: /both\n", {"/both"}, {}, {}, false, false},
        ParseCase{"GroupOfSeveralAgentsFirstOther",
                  "User-agent: otherbot\nUser-agent: *\nDisallow: /both\n", {"/both"}, {}, {}, false, false},
        // A User-agent line after a rule starts a new group.
        ParseCase{"NewGroupAfterRules",
                  "User-agent: *\nDisallow: /a\nUser-agent: otherbot\nDisallow: /b\nAllow: /b/c\n", {"/a"}, {}, {},
                  false, false},
        // Sitemap and unknown lines do not end a run of User-agent lines.
        ParseCase{"SitemapInsideAgentRun",
                  "User-agent: otherbot\nSitemap: https://s.example/a.xml\nCrawl-delay: 5\nUser-agent: *\n"
                  "Disallow: /shared\n",
                  {"/shared"}, {}, {"https://s.example/a.xml"}, false, true},
        ParseCase{"ProductTokenMustMatchWhole", "User-agent: googlebot-news\nDisallow: /news\n", {}, {}, {}, false,
                  false},
        ParseCase{"AllowCollectedLikeDisallow",
                  "User-agent: *\nDisallow: /shop\nAllow: /shop/open\nAllow: /shop/open\nAllow:\n"
                  "User-agent: otherbot\nAllow: /not-mine\n",
                  {"/shop"}, {"/shop/open"}, {}, false, false},
        ParseCase{"WhiteSpaceBeforeColonAndMixedCase",
                  "USER-AGENT : *\nDisAllow\t: /spaced\nSITEMAP : https://s.example/Map.xml\n", {"/spaced"}, {},
                  {"https://s.example/Map.xml"}, false, true},
        ParseCase{"ByteOrderMark", "\xEF\xBB\xBFUser-agent: *\nDisallow: /bom\n", {"/bom"}, {}, {}, false, false},
        ParseCase{"SitemapsAnyGroupNoDuplicatesEmptyValue",
                  "User-agent: otherbot\nSitemap: https://s.example/1.xml\nSitemap: https://s.example/1.xml\n"
                  "Sitemap:\nUser-agent: *\nSitemap: https://s.example/2.xml\n",
                  {}, {}, {"https://s.example/1.xml", "https://s.example/2.xml"}, false, true},
        ParseCase{"EmptySitemapOnlySetsFlag", "Sitemap:   \n", {}, {}, {}, false, true},
        ParseCase{"CommentsAndDuplicates",
                  "# leading comment\nUser-agent: * # all\nDisallow: /a # why\nDisallow: /a\nDisallow:\n"
                  "Disallow: /A\n",
                  {"/a", "/A"}, {}, {}, false, false},
        ParseCase{"CrLfAndLoneCr", "User-agent: x\r\nDisallow: /no\r\nUser-agent: *\rDisallow: /cr\r", {"/cr"},
                  {}, {}, false, false},
        ParseCase{"NoColonIgnored", "User-agent *\nDisallow /x\nUser-agent: *\nDisallow: /y", {"/y"}, {}, {}, false,
                  false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Builds a CRLF copy by inserting CR before each LF, then checks that the three parsed lists
// match.
TEST(RobotsParseTest, CrLfGivesTheSameAsLf) {
    const std::string lf = "User-agent: *\nDisallow: /a\nAllow: /a/b\nSitemap: https://s.example/s.xml\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const RobotsAudit a = parse_robots_txt(lf);
    const RobotsAudit b = parse_robots_txt(crlf);
    EXPECT_EQ(a.disallow_rules, b.disallow_rules);
    EXPECT_EQ(a.allow_rules, b.allow_rules);
    EXPECT_EQ(a.sitemaps, b.sitemaps);
}

// Fixture with one local TestServer per test; the proxy environment is cleared once for the suite
// before any request is made.
class RobotsFetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }

    // Builds a fresh runtime and a discovery client with the bot user-agent preset, parses
    // base_text, and runs check_robots_txt. base_text may carry a path and query; the tests show
    // that /robots.txt is requested at the origin's root.
    RobotsAudit check(const std::string& base_text) {
        auto rt = Runtime::create();
        EXPECT_TRUE(rt.ok());
        auto client = HttpClient::build(*rt.value(), discovery_client_options(UserAgentPreset::OrvaneBot));
        EXPECT_TRUE(client.ok());
        auto base = Url::parse(base_text);
        EXPECT_TRUE(base.ok());
        return check_robots_txt(base.value(), client.value());
    }

    TestServer server;
};

// /robots.txt redirects once. The audit marks found, keeps and parses the final body, and the
// first request, made exactly once to /robots.txt, carries the preset's User-Agent header.
TEST_F(RobotsFetchTest, FoundFollowsRedirectsAndKeepsTheBody) {
    const std::string body = "User-agent: *\nDisallow: /private\n";
    Reply robots = Reply::html(body);
    robots.content_type = "text/plain";
    server.on("/robots.txt", Reply::redirect(301, "/real-robots.txt"));
    server.on("/real-robots.txt", robots);

    const RobotsAudit a = check(server.url("/some/page?q=1"));
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.content, body);
    EXPECT_EQ(a.disallow_rules, Strings{"/private"});
    ASSERT_EQ(server.count("/robots.txt"), 1u);
    EXPECT_EQ(server.requests().front().header("User-Agent"), user_agent_string(UserAgentPreset::OrvaneBot));
}

// A 404 yields the default audit: its body is neither kept nor parsed, so the Disallow: / inside
// it sets nothing.
TEST_F(RobotsFetchTest, NotFoundGivesTheEmptyAuditEvenWithABody) {
    server.on("/robots.txt", Reply::html("User-agent: *\nDisallow: /\n", 404));
    const RobotsAudit a = check(server.url("/"));
    EXPECT_FALSE(a.found);
    EXPECT_EQ(a.content, "");
    EXPECT_TRUE(a.disallow_rules.empty());
    EXPECT_FALSE(a.disallow_all);
}

// Seven 302 hops lead from /robots.txt through /r1 to /r7. The expectation is that the client
// gives up before reaching /r7, so the audit looks as if nothing was found.
TEST_F(RobotsFetchTest, TooManyRedirectsIsAFailedRequest) {
    for (int i = 0; i < 7; ++i) {
        const std::string from = i == 0 ? "/robots.txt" : "/r" + std::to_string(i);
        server.on(from, Reply::redirect(302, "/r" + std::to_string(i + 1)));
    }
    server.on("/r7", Reply::html("User-agent: *\nDisallow: /\n"));
    const RobotsAudit a = check(server.url("/"));
    EXPECT_FALSE(a.found);
    EXPECT_FALSE(a.disallow_all);
}

// The run of kMaxRobotsBodyBytes '#' bytes pushes the second Disallow past the bound. Only /first
// is parsed, and content is cut to at most the bound.
TEST_F(RobotsFetchTest, LongFileIsReadUpToItsBound) {
    std::string body = "User-agent: *\nDisallow: /first\n";
    body += std::string(kMaxRobotsBodyBytes, '#');
    body += "\nDisallow: /beyond\n";
    server.on("/robots.txt", Reply::html(body));
    const RobotsAudit a = check(server.url("/"));
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.disallow_rules, Strings{"/first"});
    EXPECT_LE(a.content.size(), kMaxRobotsBodyBytes);
}

}  // namespace
}  // namespace crawler
