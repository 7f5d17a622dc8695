#pragma once
// Site-wide passes over the audit rows: duplicate titles, descriptions and
// body text, canonical and hreflang findings that only the whole crawl can
// settle, and the health score. Each pass changes only the rows it is given,
// runs in time linear in its inputs (hash maps, never pairwise comparison)
// and never fails. Implemented by duplicates.cpp (duplicates), reconcile.cpp
// (canonical and hreflang) and health.cpp (the score).

#include <cstdint>
#include <optional>
#include <span>

#include "audit/rows.h"
#include "crawler/records.h"

namespace audit {

// Rewrites dup_title and dup_desc of every row: a row is flagged when another
// row has the same non-empty title (description), compared after trimming
// and with ASCII letters folded; other characters compare byte for byte.
void recompute_duplicates(std::span<MetaAuditRow> meta_rows);

// Marks rows whose page shares its content fingerprint with a page of a
// different URL: dup_content becomes true and duplicate_of names the first
// such page in page order. Rows are matched to pages by exact URL text; a
// fingerprint of 0 means "not computed" and never matches. Never clears a
// flag that is already set.
void reconcile_duplicate_content(std::span<OnPageAuditRow> onpage_rows,
                                 std::span<const crawler::CrawledPage> pages);

// Upgrades canonical_status when the canonical target failed (PointsToError),
// redirects to a different URL (PointsToRedirect) or is a noindex page
// (PointsToNoindex), tested in that order. URLs are compared by their URL key
// (trailing "/" removed, ASCII letters folded). A redirect that only adds or
// removes a trailing slash or changes letter case does not count. Rows
// without a canonical are left alone.
void reconcile_canonical_conflicts(std::span<OnPageAuditRow> onpage_rows,
                                   std::span<const crawler::CrawledPage> pages,
                                   std::span<const crawler::RedirectLink> redirects,
                                   std::span<const crawler::BrokenLink> broken);

// Appends "Missing return link from '{lang}' ({href})" to hreflang_issues for
// every hreflang entry of a row's page that names another crawled page which
// does not list the row's page back. Appends on every call.
void reconcile_hreflang_conflicts(std::span<OnPageAuditRow> onpage_rows,
                                  std::span<const crawler::CrawledPage> pages);

// Counts critical issues, warnings and notices over the current results and
// turns them into a 0-100 score. Of `broken` and `images` only the lengths
// are used.
HealthSummary compute_health_score(std::uint64_t page_count,
                                   const std::optional<crawler::RobotsAudit>& robots,
                                   std::span<const crawler::BrokenLink> broken,
                                   std::span<const MetaAuditRow> meta_rows,
                                   std::span<const OnPageAuditRow> onpage_rows,
                                   std::span<const SpeedUrlAuditRow> speed_rows,
                                   std::span<const images::ImageAuditIssue> images);

}  // namespace audit
