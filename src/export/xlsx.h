#pragma once
// The XLSX workbook writer: one worksheet per table, every cell a text cell,
// a bold white-on-dark header row that stays frozen, columns sized to their
// longest text.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "export/csv.h"

namespace export_ {

struct WorkbookSheet {
    std::string name;  // before cleaning
    std::vector<std::string> headers;
    // Rows may be shorter or longer than the headers; each is written from
    // the first column on.
    std::vector<CsvRow> rows;
};

// Drops "*", "/", ":", "?", "[", "\" and "]", then keeps the first 31
// characters of what remains.
std::string clean_sheet_name(std::string_view name);

// Width, in the spreadsheet's character units, that shows the text in full
// (the longest of its lines) in the default font; bold text is wider.
double fitted_column_width(std::string_view text, bool bold);

// Writes the sheets in order and replaces the file at path only when the
// whole workbook was saved; any failure leaves an existing file unchanged.
// Messages: "Excel sheet name error: {}", "Excel header error: {}",
// "Excel cell error: {}", "Failed saving Excel workbook: {}".
common::Status export_full_workbook_xlsx(const std::string& path,
                                         const std::vector<WorkbookSheet>& sheets);

}  // namespace export_
