/*
 * Table-driven tests for the text:: helpers. They cover UTF-8 white-space trimming and counting,
 * validation and replacement of invalid bytes, ASCII-only case folding, code-point-aware
 * truncation and locale-independent fixed formatting. Each trim case feeds trim, char_count,
 * word_count and the combined counter, and all of them must agree.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace {

// chars is measured on the trimmed text, while words is checked on the untrimmed input. Trimming
// therefore must never change the word count.
struct TrimCase {
    const char* name;
    std::string input;
    std::string trimmed;
    std::size_t chars;  // of the trimmed text
    std::size_t words;
};

TEST(Text, TrimCountAndWords) {
    // The named cases fix the edge rules. An invalid byte and a truncated sequence each count as
    // one character and do not split words. The zero-width case is neither trimmed nor a word
    // break, giving 3 characters and 1 word. White space inside the text survives trimming.
    const TrimCase cases[] = {
        {"empty", "", "", 0, 0},
        {"ascii spaces", "  hello world \t\n", "hello world", 11, 2},
        {"no-break space", "\xC2\xA0" "caf\xC3\xA9\xC2\xA0", "caf\xC3\xA9", 4, 1},
        {"ideographic space", "\xE3\x80\x80" "東京\xE3\x80\x80" "タワー\xE3\x80\x80", "東京\xE3\x80\x80" "タワー", 6, 2},
        {"zero-width space is not white space", "\xE2\x80\x8B" "a\xE2\x80\x8B", "\xE2\x80\x8B" "a\xE2\x80\x8B", 3, 1},
        {"next line and line separator", "\xC2\x85" "x\xE2\x80\xA8" "y\xE2\x80\xA9", "x\xE2\x80\xA8" "y", 3, 2},
        {"only white space", " \xE2\x80\x83\t", "", 0, 0},
        {"invalid byte counts once", "a\xFF" "b", "a\xFF" "b", 3, 1},
        {"truncated sequence is one character", "\xE2\x82", "\xE2\x82", 1, 1},
        {"mixed white space at the end", "a\xC2\xA0 \t\xE3\x80\x80\n", "a", 1, 1},
        {"truncated sequence before a space", "a\xE2\x80 ", "a\xE2\x80", 2, 1},
        {"non-ASCII last character", " \xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::trim(c.input), c.trimmed);
        EXPECT_EQ(text::char_count(c.trimmed), c.chars);
        // word_count gets the raw input, so leading and trailing white space must add no words.
        EXPECT_EQ(text::word_count(c.input), c.words);
        // The single-pass counter, given the trimmed text, must match the two separate counts.
        const auto both = text::count_chars_and_words(c.trimmed);
        EXPECT_EQ(both.chars, c.chars);
        EXPECT_EQ(both.words, c.words);
    }
}

TEST(Text, SanitizeReplacesInvalidSequences) {
    EXPECT_EQ(text::sanitize_utf8("ok \xC3\xA9"), "ok \xC3\xA9");
    // One invalid byte becomes exactly one replacement character, and the bytes around it are
    // kept.
    EXPECT_EQ(text::sanitize_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // Truncated three-byte sequence: one replacement, the next byte survives.
    EXPECT_EQ(text::sanitize_utf8("\xE2\x82" "A"), "\xEF\xBF\xBD" "A");
    // Encoded surrogate and overlong forms are invalid.
    EXPECT_EQ(text::char_count(text::sanitize_utf8("\xED\xA0\x80")), 3u);
    // Each byte of the invalid forms gets its own replacement. The three-byte surrogate gives 3
    // characters and the two-byte overlong form gives 2.
    EXPECT_EQ(text::char_count(text::sanitize_utf8("\xC0\xAF")), 2u);
    // The replacement character is itself valid, so sanitize_utf8 output passes is_valid_utf8.
    EXPECT_TRUE(text::is_valid_utf8("\xEF\xBF\xBD"));
    EXPECT_FALSE(text::is_valid_utf8("\xF5\x80\x80\x80"));
    // Long ASCII runs are skipped in blocks: a fault at any offset around a
    // block, and a sequence split across two blocks, are still seen.
    for (std::size_t at = 0; at < 20; ++at) {
        // With 24 bytes and offsets 0 to 19, the three-byte sequence lands at every position up to
        // bytes 19 to 21.
        std::string s(24, 'a');
        s.replace(at, 3, "\xE2\x82\xAC");
        EXPECT_TRUE(text::is_valid_utf8(s)) << at;
        // Overwriting the third byte leaves a truncated sequence followed by ASCII.
        s[at + 2] = 'x';
        EXPECT_FALSE(text::is_valid_utf8(s)) << at;
        // The three bytes become a single invalid byte at offset at + 1, between two ASCII
        // letters.
        s.replace(at, 3, "a\xFF" "a");
        EXPECT_FALSE(text::is_valid_utf8(s)) << at;
    }
}

TEST(Text, AsciiCaseFoldingOnly) {
    // Only A to Z are folded. The multibyte letter keeps its bytes.
    EXPECT_EQ(text::ascii_lower("HeLLo \xC3\x89"), "hello \xC3\x89");
    EXPECT_TRUE(text::iequals_ascii("WWW.Example.COM", "www.example.com"));
    // Non-ASCII bytes are compared exactly, so letters that differ only by Unicode case are
    // unequal.
    EXPECT_FALSE(text::iequals_ascii("\xC3\x89", "\xC3\xA9"));
    EXPECT_TRUE(text::ends_with_ascii_ci("/FILE.PDF", ".pdf"));
    EXPECT_TRUE(text::contains_ascii_ci("https://x.com/Tag/a", "/tAG/"));
    EXPECT_TRUE(text::contains_ascii_ci("/tag/", "/tag/"));
    // A needle longer than the haystack is no match.
    EXPECT_FALSE(text::contains_ascii_ci("/ta", "/tag/"));
    EXPECT_FALSE(text::contains_ascii_ci("/\xC3\x89/", "/\xC3\xA9/"));
}

TEST(Text, FirstCharsKeepsWholeCodePoints) {
    // Two characters are three bytes here: one one-byte character and one two-byte character.
    EXPECT_EQ(text::first_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");
    // Asking for more characters than exist returns the whole string.
    EXPECT_EQ(text::first_chars("ab", 5), "ab");
}

TEST(Text, FixedFormattingIgnoresLocale) {
    // The tie 1.25 rounds down to "1.2", and a point is expected as the separator.
    EXPECT_EQ(text::format_fixed(1.25, 1), "1.2");
    // The division runs first, and the trailing zero is kept at one decimal place.
    EXPECT_EQ(text::format_fixed(200.0 / 1024 * 1024, 1), "200.0");
    EXPECT_EQ(text::format_fixed(0.06, 1), "0.1");
}

}  // namespace
