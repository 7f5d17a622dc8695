#pragma once
// Where the lines of a text start, so a view can draw only the lines in sight
// of a text of any length. A line ends before its "\n"; the text after the
// last "\n" is one more line (empty when the text ends with "\n"), as the
// toolkit's own text fields count lines. Offsets are bytes into the text.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace views {

struct TextLines {
    std::vector<std::size_t> starts;  // first byte of every line; starts[0] is 0
    std::size_t size = 0;             // bytes of the indexed text
    std::size_t widest = 0;           // columns of the widest line (column_count)

    std::size_t count() const { return starts.size(); }
    // Line i of text (the indexed one), without its "\n".
    std::string_view line(std::string_view text, std::size_t i) const;
    // The line holding the byte at offset (offsets at or past the end: the
    // last line).
    std::size_t line_of(std::size_t offset) const;
};

// One pass over the text; the widest line is measured only among lines whose
// byte length could beat the widest found so far. The second form reuses the
// memory of an index it replaces (a view re-indexes a growing text often).
TextLines index_lines(std::string_view text);
void index_lines(std::string_view text, TextLines& into);

// Columns the text takes in a monospace face, counted as the toolkit draws
// it: a tab is four, a carriage return none, every other character one (an
// invalid UTF-8 byte reads as one replacement character).
std::size_t column_count(std::string_view s);

// The part of a selection [begin, end) that falls on the line [first, last)
// (last is where its "\n" or the text ends): the selected bytes of the line
// and whether the selection runs on past the line's end. None when the
// selection leaves the line untouched.
struct LineSelection {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool through_end = false;
};
std::optional<LineSelection> select_on_line(std::size_t first, std::size_t last,
                                            std::size_t begin, std::size_t end);

}  // namespace views
