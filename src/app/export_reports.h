#pragma once
// What the full audit workbook and the executive report hold, built from the
// whole, unfiltered result lists of the application state. No dialog and no
// GUI library: the window's export actions and headless tools write the same
// files through these functions.

#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "common/result.h"
#include "export/pdf.h"
#include "export/xlsx.h"

namespace app {

inline constexpr std::string_view kWorkbookFileName = "orvane-seo-full-audit.xlsx";
inline constexpr std::string_view kExecutiveReportFileName = "orvane-seo-executive-report.pdf";
inline constexpr std::string_view kExecutiveReportTitle =
    "Orvane Crawlmere \xE2\x80\x94 Executive SEO Audit Report";

// The website line of every PDF report: the URL field without surrounding
// white space.
std::string report_website(const CrawlmereApp& app);

// The workbook needs at least one completed fetch; the executive report a
// page or a broken link.
bool can_export_workbook(const CrawlmereApp& app);
bool can_export_executive_report(const CrawlmereApp& app);

// "Overview" with its 13 metric rows, then one sheet per result list, then
// "WordPress SEO" only when there are WordPress checks.
std::vector<export_::WorkbookSheet> full_workbook_sheets(const CrawlmereApp& app);

// Six summary lines and five sections, a sixth for the WordPress checks when
// there are any; sections 1 to 5 list at most 25 findings each.
struct ExecutiveReport {
    std::vector<std::string> summary_lines;
    std::vector<export_::ReportSection> sections;
};
ExecutiveReport executive_report(const CrawlmereApp& app);

// Write the two files to path, with the writers' messages on failure. They do
// not check the refusal rules above.
common::Status write_full_workbook(const CrawlmereApp& app, const std::string& path);
common::Status write_executive_report(const CrawlmereApp& app, const std::string& path);

}  // namespace app
