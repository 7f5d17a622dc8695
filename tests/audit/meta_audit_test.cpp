/*
 * Checks audit_page_meta, which trims a page's title, description and social tags, counts their
 * characters as code points and their words, and grades title and description length as a
 * LengthStatus. The boundary tables fix the thresholds: a title needs 30 to 60 characters and at
 * least three words, and a description needs 70 to 160 characters and at least eight words.
 * Further tests cover the stored trimmed texts, the has_issue and og_incomplete predicates, and
 * the status labels.
 */
#include <gtest/gtest.h>

#include <string>

#include "audit/audit.h"

namespace {

using audit::LengthStatus;

// A text of exactly `chars` code points in `words` words: words of `unit`
// (one code point each) separated by single spaces.
std::string text_of(std::size_t chars, std::size_t words, const std::string& unit = "a") {
    std::string s;
    // Letters exclude the words - 1 separating spaces; for example, 30 characters in 3 words
    // leaves 28 letters. words must be at least one.
    const std::size_t letters = chars - (words - 1);
    for (std::size_t w = 0; w < words; ++w) {
        if (w) s += ' ';
        // Spreads the letters evenly, giving one extra to each of the first letters % words words:
        // 28 letters over 3 words gives 10, 9 and 9.
        const std::size_t n = letters / words + (w < letters % words ? 1 : 0);
        for (std::size_t i = 0; i < n; ++i) s += unit;
    }
    return s;
}

// Runs the real audit on a page with only URL, title and description set.
audit::MetaAuditRow meta_for(std::string title, std::string description) {
    crawler::CrawledPage page;
    page.url = "https://example.com/";
    page.title = std::move(title);
    page.meta_description = std::move(description);
    return audit::audit_page_meta(page);
}

struct LengthCase {
    const char* name;
    std::string text;
    std::uint64_t chars;
    std::uint64_t words;
    LengthStatus status;
};

TEST(MetaAudit, TitleLengthBoundaries) {
    // Too few words takes precedence over length, so 65 characters in 2 words is TooShort, not
    // TooLong. Each invalid byte counts as one character, and a zero-width space neither separates
    // words nor is trimmed.
    const LengthCase cases[] = {
        {"30 chars, 3 words", text_of(30, 3), 30, 3, LengthStatus::Ok},
        {"29 chars", text_of(29, 3), 29, 3, LengthStatus::TooShort},
        {"30 chars, 2 words", text_of(30, 2), 30, 2, LengthStatus::TooShort},
        {"60 chars", text_of(60, 5), 60, 5, LengthStatus::Ok},
        {"61 chars", text_of(61, 5), 61, 5, LengthStatus::TooLong},
        {"65 chars in 2 words is short, not long", text_of(65, 2), 65, 2, LengthStatus::TooShort},
        {"spaces and tabs only", " \t  \t", 0, 0, LengthStatus::Missing},
        {"empty", "", 0, 0, LengthStatus::Missing},
        {"40 three-byte characters", text_of(40, 4, "\xE6\x9D\xB1"), 40, 4, LengthStatus::Ok},
        {"no-break and ideographic spaces separate and trim",
         "\xC2\xA0" + text_of(14, 1) + "\xC2\xA0" + text_of(14, 1) + "\xE3\x80\x80" +
             text_of(14, 1) + "\xE3\x80\x80",
         44, 3, LengthStatus::Ok},
        {"zero-width space joins words and is not trimmed",
         text_of(30, 3) + "\xE2\x80\x8B" + "b", 32, 3, LengthStatus::Ok},
        {"invalid bytes count one character each", text_of(28, 3) + "\xFF\xFE", 30, 3,
         LengthStatus::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The description is left empty so that only the title fields vary.
        const auto row = meta_for(c.text, "");
        EXPECT_EQ(row.title_chars, c.chars);
        EXPECT_EQ(row.title_words, c.words);
        EXPECT_EQ(row.title_status, c.status);
    }
}

TEST(MetaAudit, DescriptionLengthBoundaries) {
    // Same shape as the title table with description thresholds; the 7-word and 5-word cases show
    // the eight-word minimum applies at any length.
    const LengthCase cases[] = {
        {"70 chars, 8 words", text_of(70, 8), 70, 8, LengthStatus::Ok},
        {"70 chars, 7 words", text_of(70, 7), 70, 7, LengthStatus::TooShort},
        {"69 chars", text_of(69, 8), 69, 8, LengthStatus::TooShort},
        {"160 chars", text_of(160, 20), 160, 20, LengthStatus::Ok},
        {"161 chars", text_of(161, 20), 161, 20, LengthStatus::TooLong},
        {"200 chars in 5 words", text_of(200, 5), 200, 5, LengthStatus::TooShort},
        {"line breaks only", "\r\n\n", 0, 0, LengthStatus::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = meta_for("", c.text);
        EXPECT_EQ(row.desc_chars, c.chars);
        EXPECT_EQ(row.desc_words, c.words);
        EXPECT_EQ(row.desc_status, c.status);
    }
}

TEST(MetaAudit, StoresTrimmedTextsAndCopiesTheUrl) {
    crawler::CrawledPage page;
    page.url = "https://example.com/a ";  // copied unchanged, never trimmed
    // Spaces around the title, including non-ASCII ones, are trimmed while inner spaces stay,
    // giving 12 code points in 3 words.
    page.title = "\xE3\x80\x80 Caf\xC3\xA9 au lait \xC2\xA0";
    page.meta_description = "\t desc \n";
    page.og_title = "  OG  ";
    page.og_description = "\xE2\x80\x83" "d" "\xE2\x80\x83";
    // An all-space value trims to empty.
    page.og_image = "   ";
    page.twitter_card = " summary ";

    const auto row = audit::audit_page_meta(page);
    EXPECT_EQ(row.url, "https://example.com/a ");
    EXPECT_EQ(row.title, "Caf\xC3\xA9 au lait");
    EXPECT_EQ(row.title_chars, 12u);
    EXPECT_EQ(row.title_words, 3u);
    EXPECT_EQ(row.meta_description, "desc");
    EXPECT_EQ(row.og_title, "OG");
    EXPECT_EQ(row.og_description, "d");
    EXPECT_EQ(row.og_image, "");
    EXPECT_EQ(row.twitter_card, "summary");
    // A single audited page has no other row to match, so both duplicate flags start false.
    EXPECT_FALSE(row.dup_title);
    EXPECT_FALSE(row.dup_desc);
}

TEST(MetaAudit, IssuePredicates) {
    // The baseline sits inside every length band and fills all three Open Graph fields, so each
    // block below changes just one thing.
    auto healthy = meta_for(text_of(40, 5), text_of(120, 15));
    healthy.og_title = "t";
    healthy.og_description = "d";
    healthy.og_image = "i";
    ASSERT_FALSE(healthy.has_issue());
    ASSERT_FALSE(healthy.og_incomplete());

    {
        auto row = healthy;  // Open Graph and Twitter play no part in has_issue
        row.og_title.clear();
        row.twitter_card.clear();
        EXPECT_FALSE(row.has_issue());
        EXPECT_TRUE(row.og_incomplete());
    }
    {
        auto row = healthy;  // a missing twitter card alone is complete
        row.twitter_card.clear();
        EXPECT_FALSE(row.og_incomplete());
    }
    // Pointer-to-member loop clears each remaining Open Graph field in turn; any one of them empty
    // makes og_incomplete true.
    for (auto field : {&audit::MetaAuditRow::og_description, &audit::MetaAuditRow::og_image}) {
        auto row = healthy;
        row.*field = "";
        EXPECT_TRUE(row.og_incomplete());
    }
    {
        auto row = healthy;
        row.dup_desc = true;
        EXPECT_TRUE(row.has_issue());
    }
    {
        auto row = healthy;
        row.dup_title = true;
        EXPECT_TRUE(row.has_issue());
    }
    {
        auto row = healthy;
        row.title_status = LengthStatus::TooLong;
        EXPECT_TRUE(row.has_issue());
    }
    {
        auto row = healthy;
        row.desc_status = LengthStatus::Missing;
        EXPECT_TRUE(row.has_issue());
    }
}

TEST(MetaAudit, StatusLabels) {
    EXPECT_EQ(audit::label(LengthStatus::Missing), "Missing");
    EXPECT_EQ(audit::label(LengthStatus::TooShort), "Too Short");
    EXPECT_EQ(audit::label(LengthStatus::TooLong), "Too Long");
    EXPECT_EQ(audit::label(LengthStatus::Ok), "OK");
}

}  // namespace
