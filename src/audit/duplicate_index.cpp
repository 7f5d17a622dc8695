/*
 * Keeps the duplicate-title and duplicate-description flags current as rows arrive. Each new row's
 * title and description go through register_text, which counts its normalised key in one of two
 * maps and remembers the first row holding it. added_ lets the next call spot a replaced list and
 * rebuild.
 */
#include "audit/duplicate_index.h"

#include "common/text.h"

namespace audit {

void duplicate_key_into(std::string& out, std::string_view text) {
    out.assign(text::trim_view(text));
    text::ascii_lower_in_place(out);
}

std::string duplicate_key(std::string_view text) {
    std::string key;
    duplicate_key_into(key, text);
    return key;
}

bool DuplicateIndex::register_text(Map& map, std::string_view text, std::size_t row,
                                   std::span<MetaAuditRow> rows, bool MetaAuditRow::*flag) {
    duplicate_key_into(key_, text);
    // Blank or whitespace-only texts are never counted, so rows without a title or description are
    // never flagged.
    if (key_.empty()) return false;
    auto it = map.find(key_);
    if (it == map.end()) it = map.emplace(key_, Entry{0, row}).first;
    Entry& e = it->second;
    ++e.count;
    // The row that held the key alone becomes a duplicate with its first
    // twin; later twins find it flagged already.
    if (e.count == 2) rows[e.first_row].*flag = true;
    return e.count > 1;
}

void DuplicateIndex::add_rows(std::span<MetaAuditRow> rows, std::size_t first) {
    // Example: added_ 10 but first 12 clears both maps and rescans from row 0.
    if (first != added_ || first > rows.size()) {
        clear();
        first = 0;
    }
    for (std::size_t i = first; i < rows.size(); ++i) {
        MetaAuditRow& row = rows[i];
        row.dup_title = register_text(titles_, row.title, i, rows, &MetaAuditRow::dup_title);
        row.dup_desc =
            register_text(descs_, row.meta_description, i, rows, &MetaAuditRow::dup_desc);
    }
    added_ = rows.size();
}

void DuplicateIndex::clear() {
    titles_.clear();
    descs_.clear();
    added_ = 0;
}

}  // namespace audit
