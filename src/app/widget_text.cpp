/*
 * Text helpers that touch no toolkit state: truncation, label display text, choosing a font size
 * and breaking lines, with widths supplied by callbacks the caller passes.
 */
#include "app/widget_text.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"

namespace app {

std::string truncate_text(std::string_view text, std::size_t max) {
    const std::string_view head = text::first_chars(text, max);
    // When the head covers the whole text nothing was cut, so no "..." is appended.
    if (head.size() == text.size()) return std::string(text);
    std::string out(head);
    out += "...";
    return out;
}

std::string_view label_display_text(std::string_view label) {
    return label.substr(0, label.find("##"));
}

float fit_text_size(std::span<const float> sizes, float room,
                    const std::function<float(float)>& width_at) {
    // Sizes are tried in order, so width_at runs once per size until one fits; an empty list
    // returns 0.
    for (float s : sizes)
        if (width_at(s) <= room) return s;
    return sizes.empty() ? 0.0f : sizes.back();
}

std::vector<std::string_view> word_lines(std::string_view text, float room,
                                         const std::function<float(std::string_view)>& width_of) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;  // first byte of the current line
    std::size_t end = 0;    // end of its last whole word
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t word_end = std::min(text.find(' ', pos), text.size());
        // A line breaks only once it holds a word, so a lone word wider than room stays whole.
        // Example with width 1 per byte and room 3: "ab cd" gives "ab", then "cd".
        if (end > start && width_of(text.substr(start, word_end - start)) > room) {
            lines.push_back(text.substr(start, end - start));
            start = pos;
        }
        end = word_end;
        pos = text.find_first_not_of(' ', word_end);
        if (pos == std::string_view::npos) break;
        if (end == start) start = pos;  // spaces before the first word
    }
    // Empty or all-space text still yields one empty line.
    if (end > start || lines.empty()) lines.push_back(text.substr(start, end - start));
    return lines;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Letters of any script count as word characters: only ASCII punctuation
// makes a symbol word.
bool is_symbol_word(std::string_view word) {
    if (word.empty()) return false;
    for (unsigned char c : word)
        if (std::isalnum(c) || c >= 0x80) return false;
    return true;
}

}  // namespace

std::size_t break_before_symbol_word(std::string_view text, std::size_t line_start,
                                     std::size_t brk) {
    std::size_t next = brk;
    while (next < text.size() && is_blank(text[next])) ++next;
    std::size_t next_end = next;
    while (next_end < text.size() && !is_blank(text[next_end])) ++next_end;
    if (brk >= text.size() || !is_symbol_word(text.substr(next, next_end - next))) return brk;
    // The last word of the line, and whether a word stands before it.
    std::size_t end = brk;
    while (end > line_start && is_blank(text[end - 1])) --end;
    std::size_t last = end;
    while (last > line_start && !is_blank(text[last - 1])) --last;
    std::size_t before = last;
    while (before > line_start && is_blank(text[before - 1])) --before;
    // Example: in "Site Crawl & Max" with the break before "&", the break moves back to the start
    // of "Crawl", so "Crawl &" begins the next line together.
    return before > line_start ? last : brk;
}

}  // namespace app
