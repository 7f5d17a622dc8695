#include "views/row_filter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/text.h"

namespace views {

namespace {

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The field bytes at p, ASCII letters folded, equal the query.
inline bool equal_folded(const char* p, std::string_view query) {
    for (std::size_t j = 0; j < query.size(); ++j)
        if (fold(p[j]) != query[j]) return false;
    return true;
}

#if defined(__SSE2__)
// Start positions i .. i+15 whose first and last query bytes match.
inline unsigned candidates(const char* at, std::size_t k, __m128i want_first, __m128i want_last,
                           __m128i fold_first, __m128i fold_last) {
    const __m128i a =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), fold_first);
    const __m128i b =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k - 1)), fold_last);
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(a, want_first), _mm_cmpeq_epi8(b, want_last))));
}
#endif

}  // namespace

std::string make_query(std::string_view search_text) {
    return text::ascii_lower(text::trim_view(search_text));
}

bool field_contains(std::string_view field, std::string_view query) {
    const std::size_t k = query.size();
    if (k == 0) return true;
    if (k > field.size()) return false;
    const char* s = field.data();
    const std::size_t starts = field.size() - k + 1;  // positions where the query could begin
#if defined(__SSE2__)
    // Every search of every frame runs through here, over every row: test 16
    // start positions at once for the query's first and last byte, then check
    // the candidates. OR-ing 0x20 folds exactly the two cases of a letter onto
    // its small letter and nothing else onto it; other bytes compare as they
    // are. The last block overlaps the one before it rather than falling back
    // to single bytes.
    if (starts >= 16) {
        const char first = query[0];
        const char last = query[k - 1];
        const __m128i want_first = _mm_set1_epi8(first);
        const __m128i want_last = _mm_set1_epi8(last);
        const __m128i fold_first = _mm_set1_epi8(is_lower_letter(first) ? 0x20 : 0);
        const __m128i fold_last = _mm_set1_epi8(is_lower_letter(last) ? 0x20 : 0);
        for (std::size_t i = 0;; i += 16) {
            if (i + 16 > starts) i = starts - 16;
            unsigned mask = candidates(s + i, k, want_first, want_last, fold_first, fold_last);
            while (mask != 0) {
                if (equal_folded(s + i + static_cast<std::size_t>(__builtin_ctz(mask)), query))
                    return true;
                mask &= mask - 1;
            }
            if (i + 16 == starts) return false;
        }
    }
#endif
    const char first = query[0];
    for (std::size_t i = 0; i < starts; ++i)
        if (fold(s[i]) == first && equal_folded(s + i, query)) return true;
    return false;
}

}  // namespace views
