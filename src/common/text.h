#pragma once
// UTF-8 text rules shared by every module: white space is the Unicode
// White_Space set, lengths are counted in code points, words are runs of
// non-white-space, case folding touches ASCII letters only. Invalid UTF-8 is
// read as U+FFFD (one per maximal invalid subpart, so a truncated sequence is
// one character) and never fails.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Decodes one code point at s[i], advancing i. A sequence cut short (by the
// end of s or by a byte that cannot continue it) yields one U+FFFD for all of
// its valid leading bytes; any other malformed, overlong or surrogate byte
// yields U+FFFD and advances by one.
char32_t next_code_point(std::string_view s, std::size_t& i);

bool is_white_space(char32_t c);

// Trimmed view of s (Unicode White_Space at both ends).
std::string_view trim_view(std::string_view s);
std::string trim(std::string_view s);

// Number of code points (each U+FFFD the decoder yields counts one).
std::size_t char_count(std::string_view s);

// Number of maximal runs of non-white-space code points.
std::size_t word_count(std::string_view s);

// Both counts in one pass.
struct TextCounts {
    std::size_t chars = 0;
    std::size_t words = 0;
};
TextCounts count_chars_and_words(std::string_view s);

// First n code points of s (byte-exact prefix).
std::string_view first_chars(std::string_view s, std::size_t n);

char ascii_lower(char c);
std::string ascii_lower(std::string_view s);
void ascii_lower_in_place(std::string& s);
bool iequals_ascii(std::string_view a, std::string_view b);
bool starts_with_ascii_ci(std::string_view s, std::string_view prefix);
bool ends_with_ascii_ci(std::string_view s, std::string_view suffix);
// needle occurs in haystack, ASCII letters compared without case.
bool contains_ascii_ci(std::string_view haystack, std::string_view needle);

// Replaces invalid UTF-8 with U+FFFD, as the decoder reads it.
std::string sanitize_utf8(std::string_view s);
bool is_valid_utf8(std::string_view s);

void append_utf8(std::string& out, char32_t c);

// Locale-independent fixed-point formatting ("{:.1}" and friends).
std::string format_fixed(double value, int decimals);

}  // namespace text
