#include "export/csv.h"

#include "export/save_file.h"

namespace export_ {

namespace {

void append_record(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i != 0) out.push_back(',');
        append_csv_field(out, cells[i]);
    }
    out.push_back('\n');
}

}  // namespace

void append_csv_field(std::string& out, std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(cell);
        return;
    }
    out.push_back('"');
    for (const char c : cell) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

common::Status export_rows_to_csv(const std::string& path, const std::vector<std::string>& headers,
                                  const std::vector<CsvRow>& rows) {
    // The whole file is built first so that a bad row or a failed write never
    // leaves a truncated file where the previous export was.
    std::string bytes;
    append_record(bytes, headers);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const CsvRow& row = rows[k];
        if (row.size() != headers.size()) {
            return common::fail("Failed writing CSV row: row " + std::to_string(k + 1) + " has " +
                                std::to_string(row.size()) + " cells but there are " +
                                std::to_string(headers.size()) + " headers");
        }
        append_record(bytes, row);
    }

    return save_whole_file(path, bytes, "CSV");
}

}  // namespace export_
