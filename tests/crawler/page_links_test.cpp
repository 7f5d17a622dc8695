// The per-page link summary the extraction worker hands to the crawl loop,
// and the loop's URL table that takes the summary's hashes.

#include "crawler/page_links.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crawler/url_table.h"

namespace {

using crawler::LinkRules;
using crawler::PageLink;
using crawler::Url;

// Parses a URL text, marks the test failed with that text when parsing does not succeed, and
// returns the parsed Url.
Url url(std::string_view text) {
    auto r = Url::parse(text);
    EXPECT_TRUE(r.ok()) << text;
    return std::move(r).value();
}

// Builds the input link list in the given order, which the summary's first-occurrence ordering
// depends on.
std::vector<Url> urls(std::initializer_list<const char*> texts) {
    std::vector<Url> out;
    for (const char* t : texts) out.push_back(url(t));
    return out;
}

// Six links fold into four entries in order of first appearance: /b appears three times, then /a,
// other.test and /B once each. /B stays apart from /b, so the case of the path matters. Each hash
// must equal url_text_hash of the URL's text, and empty input gives an empty summary.
TEST(SummarizePageLinks, FoldsRepeatsInFirstOccurrenceOrder) {
    const LinkRules rules{url("https://example.com/"), {}};
    const auto links = crawler::summarize_page_links(
        urls({"https://example.com/b", "https://example.com/a", "https://example.com/b", "https://other.test/",
              "https://example.com/b", "https://example.com/B"}),
        rules);
    ASSERT_EQ(links.size(), 4u);
    const char* texts[] = {"https://example.com/b", "https://example.com/a", "https://other.test/",
                           "https://example.com/B"};
    const std::uint32_t counts[] = {3, 1, 1, 1};
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].url.str(), texts[i]);
        EXPECT_EQ(links[i].count, counts[i]) << texts[i];
        EXPECT_EQ(links[i].hash, crawler::url_text_hash(texts[i]));
    }
    EXPECT_TRUE(crawler::summarize_page_links({}, rules).empty());
}

// Each link is summarized on its own against a www base with exclusion patterns, and both flags
// are checked for that single entry.
TEST(SummarizePageLinks, ClassifiesEachLink) {
    struct Case {
        const char* link;
        bool same_site;
        bool followable;
    };
    const Case cases[] = {
        {"https://example.com/post", true, true},
        {"http://WWW.Example.com:8080/post", true, true},  // scheme, port and www. do not count
        {"https://blog.example.com/", false, false},
        {"https://example.com/logo.PNG", true, false},    // file asset
        {"https://example.com/Private/x", true, false},   // excluded, any letter case
        {"https://example.com/tag/a", true, false},       // second pattern, trimmed
        {"https://example.com/tags", true, true},
    };
    // The exclusion list holds padded entries and an all-blank one. The cases expect patterns to
    // be trimmed and matched without regard to letter case, and the blank entry to exclude
    // nothing, since /post stays followable.
    const LinkRules rules{url("https://www.example.com/"), {"/private/", "  /tag/ ", "   "}};
    for (const Case& c : cases) {
        const auto links = crawler::summarize_page_links(urls({c.link}), rules);
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].same_site, c.same_site) << c.link;
        EXPECT_EQ(links[0].followable, c.followable) << c.link;
    }
}

// All 100 keys share hash 7, so a lookup must compare the key text. A known text under another
// hash (k1 with 8) misses, and so does an unknown text under the shared hash.
TEST(UrlTable, KeysWithOneHashStayApart) {
    crawler::UrlTable<int> table;
    // Every key under one hash: the texts alone tell them apart.
    for (int i = 0; i < 100; ++i) table.get("k" + std::to_string(i), 7) = i;
    for (int i = 0; i < 100; ++i) {
        const int* v = table.find("k" + std::to_string(i), 7);
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(*v, i);
    }
    EXPECT_EQ(table.find("k100", 7), nullptr);
    EXPECT_EQ(table.find("k1", 8), nullptr);
    EXPECT_EQ(table.size(), 100u);
}

// first is a reference into the table taken before 20000 more inserts, so reading it afterwards
// relies on values keeping their addresses while the table grows.
TEST(UrlTable, ValuesStayPutWhileTheTableGrows) {
    crawler::UrlTable<std::uint64_t> table;
    std::uint64_t& first = table.get("https://example.com/", crawler::url_text_hash("https://example.com/"));
    first = 42;
    for (int i = 0; i < 20000; ++i) {
        const std::string key = "https://example.com/p" + std::to_string(i);
        // The expected count of 2 means get creates a missing entry with value zero and returns
        // that same entry on the second call.
        ++table.get(key, crawler::url_text_hash(key));
        ++table.get(key, crawler::url_text_hash(key));
    }
    EXPECT_EQ(first, 42u);
    EXPECT_EQ(table.size(), 20001u);
    // Insertion order, each counted twice.
    std::vector<std::string> keys;
    // drain visits entries in insertion order and leaves the table empty. The first entry is left
    // out of the count check because it holds 42.
    table.drain([&keys](std::string_view key, std::uint64_t& value) {
        keys.emplace_back(key);
        if (keys.size() > 1) {
            EXPECT_EQ(value, 2u) << key;
        }
    });
    ASSERT_EQ(keys.size(), 20001u);
    EXPECT_EQ(keys.front(), "https://example.com/");
    EXPECT_EQ(keys[1], "https://example.com/p0");
    EXPECT_EQ(keys.back(), "https://example.com/p19999");
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find("https://example.com/", crawler::url_text_hash("https://example.com/")), nullptr);
}

}  // namespace
