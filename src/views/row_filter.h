#pragma once
// The rows a result tab shows: its filter, then its search, over the source
// list. The result is a list of indices into the source list, in source order;
// the tabs keep it between frames until the list, the filter or the query
// changes (views/tab_rows.h), and the table, the empty-state choice and both
// exports of a frame read the same list.
//
// A query is the search text trimmed of Unicode white space with its ASCII
// letters lower-cased; every other byte stays as typed, so a non-ASCII
// capital matches only itself. A field matches when, with its own ASCII
// letters lower-cased, it contains the query; the empty query matches every
// row.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace views {

// The query of a search field's text.
std::string make_query(std::string_view search_text);

// field, ASCII letters folded, contains query (already made by make_query).
bool field_contains(std::string_view field, std::string_view query);

// The positions in rows of the rows that pass filter and then search, in
// order. filter(row) and search(row) are the tab's tests; search is asked
// only about rows that passed the filter.
template <class Row, class Filter, class Search>
std::vector<std::size_t> select_rows(std::span<const Row> rows, Filter&& filter, Search&& search) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (filter(rows[i]) && search(rows[i])) shown.push_back(i);
    return shown;
}

// The records at the shown positions, in order, for the export row builders.
template <class Row>
std::vector<const Row*> rows_at(std::span<const Row> rows, std::span<const std::size_t> shown) {
    std::vector<const Row*> out;
    out.reserve(shown.size());
    for (std::size_t i : shown) out.push_back(&rows[i]);
    return out;
}

}  // namespace views
