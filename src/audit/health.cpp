// The health score: three severity counts and a 0-100 score.

#include <algorithm>
#include <cmath>
#include <limits>

#include "audit/site_audits.h"

namespace audit {

namespace {

// Disallowing the whole site adds five critical issues at once; at 4.0 per critical that is 20
// penalty points.
constexpr std::uint64_t kRobotsBlockAllPenalty = 5;
// Image issues raise warnings only up to this cap, so a site with 300 image issues adds 25
// warnings.
constexpr std::uint64_t kImageWarningCap = 25;

}  // namespace

HealthSummary compute_health_score(std::uint64_t page_count,
                                   const std::optional<crawler::RobotsAudit>& robots,
                                   std::span<const crawler::BrokenLink> broken,
                                   std::span<const MetaAuditRow> meta_rows,
                                   std::span<const OnPageAuditRow> onpage_rows,
                                   std::span<const SpeedUrlAuditRow> speed_rows,
                                   std::span<const images::ImageAuditIssue> images) {
    HealthSummary s;
    // A crawl with no pages and no broken links keeps the defaults: zero counts and a score of
    // 100.
    if (page_count == 0 && broken.empty()) return s;

    s.critical = broken.size();
    if (robots && robots->disallow_all) s.critical += kRobotsBlockAllPenalty;
    for (const MetaAuditRow& m : meta_rows) {
        // A missing title is critical and is not also counted as a warning; any other meta problem
        // adds one warning per row, however many fields are affected.
        if (m.title_status == LengthStatus::Missing) {
            ++s.critical;
        } else if (m.title_status != LengthStatus::Ok || m.desc_status != LengthStatus::Ok ||
                   m.dup_title || m.dup_desc) {
            ++s.warnings;
        }
    }
    for (const OnPageAuditRow& o : onpage_rows) {
        if (o.mixed_content_count > 0 || o.is_http) ++s.critical;
        if (o.h1_count != 1 || o.thin || o.canonical_status != CanonicalStatus::ValidSelf) {
            ++s.warnings;
        }
    }
    s.warnings += std::min<std::uint64_t>(images.size(), kImageWarningCap);
    for (const SpeedUrlAuditRow& r : speed_rows) {
        if (!r.url_issues.empty() || r.orphan || r.dead_end || !r.hsts) ++s.notices;
    }

    // Example: 10 pages, 2 critical, 6 warnings and 4 notices give a penalty of 8 + 9 + 2 = 19 and
    // a divisor of 40, so raw is 100 - 47.5 = 52.5, which rounds to 53.
    const double penalty = (static_cast<double>(s.critical) * 4.0 +
                            static_cast<double>(s.warnings) * 1.5) +
                           static_cast<double>(s.notices) * 0.5;
    // Broken links with a page count of 0 are scored as one page, so the divisor is never zero.
    const std::uint64_t pages = std::max<std::uint64_t>(page_count, 1);
    // 4 x pages as an unsigned integer; beyond its range (never for a real
    // crawl) the product is formed in floating point rather than wrapping.
    const double divisor = pages <= std::numeric_limits<std::uint64_t>::max() / 4
                               ? static_cast<double>(pages * 4)
                               : static_cast<double>(pages) * 4.0;
    double raw = 100.0 - (penalty / divisor) * 100.0;
    // Clamping keeps the value in 0-100 before the narrowing cast to uint8_t.
    raw = std::max(raw, 0.0);
    raw = std::min(raw, 100.0);
    // std::round takes halves away from zero.
    s.score = static_cast<std::uint8_t>(std::round(raw));
    return s;
}

}  // namespace audit
