/*
 * Turns the application state into the contents of the two full exports: the workbook's sheets and
 * the executive PDF's summary lines and sections. Both start from current_health, which scores the
 * whole result lists, and both read those lists directly with no filter applied. limited_section
 * and the line helpers turn findings into capped report sections, while each workbook sheet after
 * the overview reuses the CSV header and row builders of the export layer. write_full_workbook and
 * write_executive_report pair each builder with its file writer, so callers without a window
 * produce the same files.
 */
#include "app/export_reports.h"

#include <algorithm>
#include <cstddef>

#include "audit/site_audits.h"
#include "common/text.h"
#include "export/columns.h"

namespace app {

namespace {

// Counts lines already kept, not rows scanned, so a list of 40 rows where only every other row
// passes still yields 20 lines.
constexpr std::size_t kSectionLimit = 25;
constexpr std::string_view kEmDash = " \xE2\x80\x94 ";
// Joins metrics on one summary line, e.g. "Pages Crawled: 3  |  Scan Duration: ...".
constexpr std::string_view kSep = "  |  ";

// Recomputed on every call from the page count and the result lists, so the workbook's Overview
// and the report's summary show the same score and counts for the same state.
audit::HealthSummary current_health(const CrawlmereApp& app) {
    return audit::compute_health_score(app.pages.size(), app.robots_audit, app.broken_links,
                                       app.meta_rows, app.onpage_rows, app.speed_rows,
                                       app.image_issues);
}

// Counts flagged rows only: 10 meta rows of which 3 have has_issue() true give 3.
template <class Row>
std::uint64_t count_issues(const std::vector<Row>& rows) {
    return static_cast<std::uint64_t>(
        std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.has_issue(); }));
}

std::string str(std::uint64_t n) { return std::to_string(n); }

// The first kSectionLimit records that pass keep, each as one line, or the
// single none line when nothing passes.
template <class Row, class Keep, class Line>
export_::ReportSection limited_section(std::string heading, const std::vector<Row>& rows,
                                       Keep keep, Line line, std::string_view none) {
    export_::ReportSection s{std::move(heading), {}};
    for (const Row& r : rows) {
        // The cap is checked before keep runs, so after the 25th line the loop stops without
        // looking at the remaining rows.
        if (s.lines.size() == kSectionLimit) break;
        if (keep(r)) s.lines.push_back(line(r));
    }
    // Only an empty section gets the none line, so a section never has zero lines.
    if (s.lines.empty()) s.lines.emplace_back(none);
    return s;
}

// Keeps every row, for lists where each entry is itself a finding.
constexpr auto kAll = [](const auto&) { return true; };

std::string broken_line(const crawler::BrokenLink& b) {
    return "[" + b.status + "] " + b.url + "  (Found on: " + b.found_on + ")";
}

std::string redirect_line(const crawler::RedirectLink& r) {
    // A chain "301" with 2 hops from a to b reads "[301 | 2 hop(s)] a -> b".
    return "[" + r.chain + " | " + str(r.hops) + " hop(s)] " + r.requested + " -> " + r.final_url;
}

std::string meta_line(const audit::MetaAuditRow& r) {
    // OG is "Complete" only when title, description and image are all non-empty; any one empty
    // gives "Missing/Partial".
    const bool og_complete = !r.og_title.empty() && !r.og_description.empty() && !r.og_image.empty();
    return r.url + " | Title: " + std::string(audit::label(r.title_status)) +
           " | Desc: " + std::string(audit::label(r.desc_status)) +
           " | OG: " + (og_complete ? "Complete" : "Missing/Partial") +
           " | Fix: " + export_::suggested_meta_fix(r);
}

std::string onpage_line(const audit::OnPageAuditRow& r) {
    return r.url + " | H1: " + str(r.h1_count) +
           " | Canonical: " + std::string(audit::label(r.canonical_status)) +
           " | Words: " + str(r.word_count) + " | Inlinks: " + str(r.inlinks);
}

std::string finding_line(const sitemap::SitemapCrossCheckItem& f) {
    return "[" + std::string(sitemap::label(f.kind)) + "] " + f.url + std::string(kEmDash) +
           f.message;
}

std::string wp_line(const wordpress::WpCheckItem& c) {
    return "[" + std::string(wordpress::label(c.status)) + "] " + c.check + std::string(kEmDash) +
           c.details;
}

}  // namespace

// Only this website line is trimmed; the "Target Website" summary line in executive_report prints
// url_input as typed.
std::string report_website(const CrawlmereApp& app) { return text::trim(app.url_input); }

// Counts completed fetches, while the executive report accepts either a page or a broken link.
bool can_export_workbook(const CrawlmereApp& app) { return app.pages_done > 0; }

bool can_export_executive_report(const CrawlmereApp& app) {
    return !app.pages.empty() || !app.broken_links.empty();
}

std::vector<export_::WorkbookSheet> full_workbook_sheets(const CrawlmereApp& app) {
    const audit::HealthSummary health = current_health(app);
    std::vector<export_::WorkbookSheet> sheets;
    // Broken links, redirects and image issues count every entry; the meta, on-page and speed rows
    // count only rows whose has_issue() is true.
    sheets.push_back({"Overview",
                      {"Metric", "Value"},
                      {
                          {"Target URL", report_website(app)},
                          {"SEO Health Score (0-100)", str(health.score)},
                          {"Critical Issues", str(health.critical)},
                          {"Warnings", str(health.warnings)},
                          {"Notices", str(health.notices)},
                          {"Total URLs Checked", str(app.pages_done)},
                          {"Healthy Pages (200 OK)", str(app.ok_count)},
                          {"404 & Broken Links", str(app.broken_links.size())},
                          {"Redirects (301/302)", str(app.redirects.size())},
                          {"Title & Meta Issues", str(count_issues(app.meta_rows))},
                          {"On-Page Issues", str(count_issues(app.onpage_rows))},
                          {"Speed & URL Hygiene Issues", str(count_issues(app.speed_rows))},
                          {"Image Issues", str(app.image_issues.size())},
                      }});
    // Each list gets its sheet even when empty, which then holds the headers alone.
    sheets.push_back({"404 & Broken Links", export_::broken_links_csv_headers(),
                      export_::broken_links_csv_rows(std::span(app.broken_links))});
    sheets.push_back({"Redirects (301-302)", export_::redirects_csv_headers(),
                      export_::redirects_csv_rows(std::span(app.redirects))});
    sheets.push_back({"Title & Meta Audit", export_::meta_audit_csv_headers(),
                      export_::meta_audit_csv_rows(std::span(app.meta_rows))});
    sheets.push_back({"On-Page & Course Rules", export_::onpage_csv_headers(),
                      export_::onpage_csv_rows(std::span(app.onpage_rows))});
    sheets.push_back({"Speed, URLs & Security", export_::speed_url_csv_headers(),
                      export_::speed_url_csv_rows(std::span(app.speed_rows))});
    sheets.push_back({"Images (WebP, Alt, CLS)", export_::image_audit_csv_headers(),
                      export_::image_audit_csv_rows(std::span(app.image_issues))});
    // The only optional sheet: with no WordPress checks the workbook ends at the images sheet.
    if (!app.wp_checks.empty())
        sheets.push_back({"WordPress SEO", export_::wp_checks_csv_headers(),
                          export_::wp_checks_csv_rows(std::span(app.wp_checks))});
    return sheets;
}

ExecutiveReport executive_report(const CrawlmereApp& app) {
    const audit::HealthSummary h = current_health(app);
    ExecutiveReport r;
    // Total HTML is total_bytes divided by 1024 before format_fixed, e.g. 153600 bytes give 150.
    r.summary_lines = {
        "Target Website: " + app.url_input,
        "Overall SEO Health Score: " + str(h.score) + "/100",
        "Pages Crawled: " + str(app.pages.size()) + std::string(kSep) +
            "Scan Duration: " + text::format_fixed(app.scan_seconds, 1) + "s" + std::string(kSep) +
            "Total HTML: " + text::format_fixed(static_cast<double>(app.total_bytes) / 1024.0, 1) +
            " KB",
        "Issue Breakdown: " + str(h.critical) + " Critical" + std::string(kSep) + str(h.warnings) +
            " Warnings" + std::string(kSep) + str(h.notices) + " Notices",
        "404/Broken: " + str(app.broken_links.size()) + std::string(kSep) +
            "Redirects: " + str(app.redirects.size()) + std::string(kSep) +
            "Image Issues: " + str(app.image_issues.size()) + std::string(kSep) +
            "Live Sitemap Discrepancies: " + str(app.sitemap_findings.size()),
        "Generated by Orvane Crawlmere (orvane.example)",
    };

    r.sections.push_back(limited_section("1. Broken Links (404 / Errors)", app.broken_links, kAll,
                                         broken_line, "No broken links detected."));
    r.sections.push_back(limited_section("2. Redirects, Chains & Loops", app.redirects, kAll,
                                         redirect_line, "No internal redirects detected."));
    // Keeps rows that fail only the OG check as well, so this section can list pages that the
    // workbook's Title & Meta Issues count leaves out.
    r.sections.push_back(limited_section(
        "3. Title, Meta & Social/OG Issues", app.meta_rows,
        [](const audit::MetaAuditRow& m) { return m.has_issue() || m.og_incomplete(); }, meta_line,
        "All scanned pages have healthy titles, descriptions, and OG tags."));
    r.sections.push_back(limited_section(
        "4. On-Page & Canonical Conflicts", app.onpage_rows,
        [](const audit::OnPageAuditRow& o) { return o.has_issue(); }, onpage_line,
        "No on-page or canonical issues detected."));
    r.sections.push_back(limited_section("5. Live robots.txt & sitemap.xml Audit",
                                         app.sitemap_findings, kAll, finding_line,
                                         "No robots.txt / live sitemap.xml discrepancies detected."));
    // Not capped and with no none line: every check is listed, and the section is left out
    // entirely when there are none.
    if (!app.wp_checks.empty()) {
        export_::ReportSection wp{"6. WordPress SEO Health", {}};
        for (const auto& c : app.wp_checks) wp.lines.push_back(wp_line(c));
        r.sections.push_back(std::move(wp));
    }
    return r;
}

// Builds the sheets afresh from the current state on every call.
common::Status write_full_workbook(const CrawlmereApp& app, const std::string& path) {
    return export_::export_full_workbook_xlsx(path, full_workbook_sheets(app));
}

// Uses the same title and website line as the window's PDF export, without the
// can_export_executive_report check.
common::Status write_executive_report(const CrawlmereApp& app, const std::string& path) {
    const ExecutiveReport r = executive_report(app);
    return export_::export_report_to_pdf(path, kExecutiveReportTitle, report_website(app),
                                         r.summary_lines, r.sections);
}

}  // namespace app
