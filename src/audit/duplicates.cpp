// Duplicate titles, descriptions and body text across the whole scan.

#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audit/duplicate_index.h"
#include "audit/site_audits.h"

namespace audit {

namespace {

using KeyCounts = std::unordered_map<std::string_view, std::size_t>;

// Keys are computed once per row; the maps hold views into `keys`, which is
// sized up front so the views stay valid.
void count_keys(std::vector<std::string>& keys, KeyCounts& counts) {
    counts.reserve(keys.size());
    for (const std::string& k : keys) {
        if (!k.empty()) ++counts[k];
    }
}

bool is_shared(const std::string& key, const KeyCounts& counts) {
    if (key.empty()) return false;
    const auto it = counts.find(key);
    return it != counts.end() && it->second > 1;
}

}  // namespace

void recompute_duplicates(std::span<MetaAuditRow> meta_rows) {
    std::vector<std::string> title_keys(meta_rows.size());
    std::vector<std::string> desc_keys(meta_rows.size());
    for (std::size_t i = 0; i < meta_rows.size(); ++i) {
        title_keys[i] = duplicate_key(meta_rows[i].title);
        desc_keys[i] = duplicate_key(meta_rows[i].meta_description);
    }
    KeyCounts titles;
    KeyCounts descs;
    count_keys(title_keys, titles);
    count_keys(desc_keys, descs);
    for (std::size_t i = 0; i < meta_rows.size(); ++i) {
        meta_rows[i].dup_title = is_shared(title_keys[i], titles);
        meta_rows[i].dup_desc = is_shared(desc_keys[i], descs);
    }
}

void reconcile_duplicate_content(std::span<OnPageAuditRow> onpage_rows,
                                 std::span<const crawler::CrawledPage> pages) {
    if (onpage_rows.empty() || pages.empty()) return;

    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // Per fingerprint, the first page holding it and the first later page
    // whose URL text differs from that one: enough to name, for any URL, the
    // first page of the group with a different URL.
    struct Group {
        std::size_t first = kNone;
        std::size_t other = kNone;
    };
    std::unordered_map<std::uint64_t, Group> groups;
    std::unordered_map<std::string_view, std::uint64_t> fingerprint_of;
    groups.reserve(pages.size());
    fingerprint_of.reserve(pages.size());

    for (std::size_t i = 0; i < pages.size(); ++i) {
        const crawler::CrawledPage& page = pages[i];
        if (page.content_hash == 0) continue;
        Group& g = groups[page.content_hash];
        if (g.first == kNone) {
            g.first = i;
        } else if (g.other == kNone && pages[g.first].url != page.url) {
            g.other = i;
        }
        fingerprint_of.insert_or_assign(std::string_view(page.url), page.content_hash);
    }
    if (fingerprint_of.empty()) return;

    for (OnPageAuditRow& row : onpage_rows) {
        const auto fp = fingerprint_of.find(row.url);
        if (fp == fingerprint_of.end()) continue;
        const Group& g = groups.find(fp->second)->second;
        // A page is never a duplicate of itself: only a group member with a
        // different URL text marks the row.
        std::size_t twin = kNone;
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
