// The export actions of the window: ask for a path in the save dialog, write
// the file, and report the outcome in the status line. Cancelling changes
// nothing; a dialog that cannot open is a failure, never a silent cancel.

#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/export_reports.h"
#include "app/native_save_dialog.h"
#include "app/save_actions.h"
#include "export/csv.h"
#include "export/pdf.h"

namespace app {

// Every export goes through here: write runs only for a chosen path and at most once, and
// status_message becomes the success prefix plus the path or the failure prefix plus the writer's
// error.
void save_with_dialog(CrawlmereApp& app, const SaveRequest& request,
                      std::string_view success_prefix, std::string_view failure_prefix,
                      const std::function<common::Status(const std::string& path)>& write) {
    // A set app.save_dialog replaces native_save_dialog; an empty one falls back to the native
    // dialog.
    const SaveChoice choice =
        app.save_dialog ? app.save_dialog(request) : native_save_dialog(request);
    switch (choice.kind) {
        case SaveChoice::Kind::Cancelled: return;
        case SaveChoice::Kind::Unavailable:
            // With failure_prefix "Export failed: " and reason R the status reads "Export failed:
            // no file dialog available: R".
            app.status_message =
                std::string(failure_prefix) + "no file dialog available: " + choice.reason;
            return;
        case SaveChoice::Kind::Chosen: break;
    }
    const common::Status written = write(choice.path);
    // A Status that tests true means the file was written; otherwise its error() text follows the
    // prefix.
    app.status_message = written ? std::string(success_prefix) + choice.path
                                 : std::string(failure_prefix) + written.error();
}

void CrawlmereApp::save_csv_with_dialog(std::string_view default_name,
                                        const std::vector<std::string>& headers,
                                        const std::vector<std::vector<std::string>>& rows) {
    // Only rows are checked, so headers without rows refuse before any dialog opens.
    if (rows.empty()) {
        status_message = "Nothing to export yet \xE2\x80\x94 run a scan first.";
        return;
    }
    // The lambda holds headers and rows by reference, which stays valid because save_with_dialog
    // calls it before returning.
    save_with_dialog(*this, {std::string(default_name), "CSV File", "csv"}, "Exported CSV to ",
                     "Export failed: ", [&](const std::string& path) {
                         return export_::export_rows_to_csv(path, headers, rows);
                     });
}

void CrawlmereApp::save_pdf_with_dialog(std::string_view default_name, std::string_view title,
                                        const std::vector<std::string>& summary_lines,
                                        const std::vector<export_::ReportSection>& sections) {
    // Unlike the CSV path there is no emptiness check here; the website line is report_website,
    // the trimmed URL field.
    save_with_dialog(*this, {std::string(default_name), "PDF Document", "pdf"}, "Exported PDF to ",
                     "PDF export failed: ", [&](const std::string& path) {
                         return export_::export_report_to_pdf(path, title, report_website(*this),
                                                              summary_lines, sections);
                     });
}

void CrawlmereApp::export_all_excel() {
    // Requires pages_done above zero.
    if (!can_export_workbook(*this)) {
        status_message = "Run a scan first before exporting Excel.";
        return;
    }
    save_with_dialog(*this, {std::string(kWorkbookFileName), "Excel Workbook", "xlsx"},
                     "Exported full Excel workbook to ", "Excel export failed: ",
                     [&](const std::string& path) { return write_full_workbook(*this, path); });
}

void CrawlmereApp::export_executive_pdf() {
    if (!can_export_executive_report(*this)) {
        status_message = "Run a scan first before exporting Executive PDF.";
        return;
    }
    // The report is built before the dialog opens, so it is built even when the save is cancelled.
    const ExecutiveReport report = executive_report(*this);
    save_pdf_with_dialog(kExecutiveReportFileName, kExecutiveReportTitle, report.summary_lines,
                         report.sections);
}

}  // namespace app
