// Placeholders for the export actions until they are built; they draw
// nothing and export nothing.
#include "app/app_state.h"
#include "app/widgets.h"

namespace app {

void CrawlmereApp::save_csv_with_dialog(std::string_view, const std::vector<std::string>&,
                                        const std::vector<std::vector<std::string>>&) {}
void CrawlmereApp::save_pdf_with_dialog(std::string_view, std::string_view,
                                        const std::vector<std::string>&,
                                        const std::vector<export_::ReportSection>&) {}
void CrawlmereApp::export_all_excel() {}
void CrawlmereApp::export_executive_pdf() {}

bool export_csv_3d() { return false; }
bool export_pdf_3d() { return false; }

}  // namespace app
