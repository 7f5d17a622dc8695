/*
 * Tests audit_page_speed_url, which turns one crawled page into a row of speed figures, link flags
 * and URL-hygiene messages, and the row's has_issue summary. URL messages come in a fixed order
 * (length, uppercase, underscores or spaces, depth, query) and are measured on the parsed URL, so
 * host capitals and fragments never count and the query only adds its own message. The figure
 * tests probe each threshold from both sides: 1000 ms and 204800 bytes pass, one more fails. Each
 * fault in the has_issue table is applied alone to an otherwise healthy row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audit/audit.h"

namespace {

using Strings = std::vector<std::string>;

// Every other field keeps its default value.
crawler::CrawledPage page_at(std::string url) {
    crawler::CrawledPage page;
    page.url = std::move(url);
    return page;
}

Strings url_issues(const std::string& url) {
    // Only url_issues is compared; the second argument is the start-page flag exercised in
    // FiguresAndFlags.
    return audit::audit_page_speed_url(page_at(url), false).url_issues;
}

// "https://example.com/" followed by a path that makes the URL `chars`
// code points long.
std::string url_of_length(std::size_t chars) {
    std::string url = "https://example.com/";
    // The origin is 20 characters, so chars must be at least 20.
    url.append(chars - url.size(), 'a');
    return url;
}

TEST(SpeedUrlAudit, UrlHygieneMessages) {
    struct Case {
        const char* name;
        std::string url;
        Strings issues;
    };
    // 24 x "%C3%A9" after the 20-character origin: 164 characters, 164 bytes.
    std::string encoded = "https://example.com/";
    for (int i = 0; i < 24; ++i) encoded += "%C3%A9";
    // 100 two-byte letters: 120 characters but 220 bytes.
    std::string raw_non_ascii = "https://example.com/";
    for (int i = 0; i < 100; ++i) raw_non_ascii += "\xC3\xA9";

    // Length counts characters of the text as given: each '%C3%A9' counts six, each two-byte
    // letter one and each invalid byte one, so 20 + 24 * 6 = 164 and 20 + 100 = 120. The uppercase
    // check reads the path after the parser percent-encodes it, so raw non-ASCII and invalid bytes
    // trip it through their encoded hex digits, while capitals only in the host or query do not.
    // The limit is strict: 115 passes and 116 fails.
    const Case cases[] = {
        {"clean", "https://example.com/blog/post", {}},
        {"115 characters", url_of_length(115), {}},
        {"116 characters", url_of_length(116), {"Long URL (116c > 115)"}},
        {"percent-encoding counts its encoded characters", encoded,
         {"Long URL (164c > 115)", "Uppercase chars"}},
        {"code points, not bytes", raw_non_ascii, {"Long URL (120c > 115)", "Uppercase chars"}},
        {"capital in the path", "https://example.com/Blog", {"Uppercase chars"}},
        {"capitals in the host only", "https://EXAMPLE.com/blog", {}},
        {"encoded non-ASCII letter", "https://example.com/caf%C3%A9", {"Uppercase chars"}},
        {"capitals in the query only", "https://example.com/a?Q=1", {"Query params"}},
        {"underscore", "https://example.com/a_b", {"Underscores/spaces"}},
        {"encoded space", "https://example.com/a%20b", {"Underscores/spaces"}},
        {"underscore and space once", "https://example.com/a_b%20c", {"Underscores/spaces"}},
        {"raw space is encoded by the parser", "https://example.com/a b",
         {"Underscores/spaces"}},
        {"underscore in the query only", "https://example.com/a?x_y=1", {"Query params"}},
        {"four segments", "https://example.com/a/b/c/d/", {}},
        {"five segments", "https://example.com/a/b/c/d/e", {"Deep path (5 levels)"}},
        {"empty segments do not count", "https://example.com/a//b/", {}},
        {"bare question mark", "https://example.com/a?", {"Query params"}},
        {"fragment is not a query", "https://example.com/a#x?y", {}},
        {"every message in order",
         "https://example.com/" + std::string(80, 'x') + "/A_b/c/d/e/f?q=1",
         {"Long URL (116c > 115)", "Uppercase chars", "Underscores/spaces",
          "Deep path (6 levels)", "Query params"}},
        {"unparsable text gets at most the long message",
         "not a url/" + std::string(120, 'A') + "_?", {"Long URL (132c > 115)"}},
        {"unparsable host", "https://exa mple.com/A_B?x", {}},
        {"empty text", "", {}},
        {"invalid UTF-8 counts one character per byte",
         url_of_length(114) + "\xFF\xFE", {"Long URL (116c > 115)", "Uppercase chars"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole vector is compared, so order matters and a message never repeats: an
        // underscore and '%20' in one path give one message. Depth counts non-empty path segments
        // and reports five and up. Text that does not parse as a URL, including a host with a
        // space, gets at most the length message: 10 + 120 + 2 = 132.
        EXPECT_EQ(url_issues(c.url), c.issues);
    }
}

TEST(SpeedUrlAudit, FiguresAndFlags) {
    auto page = page_at("https://example.com/");
    page.response_ms = 1000;
    page.size = 204800;
    page.inlinks = 0;
    page.internal_links = 0;
    page.depth = 2;
    page.render_blocking_scripts = 3;
    page.images_not_lazy = 4;
    page.has_viewport = true;
    page.hsts = true;
    page.x_content_type_options = true;

    // Passing true marks this as the start page, which exempts it from the orphan flag even with
    // zero inlinks.
    auto row = audit::audit_page_speed_url(page, true);
    EXPECT_EQ(row.url, page.url);
    EXPECT_EQ(row.response_ms, 1000u);
    EXPECT_FALSE(row.slow);
    // 204800 bytes / 1024 = 200.0 KB, exactly at the limit and so not heavy.
    EXPECT_DOUBLE_EQ(row.html_size_kb, 200.0);
    EXPECT_FALSE(row.heavy);
    EXPECT_FALSE(row.orphan);  // the start page is never an orphan
    // outlinks comes from internal_links, and zero outlinks makes a dead end.
    EXPECT_TRUE(row.dead_end);
    EXPECT_EQ(row.depth, 2u);
    EXPECT_EQ(row.render_blocking_scripts, 3u);
    EXPECT_EQ(row.images_not_lazy, 4u);
    EXPECT_TRUE(row.has_viewport);
    EXPECT_TRUE(row.hsts);
    EXPECT_TRUE(row.x_content_type_options);

    // The same page without the start flag has zero inlinks and so is an orphan.
    EXPECT_TRUE(audit::audit_page_speed_url(page, false).orphan);

    page.response_ms = 1001;
    page.size = 204801;
    page.inlinks = 5;
    page.internal_links = 9;
    row = audit::audit_page_speed_url(page, false);
    EXPECT_TRUE(row.slow);
    EXPECT_TRUE(row.heavy);
    // The size is divided by 1024 with no rounding, so the fraction just above 200 is kept.
    EXPECT_DOUBLE_EQ(row.html_size_kb, 204801.0 / 1024.0);
    EXPECT_FALSE(row.orphan);
    EXPECT_EQ(row.inlinks, 5u);
    EXPECT_EQ(row.outlinks, 9u);
    EXPECT_FALSE(row.dead_end);
}

TEST(SpeedUrlAudit, HasIssueConditions) {
    audit::SpeedUrlAuditRow healthy;
    healthy.inlinks = 1;
    healthy.outlinks = 1;
    healthy.depth = 3;
    healthy.has_viewport = true;
    healthy.hsts = true;
    healthy.x_content_type_options = true;
    // The baseline must be clean, or every fault below would pass without proving anything; depth
    // 3 is the deepest healthy value.
    ASSERT_FALSE(healthy.has_issue());

    using Row = audit::SpeedUrlAuditRow;
    const std::pair<const char*, std::function<void(Row&)>> faults[] = {
        {"slow", [](Row& r) { r.slow = true; }},
        {"heavy", [](Row& r) { r.heavy = true; }},
        {"url issue", [](Row& r) { r.url_issues = {"Query params"}; }},
        {"orphan", [](Row& r) { r.orphan = true; }},
        {"dead end", [](Row& r) { r.dead_end = true; }},
        {"no viewport", [](Row& r) { r.has_viewport = false; }},
        {"no hsts", [](Row& r) { r.hsts = false; }},
        {"no x-content-type-options", [](Row& r) { r.x_content_type_options = false; }},
        {"render-blocking script", [](Row& r) { r.render_blocking_scripts = 1; }},
        {"image not lazy", [](Row& r) { r.images_not_lazy = 1; }},
        {"depth 4", [](Row& r) { r.depth = 4; }},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        // Copied per fault so each case differs from the baseline in exactly one field.
        Row row = healthy;
        fault(row);
        EXPECT_TRUE(row.has_issue());
    }
}

}  // namespace
