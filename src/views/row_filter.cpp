#include "views/row_filter.h"

#include <cstring>

#include "common/text.h"

namespace views {

std::string make_query(std::string_view search_text) {
    return text::ascii_lower(text::trim_view(search_text));
}

bool field_contains(std::string_view field, std::string_view query) {
    if (query.empty()) return true;
    if (query.size() > field.size()) return false;
    // The query holds no ASCII capital, so a field byte matches a query byte
    // when its lower-case form equals it. Candidates for the first byte are
    // found with memchr (both cases of a letter), which keeps a 100,000-row
    // search well inside a frame.
    const char first = query[0];
    const bool letter = first >= 'a' && first <= 'z';
    const char upper = letter ? static_cast<char>(first - 32) : first;
    const char* p = field.data();
    const char* const last = field.data() + (field.size() - query.size());
    const std::size_t span = static_cast<std::size_t>(last - p) + 1;
    const char* next_lower = static_cast<const char*>(std::memchr(p, first, span));
    const char* next_upper =
        letter ? static_cast<const char*>(std::memchr(p, upper, span)) : nullptr;
    while (next_lower != nullptr || next_upper != nullptr) {
        const bool take_lower =
            next_upper == nullptr || (next_lower != nullptr && next_lower < next_upper);
        const char* at = take_lower ? next_lower : next_upper;
        std::size_t k = 1;
        while (k < query.size() && text::ascii_lower(at[k]) == query[k]) ++k;
        if (k == query.size()) return true;
        const char* from = at + 1;
        const std::size_t rest = from <= last ? static_cast<std::size_t>(last - from) + 1 : 0;
        const char* next =
            rest == 0 ? nullptr
                      : static_cast<const char*>(std::memchr(from, take_lower ? first : upper, rest));
        (take_lower ? next_lower : next_upper) = next;
    }
    return false;
}

}  // namespace views
