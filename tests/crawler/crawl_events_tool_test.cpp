// The crawl_events tool: one JSON object per event and per repaint, in
// order, and its exit codes.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/crawl_runner.h"
#include "support/test_server.h"

namespace {

using json = nlohmann::ordered_json;
using testsupport::link_page;
using testsupport::Reply;
using testsupport::TestServer;
using Strings = std::vector<std::string>;

// One parsed JSON value per output line. exit_code stays -1 when the tool could not be started or
// did not exit normally.
struct ToolRun {
    std::vector<json> lines;
    int exit_code = -1;
};

ToolRun run_tool(const std::string& args) {
    // stderr is discarded so that only the JSON lines on stdout reach the parser.
    const std::string command = std::string(ORVANE_BINARY_DIR) + "/tools/crawl_events " + args + " 2>/dev/null";
    ToolRun run;
    // popen runs the command through the shell, so callers quote URLs and empty arguments
    // themselves, for example --exclude ''.
    FILE* out = popen(command.c_str(), "r");
    if (!out) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    std::string line;
    // Reads byte by byte and splits on '\n'. Each complete line is parsed as one JSON value.
    for (int c; (c = std::fgetc(out)) != EOF;) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        // With exceptions disabled, a malformed line becomes a discarded value instead of
        // throwing. The check below then fails and prints the line.
        run.lines.push_back(json::parse(line, nullptr, false));
        EXPECT_FALSE(run.lines.back().is_discarded()) << line;
        line.clear();
    }
    // Text left after the last newline means the tool's final object was not terminated.
    EXPECT_TRUE(line.empty()) << "unterminated line: " << line;
    const int status = pclose(out);
    // A signal death maps to -1, which is distinct from the tool's exit codes 0 and 2.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// ordered_json keeps insertion order, so this returns the fields in the order the tool printed
// them, and tests can pin that order.
Strings keys(const json& object) {
    Strings out;
    for (const auto& item : object.items()) out.push_back(item.key());
    return out;
}

TEST(CrawlEventsToolTest, PrintsEveryEventAndRepaintAsJson) {
    testsupport::clear_proxy_environment();
    TestServer server;
    // Characters JSON escapes, and one it does not, survive the line.
    server.on("/", Reply::html(link_page("Home <&> \"q\" \\ \x01 \xC3\xA9", {"/next", "/img.png"},
                                         "<link rel=\"alternate\" hreflang=\"de\" href=\"/de\">") +
                               "<img src=\"/a.png\" alt=\"A\">"));
    server.on("/next", Reply::html(link_page("Next", {})));

    // With a one-page stop, only / is crawled, /next is never requested and Finished reports
    // stopped. Preset 3 is checked below against the OrvaneBot user-agent string.
    const ToolRun run = run_tool("'" + server.url("/") + "' --stop-after-pages 1 --user-agent 3 --exclude ''");
    EXPECT_EQ(run.exit_code, 0);
    Strings events;
    for (const json& line : run.lines) events.push_back(line.value("event", "?"));
    // Repaint lines are interleaved with the events, one after each batch.
    EXPECT_EQ(events, (Strings{"Robots", "LiveSitemapUrls", "Repaint", "Progress", "Repaint", "Page", "Progress",
                               "Repaint", "WordPressInfo", "InlinkCounts", "Finished", "Repaint"}));
    // Guards the fixed indexes used below.
    ASSERT_EQ(run.lines.size(), events.size());

    EXPECT_EQ(keys(run.lines[0]), (Strings{"event", "content", "sitemaps", "disallow_rules", "found", "disallow_all",
                                           "has_sitemap_directive", "allow_rules"}));
    EXPECT_EQ(run.lines[1], (json{{"event", "LiveSitemapUrls"}, {"urls", json::array()}}));
    EXPECT_EQ(run.lines[3], (json{{"event", "Progress"},
                                  {"current_url", server.url("/")},
                                  {"pages_done", 0},
                                  {"pending", 0},
                                  {"ok_count", 0},
                                  {"redirect_count", 0},
                                  {"error_count", 0}}));

    const json& page = run.lines[5];
    EXPECT_EQ(keys(page),
              (Strings{"event", "url", "title", "meta_description", "og_title", "og_description", "og_image",
                       "twitter_card", "mixed_content", "schema_types", "schema_errors", "hreflang",
                       "generic_anchors", "images", "canonical", "response_ms", "size", "h1_count", "word_count",
                       "content_hash", "internal_links", "inlinks", "depth", "render_blocking_scripts",
                       "images_not_lazy", "status", "heading_skip", "noindex", "has_viewport", "hsts",
                       "x_content_type_options"}));
    // Quotes, angle brackets, a backslash and a control byte must all survive JSON escaping, and
    // the non-ASCII text must survive unescaped.
    EXPECT_EQ(page["title"], "Home <&> \"q\" \\ \x01 \xC3\xA9");
    // With no canonical link, the field is null rather than an empty string.
    EXPECT_TRUE(page["canonical"].is_null());
    EXPECT_EQ(page["hreflang"], json::parse(R"([["de", ")" + server.url("/de") + R"("]])"));
    EXPECT_EQ(page["images"],
              json::parse(R"([{"src": ")" + server.url("/a.png") + R"(", "alt": "A", "has_dimensions": false}])"));
    // Counts the two listed links. The hreflang alternate and the img source are not included.
    EXPECT_EQ(page["internal_links"], 2);
    EXPECT_EQ(page["status"], 200);

    EXPECT_EQ(keys(run.lines[8]), (Strings{"event", "wp_version", "seo_plugin", "cache_header", "is_wordpress",
                                           "sitemap_index_ok", "wp_sitemap_ok", "xmlrpc_reachable"}));
    EXPECT_TRUE(run.lines[8]["wp_version"].is_null());
    // /img.png is counted as a link target even though it is never fetched.
    EXPECT_EQ(run.lines[9]["counts"], (json{{server.url("/img.png"), 1}, {server.url("/next"), 1}}));
    EXPECT_EQ(run.lines[10], (json{{"event", "Finished"}, {"pages_done", 1}, {"stopped", true}}));

    // Zero requests to /next confirm that the page limit stopped the crawl.
    EXPECT_EQ(server.count("/next"), 0u);
    for (const auto& rec : server.requests()) {
        // Every request the crawl makes, robots and sitemap probes included, carries the preset's
        // header.
        EXPECT_EQ(rec.header("User-Agent"), crawler::user_agent_string(crawler::UserAgentPreset::OrvaneBot));
    }
}

TEST(CrawlEventsToolTest, ErrorEndsTheRunAndBadArgumentsAreRefused) {
    // An empty URL is a crawl error and not an argument error: the tool prints Error and a final
    // Repaint, then exits 0.
    const ToolRun error = run_tool("''");
    EXPECT_EQ(error.exit_code, 0);
    ASSERT_EQ(error.lines.size(), 2u);
    EXPECT_EQ(error.lines[0], (json{{"event", "Error"}, {"message", "Please enter a website URL."}}));
    EXPECT_EQ(error.lines[1], (json{{"event", "Repaint"}}));

    // Refused with exit 2: no URL, a non-numeric count, preset 4, an option without its value, an
    // unknown option and two URLs.
    for (const char* bad : {"", "http://a.example --max-pages x", "http://a.example --user-agent 4",
                            "http://a.example --delay", "http://a.example --bogus", "http://a http://b"}) {
        EXPECT_EQ(run_tool(bad).exit_code, 2) << bad;
    }
}

}  // namespace
