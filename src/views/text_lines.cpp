/*
 * Line lookups rely on starts being sorted and beginning at 0, which index_lines keeps by pushing
 * each start in text order.
 */
#include "views/text_lines.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

namespace views {

std::string_view TextLines::line(std::string_view text, std::size_t i) const {
    const std::size_t first = std::min(starts[i], text.size());
    const std::size_t last = i + 1 < starts.size() ? starts[i + 1] - 1 : size;
    return text.substr(first, std::min(last, text.size()) - first);
}

std::size_t TextLines::line_of(std::size_t offset) const {
    const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::size_t column_count(std::string_view s) {
    std::size_t columns = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        unsigned int c = 0;
        p += std::max(1, ImTextCharFromUtf8(&c, p, end));
        if (c == '\t') columns += 4;
        else if (c != '\r') ++columns;
    }
    return columns;
}

TextLines index_lines(std::string_view text) {
    TextLines t;
    index_lines(text, t);
    return t;
}

void index_lines(std::string_view text, TextLines& t) {
    t.starts.clear();
    t.widest = 0;
    t.size = text.size();
    t.starts.push_back(0);
    if (text.empty()) return;
    const char* base = text.data();
    const char* end = base + text.size();
    const char* p = base;
    // A line has at most one column per byte, four per byte with tabs: only
    // a line long enough to beat the widest so far is decoded.
    const std::size_t per_byte = std::memchr(base, '\t', text.size()) ? 4 : 1;
    const auto measure = [&](const char* first, const char* last) {
        const auto bytes = static_cast<std::size_t>(last - first);
        if (bytes * per_byte > t.widest) t.widest = std::max(t.widest, column_count({first, bytes}));
    };
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* line_end = nl ? static_cast<const char*>(nl) : end;
        measure(p, line_end);
        if (!nl) break;
        p = line_end + 1;
        // A text ending in "\n" pushes a start equal to its size here and then leaves the loop,
        // which gives the empty last line.
        t.starts.push_back(static_cast<std::size_t>(p - base));
    }
}

std::optional<LineSelection> select_on_line(std::size_t first, std::size_t last,
                                            std::size_t begin, std::size_t end) {
    // A selection that starts exactly at last still matches, so one that begins on the "\n" marks
    // the line through its end.
    if (begin >= end || end <= first || begin > last) return std::nullopt;
    LineSelection s;
    s.begin = std::max(begin, first);
    s.end = std::min(end, last);
    s.through_end = end > last;
    return s;
}

}  // namespace views
