#pragma once
// Duplicate-title and duplicate-description flags kept current while a scan
// appends rows, so the per-frame cost is proportional to the rows added in
// that frame rather than to all rows seen so far.
//
// Contract for the caller (the frame update):
//   - After a frame appended meta rows, call add_rows(meta_rows, first) with
//     `first` the index of the first row appended in that frame, i.e. the
//     value of size() before the frame. Only rows[first, end) are read, plus
//     at most one earlier row per new title and per new description, whose
//     flag is set when the new row is its first twin.
//   - Rows before `first` must be the rows already added, unchanged. If
//     `first` differs from size() (the list was replaced or rows were
//     skipped), the index rebuilds itself from the whole list once.
//   - Call clear() when a new scan empties the list.
// After each call the flags of every row equal what recompute_duplicates
// would write for the same list.

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "audit/rows.h"

namespace audit {

// The text two rows are compared by for duplicate titles and descriptions:
// trimmed, ASCII letters lower-cased, everything else byte for byte. Empty
// when the text has no key.
std::string duplicate_key(std::string_view text);
void duplicate_key_into(std::string& out, std::string_view text);

class DuplicateIndex {
public:
    void add_rows(std::span<MetaAuditRow> rows, std::size_t first);
    void clear();
    // Number of rows registered.
    std::size_t size() const { return added_; }

private:
    struct Entry {
        std::size_t count = 0;
        std::size_t first_row = 0;  // the row that held the key alone
    };
    // A tree rather than a hash table: a hash table that doubles stalls the
    // frame that crosses the threshold for time proportional to all rows,
    // while a tree costs a logarithmic amount on every row and never more.
    using Map = std::map<std::string, Entry, std::less<>>;

    bool register_text(Map& map, std::string_view text, std::size_t row,
                       std::span<MetaAuditRow> rows, bool MetaAuditRow::*flag);

    Map titles_;
    Map descs_;
    std::string key_;  // reused for every key
    std::size_t added_ = 0;
};

}  // namespace audit
