/*
 * Turns the application state into plain values for the overview dashboard: the pill texts and
 * tones, the colour bands, the metric-card values, the fixed quick-action table, the progress
 * fraction and the points of the progress arc. overview_figures does the counting; kpi_cards takes
 * its result, so callers compute the figures first and pass them in. Every function reads const
 * state or plain values and returns a new value, except quick_actions, which returns a static
 * table.
 */
#include "app/overview_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/status_text.h"
#include "audit/site_audits.h"
#include "common/text.h"

namespace app {

std::vector<PillSpec> robots_security_pills(const crawler::RobotsAudit& robots,
                                            std::string_view url_input,
                                            std::uint64_t pages_done) {
    std::vector<PillSpec> pills;
    if (!robots.found) pills.push_back({"robots.txt: Missing", PillTone::Amber});
    else if (robots.disallow_all)
        pills.push_back({"CRITICAL: Disallow: / blocks all crawlers!", PillTone::Red});
    else pills.push_back({"robots.txt: OK (Crawlable)", PillTone::Green});

    if (robots.found) {
        if (robots.has_sitemap_directive)
            pills.push_back({"Sitemap Directive: Present", PillTone::Green});
        else pills.push_back({"Sitemap Directive: Missing in robots.txt", PillTone::Amber});
    }

    // Exact lower-case bytes: "HTTP://" typed in capitals is not flagged.
    if (text::trim_view(url_input).starts_with("http://"))
        pills.push_back({"Insecure HTTP (Enable SSL/HTTPS)", PillTone::Red});
    else if (pages_done != 0) pills.push_back({"HTTPS: Enabled", PillTone::Green});
    return pills;
}

// For example, 80 is green, 79 and 50 are amber, and 49 is red.
Colour health_score_colour(std::uint8_t score) {
    if (score >= 80) return 0x16A34A;
    if (score >= 50) return 0xD97706;
    return 0xDC2626;
}

std::array<PillSpec, 3> health_pills(const audit::HealthSummary& h) {
    return {PillSpec{"Critical: " + std::to_string(h.critical), PillTone::Red},
            PillSpec{"Warnings: " + std::to_string(h.warnings), PillTone::Amber},
            PillSpec{"Notices: " + std::to_string(h.notices), PillTone::Blue}};
}

OverviewFigures overview_figures(const CrawlmereApp& a) {
    OverviewFigures f;
    // The health score is given the number of stored pages, not pages_done.
    f.health = audit::compute_health_score(a.pages.size(), a.robots_audit, a.broken_links,
                                           a.meta_rows, a.onpage_rows, a.speed_rows,
                                           a.image_issues);
    f.meta_issues = meta_issue_count(a);
    // count_if yields a signed count, which is cast to the unsigned field.
    f.onpage_issues = static_cast<std::uint64_t>(std::count_if(
        a.onpage_rows.begin(), a.onpage_rows.end(), [](const auto& r) { return r.has_issue(); }));
    // A plain sum, so a page with both a meta issue and an on-page issue counts twice.
    f.issues_found = a.broken_links.size() + f.meta_issues + f.onpage_issues + a.image_issues.size();
    return f;
}

std::array<KpiCardSpec, 6> kpi_cards(const CrawlmereApp& a, const OverviewFigures& f) {
    auto n = [](std::uint64_t v) { return std::to_string(v); };
    return {
        KpiCardSpec{"URLs Checked", n(a.pages_done), 0xEFF6FF, 0xBFDBFE, 0x2563EB,
                    "05_Metric_URLs_Checked.png"},
        KpiCardSpec{"Healthy (200 OK)", n(a.ok_count), 0xECFDF5, 0xA7F3D0, 0x16A34A,
                    "06_Metric_Healthy_Pages.png"},
        KpiCardSpec{"404 & Broken", n(a.broken_links.size()), 0xFEF2F2, 0xFECACA, 0xDC2626,
                    "07_Metric_Broken_Links.png"},
        KpiCardSpec{"Redirects", n(a.redirects.size()), 0xF5F3FF, 0xDDD6FE, 0x7C3AED,
                    "08_Metric_Redirects.png"},
        KpiCardSpec{"Title & Meta", n(f.meta_issues), 0xF0FDF4, 0xBBF7D0, 0x15803D,
                    "09_Metric_Title_Meta_Issues.png"},
        KpiCardSpec{"On-Page Issues", n(f.onpage_issues), 0xFFF7ED, 0xFED7AA, 0xD97706,
                    "10_Metric_On_Page_Issues.png"},
    };
}

const std::array<QuickAction, 8>& quick_actions() {
    // The table is built on the first call and returned by reference afterwards; its order is the
    // tiles' column order.
    static const std::array<QuickAction, 8> kActions = {{
        {"404 & Broken\nLinks", "11_QuickAction_Broken_Links.png", Tab::BrokenLinks},
        {"Redirects\n(301/302)", "12_QuickAction_Redirects.png", Tab::Redirects},
        {"Title & Meta\nAudit", "13_QuickAction_Title_Meta_Audit.png", Tab::TitleMeta},
        {"On-Page &\nCourse Rules", "14_QuickAction_OnPage_Rules.png", Tab::OnPage},
        {"Speed, URLs &\nSecurity", "15_QuickAction_Speed_Security.png", Tab::SpeedUrls},
        {"Images\n(WebP, Alt, CLS)", "16_QuickAction_Images.png", Tab::Images},
        {"WordPress\nSEO", "17_QuickAction_WordPress.png", Tab::WordPress},
        {"Sitemap.xml\nGenerator", "18_QuickAction_Sitemap.png", Tab::Sitemap},
    }};
    return kActions;
}

float audit_fraction(bool is_scanning, std::uint64_t pages_done, std::uint64_t pending,
                     std::uint64_t max_pages) {
    // A running scan never shows complete: the last pages may still be queued.
    if (is_scanning) return std::min(scan_progress_fraction(pages_done, pending, max_pages), 0.95f);
    // Once no scan is running, any finished page shows full; for example, a stopped scan with 5
    // pages shows 1.
    return pages_done != 0 ? 1.0f : 0.0f;
}

ProgressCircle progress_circle(float f) {
    const float l = std::clamp(f, 0.0f, 1.0f);
    ProgressCircle c;
    // The percent is rounded but "Complete" starts at 0.99, so 0.994 shows "99%" with "Complete",
    // and 0.995 shows "100%".
    c.percent = std::to_string(std::lround(100.0f * l)) + "%";
    const bool complete = l >= 0.99f;
    c.caption = complete ? "Complete" : "Scanning";
    c.arc_colour = complete ? 0x16A34A : 0x2563EB;
    if (l > 0.0f) {
        // n = ceil(l·60) segments give n+1 points: l=1 gives 61 points; l=0.5 gives 31 points over
        // half a turn. The arc starts at −π/2, the top, and since y grows downward, rising angles
        // run clockwise.
        const auto n = static_cast<unsigned>(std::ceil(l * 60.0f));
        const float sweep = 2.0f * std::numbers::pi_v<float> * l;
        const float steps = static_cast<float>(std::max(n, 1u));
        for (unsigned i = 0; i <= n; ++i) {
            const float a = static_cast<float>(i) / steps * sweep - std::numbers::pi_v<float> / 2;
            c.arc.push_back({kProgressRadius * std::cos(a), kProgressRadius * std::sin(a)});
        }
    }
    return c;
}

std::array<ProgressStep, 3> progress_steps(const CrawlmereApp& a) {
    return {ProgressStep{"Scanning Website Pages...", a.pages_done != 0},
            ProgressStep{"Analyzing SEO & Course Rules...", !a.meta_rows.empty()},
            ProgressStep{"Generating Sitemap & Reports...",
                         !a.sitemap_xml.empty() && !a.is_scanning}};
}

Tab view_report_tab(const CrawlmereApp& a) {
    return a.broken_links.empty() ? Tab::TitleMeta : Tab::BrokenLinks;
}

Colour issues_found_colour(std::uint64_t issues_found) {
    return issues_found != 0 ? 0xDC2626 : 0x16A34A;
}

}  // namespace app
