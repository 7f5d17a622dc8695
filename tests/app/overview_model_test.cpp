/*
 * Checks the pure functions behind the overview dashboard: the health-score colour bands, the
 * robots and security pills, the scan and audit progress fractions, the progress circle's label
 * and arc, and the figures, cards and steps built from an application state. Most tests list their
 * cases in a table and run each under SCOPED_TRACE, so a failure names its case. The helpers
 * meta_row and onpage_row build audit rows with or without an issue, which lets the card test
 * count the expected issues by hand.
 */
#include "app/overview_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/status_text.h"

namespace {

using app::PillSpec;
using app::PillTone;

// The title is always in range and only the description flips to TooLong, so each true row adds
// one meta issue: three of the four rows in the card test give meta_issues 3.
audit::MetaAuditRow meta_row(bool issue) {
    audit::MetaAuditRow r;
    r.title_status = audit::LengthStatus::Ok;
    r.desc_status = issue ? audit::LengthStatus::TooLong : audit::LengthStatus::Ok;
    return r;
}

// Only h1_count changes between the two forms. The schema type and a valid self canonical are the
// same for both, so the issue case is decided by two headings alone.
audit::OnPageAuditRow onpage_row(bool issue) {
    audit::OnPageAuditRow r;
    r.h1_count = issue ? 2 : 1;
    r.schema_types = {"Article"};
    r.canonical_status = audit::CanonicalStatus::ValidSelf;
    return r;
}

// Cases sit on both sides of the edges at 80 and 50. Scores of 80 and above share one colour, 50
// to 79 a second, and 49 and below a third.
TEST(OverviewModel, HealthScoreColourBands) {
    const struct {
        std::uint8_t score;
        app::Colour want;
    } cases[] = {{100, 0x16A34A}, {80, 0x16A34A}, {79, 0xD97706}, {50, 0xD97706},
                 {49, 0xDC2626},  {0, 0xDC2626}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.score));
        EXPECT_EQ(app::health_score_colour(c.score), c.want);
    }
}

TEST(OverviewModel, RobotsAndSecurityPills) {
    crawler::RobotsAudit missing;
    crawler::RobotsAudit blocked;
    blocked.found = true;
    blocked.disallow_all = true;
    crawler::RobotsAudit good;
    good.found = true;
    good.has_sitemap_directive = true;
    // disallow_all without found: the robots file was not there, nothing is blocked.
    crawler::RobotsAudit odd;
    odd.disallow_all = true;
    odd.has_sitemap_directive = true;

    const PillSpec kMissing{"robots.txt: Missing", PillTone::Amber};
    const PillSpec kBlocked{"CRITICAL: Disallow: / blocks all crawlers!", PillTone::Red};
    const PillSpec kOk{"robots.txt: OK (Crawlable)", PillTone::Green};
    const PillSpec kSitemap{"Sitemap Directive: Present", PillTone::Green};
    const PillSpec kNoSitemap{"Sitemap Directive: Missing in robots.txt", PillTone::Amber};
    const PillSpec kInsecure{"Insecure HTTP (Enable SSL/HTTPS)", PillTone::Red};
    const PillSpec kHttps{"HTTPS: Enabled", PillTone::Green};

    const struct {
        const char* name;
        const crawler::RobotsAudit& robots;
        const char* url;
        std::uint64_t pages_done;
        std::vector<PillSpec> want;
    } cases[] = {
        {"missing, nothing fetched", missing, "https://a.example", 0, {kMissing}},
        {"missing, fetched", missing, "https://a.example", 3, {kMissing, kHttps}},
        {"blocked, no sitemap line, http", blocked, "http://a.example", 0,
         {kBlocked, kNoSitemap, kInsecure}},
        {"crawlable with sitemap", good, "https://a.example", 1, {kOk, kSitemap, kHttps}},
        {"not found wins over disallow_all", odd, "https://a.example", 0, {kMissing}},
        {"URL field trimmed", good, "  http://a.example  ", 5, {kOk, kSitemap, kInsecure}},
        {"scheme only", good, "http://", 0, {kOk, kSitemap, kInsecure}},
        {"upper-case scheme is not insecure", good, "HTTP://A.EXAMPLE", 2, {kOk, kSitemap, kHttps}},
        {"too short to be http://", good, "http:/", 0, {kOk, kSitemap}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::robots_security_pills(c.robots, c.url, c.pages_done), c.want);
    }
}

TEST(OverviewModel, ScanAndAuditFractions) {
    constexpr auto kAll = app::kUnlimitedPages;
    // From the table: scan is done over limit, capped at 1, with limit 0 treated as 1. When
    // unlimited it is done over done plus pending, capped at 0.99; for example 30 over 40 is 0.75,
    // and 99 over 99 becomes 0.99. While running, the audit fraction is the scan fraction capped
    // at 0.95. Once ended it is 1 if any page was done, else 0.
    const struct {
        const char* name;
        std::uint64_t done, pending, limit;
        float scan, running, ended;
    } cases[] = {
        {"half the limit, whatever is pending", 50, 1000, 100, 0.5f, 0.5f, 1.0f},
        {"limit reached: 95% while running", 10, 0, 10, 1.0f, 0.95f, 1.0f},
        {"past the limit", 20, 0, 10, 1.0f, 0.95f, 1.0f},
        {"limit 0 counts as 1", 1, 0, 0, 1.0f, 0.95f, 1.0f},
        {"unlimited, done over known", 30, 10, kAll, 0.75f, 0.75f, 1.0f},
        {"unlimited, nothing yet", 0, 0, kAll, 0.0f, 0.0f, 0.0f},
        {"unlimited, queue empty: 0.99 at most", 99, 0, kAll, 0.99f, 0.95f, 1.0f},
        {"nothing done", 0, 5, 100, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(app::scan_progress_fraction(c.done, c.pending, c.limit), c.scan);
        EXPECT_FLOAT_EQ(app::audit_fraction(true, c.done, c.pending, c.limit), c.running);
        EXPECT_FLOAT_EQ(app::audit_fraction(false, c.done, c.pending, c.limit), c.ended);
    }
}

TEST(OverviewModel, ProgressCircleLabelsAndArc) {
    const struct {
        float f;
        const char* percent;
        const char* caption;
        app::Colour colour;
        // The point count is ceil(f times 60) segments plus one, and none for f at or below 0. For
        // example, 0.5 gives 30 segments and 31 points, and f above 1 stops at 61. The percent
        // rounds halves up, and the caption switches at 0.99.
        std::size_t points;
    } cases[] = {
        {0.0f, "0%", "Scanning", 0x2563EB, 0},
        {-0.5f, "0%", "Scanning", 0x2563EB, 0},
        {0.01f, "1%", "Scanning", 0x2563EB, 2},  // ceil(0.6) = 1 segment
        {0.5f, "50%", "Scanning", 0x2563EB, 31},
        {0.95f, "95%", "Scanning", 0x2563EB, 58},
        {0.989f, "99%", "Scanning", 0x2563EB, 61},
        {0.99f, "99%", "Complete", 0x16A34A, 61},
        {0.995f, "100%", "Complete", 0x16A34A, 61},  // halves round up
        {1.0f, "100%", "Complete", 0x16A34A, 61},
        {7.0f, "100%", "Complete", 0x16A34A, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        const auto circle = app::progress_circle(c.f);
        EXPECT_EQ(circle.percent, c.percent);
        EXPECT_EQ(circle.caption, c.caption);
        EXPECT_EQ(circle.arc_colour, c.colour);
        // ASSERT rather than EXPECT, so a wrong point count ends the test before arc[1] is read
        // below.
        ASSERT_EQ(circle.arc.size(), c.points);
        for (const auto& p : circle.arc)
            EXPECT_NEAR(std::hypot(p.x, p.y), app::kProgressRadius, 1e-3);
        // An empty arc has no front or second point to check.
        if (circle.arc.empty()) continue;
        // Starts at the top and runs clockwise (y grows downward).
        EXPECT_NEAR(circle.arc.front().x, 0.0f, 1e-4);
        EXPECT_NEAR(circle.arc.front().y, -app::kProgressRadius, 1e-4);
        // A positive x for the second point shows that the sweep leaves the top towards the right.
        EXPECT_GT(circle.arc[1].x, 0.0f);
    }
    // A quarter ends at the right, a half at the bottom.
    EXPECT_NEAR(app::progress_circle(0.25f).arc.back().x, app::kProgressRadius, 1e-3);
    EXPECT_NEAR(app::progress_circle(0.5f).arc.back().y, app::kProgressRadius, 1e-3);
}

TEST(OverviewModel, CardValuesAndSteps) {
    app::CrawlmereApp a;
    // Before any scan: zeros, pending steps, nothing found.
    {
        const auto f = app::overview_figures(a);
        EXPECT_EQ(f.health.score, 100);
        EXPECT_EQ(f.issues_found, 0u);
        EXPECT_EQ(app::issues_found_colour(f.issues_found), 0x16A34Au);
        for (const auto& card : app::kpi_cards(a, f)) EXPECT_EQ(card.value, "0") << card.title;
        for (const auto& step : app::progress_steps(a)) EXPECT_FALSE(step.done) << step.text;
        EXPECT_EQ(app::view_report_tab(a), app::Tab::TitleMeta);
    }

    a.pages_done = 12;
    a.ok_count = 9;
    a.pages.resize(4);
    a.broken_links.resize(2);
    a.redirects.resize(3);
    a.meta_rows = {meta_row(true), meta_row(false), meta_row(true), meta_row(true)};
    a.onpage_rows = {onpage_row(false), onpage_row(true), onpage_row(false), onpage_row(false)};
    a.speed_rows.resize(4);
    a.image_issues.resize(5);
    a.is_scanning = true;
    a.sitemap_xml = "<urlset/>";

    const auto f = app::overview_figures(a);
    EXPECT_EQ(f.meta_issues, 3u);
    EXPECT_EQ(f.onpage_issues, 1u);
    // issues_found sums the broken links (2), meta issues (3), on-page issues (1) and image issues
    // (5), which gives 11. Redirects and speed rows add nothing.
    EXPECT_EQ(f.issues_found, 2u + 3u + 1u + 5u);
    EXPECT_EQ(app::issues_found_colour(f.issues_found), 0xDC2626u);

    // URLs Checked comes from pages_done (12), not from the four stored pages, and Healthy comes
    // from ok_count.
    const auto cards = app::kpi_cards(a, f);
    const std::pair<std::string_view, std::string> want[] = {
        {"URLs Checked", "12"}, {"Healthy (200 OK)", "9"}, {"404 & Broken", "2"},
        {"Redirects", "3"},     {"Title & Meta", "3"},     {"On-Page Issues", "1"}};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].title, want[i].first);
        EXPECT_EQ(cards[i].value, want[i].second);
    }
    // With broken links present the report button targets BrokenLinks; with none, as before the
    // scan, it targets TitleMeta.
    EXPECT_EQ(app::view_report_tab(a), app::Tab::BrokenLinks);

    // The last step waits for the scan to end, even with a sitemap text.
    auto steps = app::progress_steps(a);
    EXPECT_TRUE(steps[0].done);
    EXPECT_TRUE(steps[1].done);
    EXPECT_FALSE(steps[2].done);
    a.is_scanning = false;
    EXPECT_TRUE(app::progress_steps(a)[2].done);
    a.sitemap_xml.clear();  // an error before any page: no sitemap text
    EXPECT_FALSE(app::progress_steps(a)[2].done);
}

}  // namespace
