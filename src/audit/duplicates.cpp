// Duplicate titles, descriptions and body text across the whole scan.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/duplicate_index.h"
#include "audit/text_map.h"
#include "audit/site_audits.h"

namespace audit {

void recompute_duplicates(std::span<MetaAuditRow> meta_rows) {
    // Sized for one key per row, so the maps never grow and each row can keep
    // a pointer to the count of its key.
    detail::TextMap<std::size_t> titles(meta_rows.size());
    detail::TextMap<std::size_t> descs(meta_rows.size());
    std::vector<const std::size_t*> title_count(meta_rows.size(), nullptr);
    std::vector<const std::size_t*> desc_count(meta_rows.size(), nullptr);
    std::string key;
    const auto count = [&key](detail::TextMap<std::size_t>& counts,
                              std::string_view text) -> const std::size_t* {
        duplicate_key_into(key, text);
        if (key.empty()) return nullptr;
        std::size_t* n = counts.try_emplace(key, 0).first;
        ++*n;
        return n;
    };
    for (std::size_t i = 0; i < meta_rows.size(); ++i) {
        title_count[i] = count(titles, meta_rows[i].title);
        desc_count[i] = count(descs, meta_rows[i].meta_description);
    }
    for (std::size_t i = 0; i < meta_rows.size(); ++i) {
        meta_rows[i].dup_title = title_count[i] != nullptr && *title_count[i] > 1;
        meta_rows[i].dup_desc = desc_count[i] != nullptr && *desc_count[i] > 1;
    }
}

void reconcile_duplicate_content(std::span<OnPageAuditRow> onpage_rows,
                                 std::span<const crawler::CrawledPage> pages) {
    if (onpage_rows.empty() || pages.empty()) return;

    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // Pages with a fingerprint, sorted by fingerprint and then page order:
    // each group is one run, in page order.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> by_fingerprint;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].content_hash != 0) {
            by_fingerprint.emplace_back(pages[i].content_hash, static_cast<std::uint32_t>(i));
        }
    }
    if (by_fingerprint.empty()) return;
    std::sort(by_fingerprint.begin(), by_fingerprint.end());

    // Per page, its group's first page and the first later page whose URL
    // text differs from that one: enough to name, for any URL, the first
    // page of the group with a different URL.
    struct Group {
        std::uint32_t first = kNone;
        std::uint32_t other = kNone;
    };
    std::vector<Group> group_of(pages.size());
    for (std::size_t run = 0; run < by_fingerprint.size();) {
        std::size_t end = run;
        while (end < by_fingerprint.size() &&
               by_fingerprint[end].first == by_fingerprint[run].first) {
            ++end;
        }
        Group g;
        g.first = by_fingerprint[run].second;
        for (std::size_t k = run + 1; k < end; ++k) {
            if (pages[by_fingerprint[k].second].url != pages[g.first].url) {
                g.other = by_fingerprint[k].second;
                break;
            }
        }
        for (std::size_t k = run; k < end; ++k) group_of[by_fingerprint[k].second] = g;
        run = end;
    }

    // The record of a URL is its last page with a fingerprint.
    detail::TextMap<std::uint32_t> record(by_fingerprint.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].content_hash == 0) continue;
        *record.try_emplace(pages[i].url, 0).first = static_cast<std::uint32_t>(i);
    }

    for (OnPageAuditRow& row : onpage_rows) {
        const std::uint32_t* page = record.find(row.url);
        if (page == nullptr) continue;
        const Group& g = group_of[*page];
        // A page is never a duplicate of itself: only a group member with a
        // different URL text marks the row.
        std::uint32_t twin = kNone;
        if (pages[g.first].url != row.url) {
            twin = g.first;
        } else if (g.other != kNone) {
            twin = g.other;
        }
        if (twin == kNone) continue;
        row.dup_content = true;
        row.duplicate_of = pages[twin].url;
    }
}

}  // namespace audit
