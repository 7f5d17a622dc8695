// Canonical and hreflang findings that need the whole crawl.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "audit/site_audits.h"
#include "audit/url_key.h"

namespace audit {

namespace {

using detail::url_key;
using KeySet = std::unordered_set<std::string>;

}  // namespace

void reconcile_canonical_conflicts(std::span<OnPageAuditRow> onpage_rows,
                                   std::span<const crawler::CrawledPage> pages,
                                   std::span<const crawler::RedirectLink> redirects,
                                   std::span<const crawler::BrokenLink> broken) {
    KeySet broken_keys;
    KeySet redirect_keys;
    KeySet noindex_keys;
    broken_keys.reserve(broken.size());
    redirect_keys.reserve(redirects.size());
    for (const auto& b : broken) broken_keys.insert(url_key(b.url));
    for (const auto& r : redirects) {
        std::string from = url_key(r.requested);
        // Only a trailing slash or letter case changed: the canonical still
        // names the page the redirect lands on.
        if (from == url_key(r.final_url)) continue;
        redirect_keys.insert(std::move(from));
    }
    for (const auto& p : pages) {
        if (p.noindex) noindex_keys.insert(url_key(p.url));
    }

    for (OnPageAuditRow& row : onpage_rows) {
        if (row.canonical.empty()) continue;
        const std::string k = url_key(row.canonical);
        if (broken_keys.contains(k)) {
            row.canonical_status = CanonicalStatus::PointsToError;
        } else if (redirect_keys.contains(k)) {
            row.canonical_status = CanonicalStatus::PointsToRedirect;
        } else if (noindex_keys.contains(k)) {
            row.canonical_status = CanonicalStatus::PointsToNoindex;
        }
    }
}

namespace {

// A (page key, href key) pair: "the page recorded under this key lists this
// href". Views point into HreflangIndex's key storage.
struct LinkPair {
    std::string_view page;
    std::string_view href;
    bool operator==(const LinkPair&) const = default;
};

struct LinkPairHash {
    std::size_t operator()(const LinkPair& p) const noexcept {
        const std::size_t a = std::hash<std::string_view>{}(p.page);
        const std::size_t b = std::hash<std::string_view>{}(p.href);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

}  // namespace

void reconcile_hreflang_conflicts(std::span<OnPageAuditRow> onpage_rows,
                                  std::span<const crawler::CrawledPage> pages) {
    if (onpage_rows.empty() || pages.empty()) return;

    // A later page with the same key replaces an earlier one, so only the
    // last page per key is recorded.
    std::vector<std::string> page_keys(pages.size());
    std::unordered_map<std::string_view, std::size_t> recorded;
    recorded.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        page_keys[i] = url_key(pages[i].url);
        recorded.insert_or_assign(std::string_view(page_keys[i]), i);
    }

    std::vector<std::vector<std::string>> href_keys(pages.size());
    std::unordered_set<LinkPair, LinkPairHash> links;
    for (const auto& [key, i] : recorded) {
        const auto& entries = pages[i].hreflang;
        if (entries.empty()) continue;
        auto& keys = href_keys[i];
        keys.reserve(entries.size());
        for (const auto& entry : entries) keys.push_back(url_key(entry.second));
        for (const std::string& h : keys) links.insert(LinkPair{key, h});
    }

    for (OnPageAuditRow& row : onpage_rows) {
        const std::string r = url_key(row.url);
        const auto own = recorded.find(r);
        if (own == recorded.end()) continue;
        const std::size_t i = own->second;
        const auto& entries = pages[i].hreflang;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const std::string_view h = href_keys[i][e];
            if (h == r) continue;  // the page names itself
            const auto target = recorded.find(h);
            if (target == recorded.end()) continue;  // not crawled
            if (links.contains(LinkPair{target->first, r})) continue;
            row.hreflang_issues.push_back("Missing return link from '" + entries[e].first +
                                          "' (" + entries[e].second + ")");
        }
    }
}

}  // namespace audit
