#include "views/row_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"

namespace {

TEST(MakeQuery, TrimsUnicodeWhiteSpaceAndFoldsAsciiOnly) {
    struct Case {
        const char* name;
        std::string search;
        std::string want;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"spaces only", "   \t ", ""},
        {"no-break spaces are white space too", "\xC2\xA0" "Blog\xE2\x80\x83", "blog"},
        {"inner spaces stay", "  Old  Path ", "old  path"},
        {"non-ASCII capital stays", "\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // ÉTÉ -> ÉtÉ
        {"digits and punctuation stay", " /Page-404?x=1 ", "/page-404?x=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(views::make_query(c.search), c.want);
    }
}

TEST(FieldContains, FoldsTheFieldsAsciiLettersOnly) {
    struct Case {
        const char* field;
        const char* query;  // as make_query leaves it
        bool want;
    };
    const Case cases[] = {
        {"https://Example.com/BLOG", "blog", true},
        {"anything", "", true},
        {"", "a", false},
        {"ab", "abc", false},
        {"abc", "abc", true},
        {"xxabc", "abc", true},                          // at the very end
        {"aaab", "aab", true},                           // a false start just before
        {"AaAaB", "aab", true},                          // false starts in both cases
        {"ABA", "ba", true},
        {"http 404", "404", true},                       // non-letter first byte
        {"http 40", "404", false},
        {"caf\xC3\x89", "caf\xC3\xA9", false},           // É is not folded to é
        {"caf\xC3\x89", "caf\xC3\x89", true},            // ... it matches only itself
        {"caf\xC3\xA9", "caf\xC3\x89", false},
        {"[brackets] & %s", "%s", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " / " + c.query);
        EXPECT_EQ(views::field_contains(c.field, c.query), c.want);
    }
}

// The search is on every frame's path, with a hand-made scan 16 bytes at a
// time: compare it with the plain definition on many random texts over a tiny
// alphabet, where false starts and both letter cases are everywhere ("@" and
// "`" differ from each other only in the bit that folds letters). Fields up to
// 40 bytes take both the wide scan and the byte-by-byte tail.
TEST(FieldContains, AgreesWithLowerCasedFind) {
    std::mt19937 rng(7);
    const std::string alphabet = "aAbB4@`\xC3";
    auto random_text = [&](std::size_t max_len) {
        std::string s(rng() % (max_len + 1), ' ');
        for (char& ch : s) ch = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int i = 0; i < 50000; ++i) {
        const std::string field = random_text(40);
        const std::string query = text::ascii_lower(random_text(4));
        const bool want = text::ascii_lower(field).find(query) != std::string::npos;
        ASSERT_EQ(views::field_contains(field, query), want) << field << " / " << query;
    }
}

TEST(SelectRows, FilterFirstThenSearchInSourceOrder) {
    const std::vector<int> rows = {5, 12, 7, 20, 3, 14};
    std::vector<int> searched;
    const auto shown = views::select_rows(
        std::span<const int>(rows), [](int v) { return v > 4; },
        [&](int v) {
            searched.push_back(v);
            return v % 2 == 0;
        });
    EXPECT_EQ(shown, (std::vector<std::size_t>{1, 3, 5}));
    // The search is never asked about a row the filter dropped.
    EXPECT_EQ(searched, (std::vector<int>{5, 12, 7, 20, 14}));
    const auto ptrs = views::rows_at(std::span<const int>(rows), shown);
    ASSERT_EQ(ptrs.size(), 3u);
    EXPECT_EQ(ptrs[0], &rows[1]);
    EXPECT_EQ(ptrs[2], &rows[5]);
}

}  // namespace
