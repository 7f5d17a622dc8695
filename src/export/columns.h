#pragma once
// The seven exported column sets and their row builders. A tab's CSV export
// and the matching workbook sheet use the same headers and the same builder,
// so the two always hold identical columns and cell texts.

#include <span>
#include <string>
#include <vector>

#include "audit/rows.h"
#include "crawler/records.h"
#include "export/csv.h"

namespace export_ {

const std::vector<std::string>& broken_links_csv_headers();  // 3 columns
const std::vector<std::string>& redirects_csv_headers();     // 6
const std::vector<std::string>& meta_audit_csv_headers();    // 16
const std::vector<std::string>& onpage_csv_headers();        // 17
const std::vector<std::string>& speed_url_csv_headers();     // 14
const std::vector<std::string>& image_audit_csv_headers();   // 7
const std::vector<std::string>& wp_checks_csv_headers();     // 4

// One row of cells per record, under the headers above.
CsvRow broken_link_csv_row(const crawler::BrokenLink& link);
CsvRow redirect_csv_row(const crawler::RedirectLink& redirect);
CsvRow meta_audit_csv_row(const audit::MetaAuditRow& row);
CsvRow onpage_csv_row(const audit::OnPageAuditRow& row);
CsvRow speed_url_csv_row(const audit::SpeedUrlAuditRow& row);
CsvRow image_audit_csv_row(const images::ImageAuditIssue& issue);
CsvRow wp_check_csv_row(const wordpress::WpCheckItem& item);

// The row builders: one row per record, in the order given. The tabs pass the
// records they show (pointers into the result lists); the workbook passes a
// whole list.
std::vector<CsvRow> broken_links_csv_rows(std::span<const crawler::BrokenLink* const> links);
std::vector<CsvRow> broken_links_csv_rows(std::span<const crawler::BrokenLink> links);
std::vector<CsvRow> redirects_csv_rows(std::span<const crawler::RedirectLink* const> redirects);
std::vector<CsvRow> redirects_csv_rows(std::span<const crawler::RedirectLink> redirects);
std::vector<CsvRow> meta_audit_csv_rows(std::span<const audit::MetaAuditRow* const> rows);
std::vector<CsvRow> meta_audit_csv_rows(std::span<const audit::MetaAuditRow> rows);
std::vector<CsvRow> onpage_csv_rows(std::span<const audit::OnPageAuditRow* const> rows);
std::vector<CsvRow> onpage_csv_rows(std::span<const audit::OnPageAuditRow> rows);
std::vector<CsvRow> speed_url_csv_rows(std::span<const audit::SpeedUrlAuditRow* const> rows);
std::vector<CsvRow> speed_url_csv_rows(std::span<const audit::SpeedUrlAuditRow> rows);
std::vector<CsvRow> image_audit_csv_rows(std::span<const images::ImageAuditIssue* const> issues);
std::vector<CsvRow> image_audit_csv_rows(std::span<const images::ImageAuditIssue> issues);
std::vector<CsvRow> wp_checks_csv_rows(std::span<const wordpress::WpCheckItem* const> items);
std::vector<CsvRow> wp_checks_csv_rows(std::span<const wordpress::WpCheckItem> items);

// The fix advice for a title and meta description row: the applicable fixes
// joined by " | ", or "Healthy" when none applies.
std::string suggested_meta_fix(const audit::MetaAuditRow& row);

}  // namespace export_
