#pragma once
// The one CSV writer of the program: UTF-8 without a byte-order mark, comma
// separated, a field quoted only when it holds a comma, a double quote, CR or
// LF (inner quotes doubled), LF after every record. Cells are written byte for
// byte; nothing is prefixed or escaped beyond that quoting.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace export_ {

using CsvRow = std::vector<std::string>;

// Writes the header record and then one record per row, in order. Every row
// must have as many cells as there are headers. The file is replaced whole or
// not at all: after a failure an existing file of that name is unchanged.
// Messages: "Could not create CSV file: {}", "Failed writing CSV row: {}",
// "Failed saving CSV file: {}".
common::Status export_rows_to_csv(const std::string& path, const std::vector<std::string>& headers,
                                  const std::vector<CsvRow>& rows);

// Appends one field to out, quoted when needed.
void append_csv_field(std::string& out, std::string_view cell);

}  // namespace export_
