#pragma once
// Byte classes and scanning loops shared by the tokenizer's states
// (internal to the parser).

#include <array>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace crawler::html::scan {

inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Byte classes for the scanning loops.
enum : std::uint8_t {
    kWs = 1,              // tab, LF, FF, space
    kTagNameStop = 2,     // ends the plain part of a tag name
    kAttrNameStop = 4,    // ends the plain part of an attribute name
    kUnquotedStop = 8,    // ends the plain part of an unquoted attribute value
    kAlpha = 16,
    kAlnum = 32,
    kHex = 64,
};

constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> t{};
    for (const unsigned char c : {'\t', '\n', '\f', ' '}) t[c] |= kWs | kTagNameStop | kAttrNameStop | kUnquotedStop;
    for (const unsigned char c : {'/', '>', '\0'}) t[c] |= kTagNameStop | kAttrNameStop;
    t['='] |= kAttrNameStop;
    for (const unsigned char c : {'&', '>', '\0'}) t[c] |= kUnquotedStop;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kTagNameStop | kAttrNameStop | kAlpha | kAlnum;
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= kAlpha | kAlnum;
    for (int c = '0'; c <= '9'; ++c) t[c] |= kAlnum | kHex;
    for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
    for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kClass = make_classes();

inline bool has(char c, std::uint8_t cls) { return (kClass[static_cast<unsigned char>(c)] & cls) != 0; }
inline bool is_ws(char c) { return has(c, kWs); }
inline bool is_alpha(char c) { return has(c, kAlpha); }
inline bool is_alnum(char c) { return has(c, kAlnum); }
inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline char lower(char c) { return is_upper(c) ? static_cast<char>(c + 32) : c; }

inline const char* skip_plain(const char* p, const char* end, std::uint8_t stop) {
    while (p < end && !has(*p, stop)) ++p;
    return p;
}

// First byte in [p, end) that is a, b or c; end when there is none. Runs of
// plain text are where a page spends its bytes, so this goes 16 at a time.
inline const char* find3(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                       _mm_cmpeq_epi8(x, vc));
        if (const int mask = _mm_movemask_epi8(m)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != a && *p != b && *p != c) ++p;
    return p;
}

inline bool starts_with_ci(const char* p, const char* end, std::string_view upper_word) {
    if (static_cast<std::size_t>(end - p) < upper_word.size()) return false;
    for (std::size_t i = 0; i < upper_word.size(); ++i)
        if ((p[i] & ~0x20) != upper_word[i] || !is_alpha(p[i])) return false;
    return true;
}

}  // namespace crawler::html::scan
