// Canonical and hreflang findings that need the whole crawl. URLs from
// different lists are compared by their URL key.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audit/site_audits.h"
#include "audit/text_map.h"
#include "audit/url_flags.h"
#include "crawler/url_helpers.h"

namespace audit {

void reconcile_canonical_conflicts(std::span<OnPageAuditRow> onpage_rows,
                                   std::span<const crawler::CrawledPage> pages,
                                   std::span<const crawler::RedirectLink> redirects,
                                   std::span<const crawler::BrokenLink> broken) {
    // A redirect that only changes a trailing slash or letter case does not
    // count: the canonical still names the page the redirect lands on.
    const detail::UrlFlags flags(crawler::url_key, pages, broken, redirects);

    for (OnPageAuditRow& row : onpage_rows) {
        if (row.canonical.empty()) continue;
        const std::uint8_t f = flags.of(row.canonical);
        if (f & detail::kUrlBroken) {
            row.canonical_status = CanonicalStatus::PointsToError;
        } else if (f & detail::kUrlRedirected) {
            row.canonical_status = CanonicalStatus::PointsToRedirect;
        } else if (f & detail::kUrlNoindex) {
            row.canonical_status = CanonicalStatus::PointsToNoindex;
        }
    }
}

void reconcile_hreflang_conflicts(std::span<OnPageAuditRow> onpage_rows,
                                  std::span<const crawler::CrawledPage> pages) {
    if (onpage_rows.empty() || pages.empty()) return;

    // URL keys are interned to dense ids, so "page p lists href h" is one
    // 64-bit number.
    constexpr std::uint32_t kNoPage = static_cast<std::uint32_t>(-1);
    detail::TextMap<std::uint32_t> ids(pages.size());
    std::vector<std::uint32_t> page_of_id;  // id -> recorded page index, or kNoPage
    page_of_id.reserve(pages.size());
    const auto intern = [&](std::string_view url) {
        const auto [id, inserted] = ids.try_emplace(
            crawler::url_key(url), static_cast<std::uint32_t>(page_of_id.size()));
        if (inserted) page_of_id.push_back(kNoPage);
        return *id;
    };

    // A later page with the same key replaces an earlier one.
    std::vector<std::uint32_t> page_id(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        page_id[i] = intern(pages[i].url);
        page_of_id[page_id[i]] = static_cast<std::uint32_t>(i);
    }

    // Href keys of the recorded pages, flattened: the entries of page i are
    // href_id[href_begin[i] .. href_begin[i + 1]).
    std::vector<std::uint32_t> href_id;
    std::vector<std::size_t> href_begin(pages.size() + 1, 0);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        href_begin[i] = href_id.size();
        if (page_of_id[page_id[i]] != i) continue;
        for (const auto& entry : pages[i].hreflang) href_id.push_back(intern(entry.second));
    }
    href_begin[pages.size()] = href_id.size();

    const auto link = [](std::uint32_t page, std::uint32_t href) {
        return (static_cast<std::uint64_t>(page) << 32) | href;
    };
    std::vector<std::uint64_t> links;
    links.reserve(href_id.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (std::size_t k = href_begin[i]; k < href_begin[i + 1]; ++k) {
            links.push_back(link(page_id[i], href_id[k]));
        }
    }
    std::sort(links.begin(), links.end());

    for (OnPageAuditRow& row : onpage_rows) {
        const std::uint32_t* own = ids.find(crawler::url_key(row.url));
        if (own == nullptr || page_of_id[*own] == kNoPage) continue;
        const std::uint32_t r = *own;
        const std::size_t i = page_of_id[r];
        const auto& entries = pages[i].hreflang;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const std::uint32_t h = href_id[href_begin[i] + e];
            if (h == r) continue;                    // the page names itself
            if (page_of_id[h] == kNoPage) continue;  // not crawled
            if (std::binary_search(links.begin(), links.end(), link(h, r))) continue;
            row.hreflang_issues.push_back("Missing return link from '" + entries[e].first +
                                          "' (" + entries[e].second + ")");
        }
    }
}

}  // namespace audit
