/*
 * Implements the shared UTF-8 rules on one decoder, next_code_point, which every counting,
 * trimming and validation routine calls for non-ASCII bytes while handling ASCII bytes directly.
 * Invalid input never fails: each routine reads it as U+FFFD exactly as the decoder does, so
 * counts, trims and sanitized output agree. The case helpers touch only A to Z, and format_fixed
 * gives locale-independent number text.
 */
#include "common/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace text {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

inline bool is_ascii_white_space(unsigned char b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D); }
}  // namespace

// Decodes with the "maximal subpart" rule: a truncated but otherwise valid
// prefix of a sequence becomes a single U+FFFD, any other bad byte one each.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    // Requires i < s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t need;
    char32_t cp;
    // lo and hi bound only the first continuation byte: the narrowed ranges reject overlong forms
    // after E0 and F0, surrogates after ED, and values above U+10FFFF after F4.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    std::size_t j = i + 1;
    for (std::size_t k = 0; k < need; ++k, ++j) {
        // Cut short by the end of s, everything consumed so far is one U+FFFD: "\xE2\x82" at the
        // end advances i by 2.
        if (j >= s.size()) {
            i = j;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(s[j]);
        const unsigned char l = (k == 0) ? lo : 0x80;
        const unsigned char h = (k == 0) ? hi : 0xBF;
        // A byte that cannot continue the sequence is not consumed: for "\xE2A" i advances by 1
        // and "A" decodes next.
        if (b < l || b > h) {
            i = j;
            return kReplacement;
        }
        // Six payload bits per continuation byte: "\xE2\x82\xAC" builds 0x2, then 0x82, then
        // 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    return cp;
}

bool is_white_space(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_view(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const auto b = static_cast<unsigned char>(s[begin]);
        if (b < 0x80) {
            if (!is_ascii_white_space(b)) break;
            ++begin;
            continue;
        }
        std::size_t j = begin;
        if (!is_white_space(next_code_point(s, j))) break;
        begin = j;
    }
    // An ASCII byte is always a whole code point, so ASCII white space can
    // be dropped from the back directly; most texts end there.
    std::size_t end = s.size();
    while (end > begin && is_ascii_white_space(static_cast<unsigned char>(s[end - 1]))) --end;
    // When the last kept byte is ASCII, no multibyte white space can follow it, so the trim is
    // done; this also covers an all-white-space text.
    if (end == begin || static_cast<unsigned char>(s[end - 1]) < 0x80)
        return s.substr(begin, end - begin);
    // Otherwise scan forward and remember the end of the last
    // non-white-space code point: walking backwards through UTF-8 is
    // error-prone on bad input.
    const std::string_view head = s.substr(0, end);
    // last is the byte just past the latest non-white-space code point; for "a" followed by U+3000
    // it stays 1, giving "a".
    std::size_t last = begin;
    for (std::size_t i = begin; i < head.size();) {
        const char32_t c = next_code_point(head, i);
        if (!is_white_space(c)) last = i;
    }
    return s.substr(begin, last - begin);
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
        } else {
            next_code_point(s, i);
        }
        ++n;
    }
    return n;
}

std::size_t word_count(std::string_view s) { return count_chars_and_words(s).words; }

TextCounts count_chars_and_words(std::string_view s) {
    TextCounts n;
    bool in_word = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        bool ws;
        if (b < 0x80) {
            ws = is_ascii_white_space(b);
            ++i;
        } else {
            ws = is_white_space(next_code_point(s, i));
        }
        // A word starts at each change from white space to non-white-space: "  hi  there" gives 2
        // words and 11 chars.
        if (!ws && !in_word) ++n.words;
        in_word = !ws;
        ++n.chars;
    }
    return n;
}

std::string_view first_chars(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    // A malformed subpart counts as one of the n, and the cut always falls on a decode boundary.
    for (std::size_t k = 0; k < n && i < s.size(); ++k) next_code_point(s, i);
    return s.substr(0, i);
}

// Only A to Z change; bytes of multibyte sequences are never in that range, so UTF-8 stays intact.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    ascii_lower_in_place(out);
    return out;
}

void ascii_lower_in_place(std::string& s) {
    for (char& c : s) c = ascii_lower(c);
}

bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool starts_with_ascii_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals_ascii(s.substr(0, prefix.size()), prefix);
}

bool ends_with_ascii_ci(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && iequals_ascii(s.substr(s.size() - suffix.size()), suffix);
}

bool contains_ascii_ci(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    if (needle.size() > haystack.size()) return false;
    // Positions whose byte does not match the needle's first letter are skipped before the full
    // comparison; last cannot underflow because the needle is no longer than the haystack.
    const char first = ascii_lower(needle[0]);
    const std::size_t last = haystack.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (ascii_lower(haystack[i]) != first) continue;
        if (iequals_ascii(haystack.substr(i + 1, needle.size() - 1), needle.substr(1))) return true;
    }
    return false;
}

// The byte count follows the range: 0x20AC is below 0x10000 and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Pages are mostly ASCII: eight bytes at a time while they are.
        std::uint64_t block = 0;
        if (s.size() - i >= sizeof block) {
            // memcpy reads eight bytes without assuming alignment; when no byte has its high bit
            // set, all eight are ASCII.
            std::memcpy(&block, s.data() + i, sizeof block);
            if ((block & 0x8080808080808080ull) == 0) {
                i += sizeof block;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        const char32_t c = next_code_point(s, i);
        // A genuine U+FFFD in the text is three bytes long.
        if (c == kReplacement && i - start != 3) return false;
        // The decoder yields U+FFFD for errors too, and a truncated sequence such as F0 90 80 also
        // consumes three bytes, so the bytes themselves must be EF BF BD.
        if (c == kReplacement && s.substr(start, 3) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

std::string sanitize_utf8(std::string_view s) {
    // Valid input is copied as is; otherwise each decoded code point is re-encoded, so every
    // invalid subpart becomes the three bytes of U+FFFD and the output can outgrow the input.
    if (is_valid_utf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 16);
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        append_utf8(out, next_code_point(s, i));
    }
    return out;
}

std::string format_fixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // to_chars fails only when the text overflows the 512-byte buffer, as with a huge value and
    // many decimals, and then "0" is returned; format_fixed(3.14159, 2) gives "3.14".
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

}  // namespace text
