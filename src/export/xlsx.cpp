/*
 * Writes one worksheet per WorkbookSheet with libxlsxwriter, which can only write to a named file.
 * A TempFile is therefore created, and each sheet is built in it: a frozen, bold header row on a
 * solid fill, string cells below, and each column widened to its longest text as measured by
 * fitted_column_width. After workbook_close the temporary file is read back and written atomically
 * to the target. The first error ends the export with a message naming its stage, and TempFile
 * removes the temporary file on every path.
 */
#include "export/xlsx.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>

#include "common/files.h"
#include "common/text.h"
#include "export/c_locale.h"

namespace export_ {

namespace {

constexpr std::size_t kSheetNameMax = 31;
constexpr double kMaxColumnWidth = 255.0;  // the format's limit
constexpr std::uint32_t kHeaderFill = 0x1E293B;

// Advance widths in pixels of the printable ASCII characters in the default
// 11-point body font at 96 dpi, from " " to "~".
constexpr unsigned char kAsciiPixels[95] = {
    3,  5,  6,  7,  7,  11, 10, 3,  5,  5,  7,  7,  4,  5,  4,  6,   // space to /
    7,  7,  7,  7,  7,  7,  7,  7,  7,  7,                           // 0 to 9
    4,  4,  7,  7,  7,  7,  13,                                      // : to @
    9,  8,  8,  9,  7,  7,  9,  9,  4,  5,  8,  6,  12,              // A to M
    10, 10, 8,  10, 8,  7,  7,  9,  9,  13, 8,  7,  7,               // N to Z
    5,  6,  5,  7,  7,  4,                                           // [ to `
    7,  8,  6,  8,  8,  5,  7,  8,  4,  4,  7,  4,  12,              // a to m
    8,  8,  8,  8,  5,  6,  5,  8,  7,  11, 7,  7,  6,               // n to z
    5,  7,  5,  7};                                                  // { to ~

bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

unsigned pixel_width(char32_t c) {
    // ASCII widths come from the table, and a tab counts as four 7-pixel digits. Any other code
    // point is estimated at 8 pixels, or 15 when is_wide.
    if (c >= 0x20 && c < 0x7F) return kAsciiPixels[c - 0x20];
    if (c == '\t') return 7 * 4;
    return is_wide(c) ? 15 : 8;
}

struct WorkbookDeleter {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

// libxlsxwriter writes to a named file; it gets a private temporary one, which
// is read back and handed to the atomic writer for the target.
class TempFile {
public:
    common::Status create() {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        std::string templ = (dir / "orvane-workbook-XXXXXX").string();
        // mkstemp fills in the Xs in place and creates the file exclusively, so the name is
        // unique. Only the name is needed, so the descriptor is closed at once.
        const int fd = ::mkstemp(templ.data());
        if (fd < 0) return common::fail(common::os_error_text(errno));
        ::close(fd);
        path_ = templ;
        return common::ok_status();
    }
    const std::string& path() const { return path_; }
    ~TempFile() {
        // The file is removed whether or not the export succeeded; after a failed create the path
        // is empty and nothing is removed.
        if (!path_.empty()) ::unlink(path_.c_str());
    }

private:
    std::string path_;
};

// Cells must be valid UTF-8 for the file to open at all.
const char* utf8_cell(const std::string& s, std::string& scratch) {
    // For invalid input the returned pointer points into scratch and is valid only until scratch
    // next changes.
    if (text::is_valid_utf8(s)) return s.c_str();
    scratch = text::sanitize_utf8(s);
    return scratch.c_str();
}

std::string lxw_message(lxw_error e) { return lxw_strerror(e); }

}  // namespace

std::string clean_sheet_name(std::string_view name) {
    std::string kept;
    std::size_t count = 0;
    // Forbidden characters are skipped before counting, so they do not use up the 31-character
    // limit; "a/b" becomes "ab". The limit counts code points.
    for (std::size_t i = 0; i < name.size() && count < kSheetNameMax;) {
        const char32_t c = text::next_code_point(name, i);
        switch (c) {
            case '*': case '/': case ':': case '?': case '[': case '\\': case ']':
                continue;
            default:
                break;
        }
        text::append_utf8(kept, c);  // an invalid byte comes back as U+FFFD
        ++count;
    }
    return kept;
}

double fitted_column_width(std::string_view s, bool bold) {
    unsigned widest = 0;
    unsigned line = 0;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = text::next_code_point(s, i);
        // A cell with line breaks is measured by its widest line.
        if (c == '\n' || c == '\r') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += pixel_width(c);
    }
    widest = std::max(widest, line);
    // An empty text, or one made only of line breaks, returns 0, and the caller then leaves that
    // column at its default width.
    if (widest == 0) return 0.0;
    double pixels = widest;
    if (bold) pixels *= 1.1;
    pixels += 7.0;  // cell margins
    // The format's width unit is the width of one digit (7 pixels) plus 5
    // pixels of padding for a column.
    const double width = pixels <= 12.0 ? pixels / 12.0 : (pixels - 5.0) / 7.0;
    return std::min(width, kMaxColumnWidth);
}

common::Status export_full_workbook_xlsx(const std::string& path,
                                         const std::vector<WorkbookSheet>& sheets) {
    const CLocaleScope c_locale;
    TempFile temp;
    if (auto made = temp.create(); !made) {
        return common::fail("Failed saving Excel workbook: " + made.error());
    }
    std::unique_ptr<lxw_workbook, WorkbookDeleter> book(workbook_new(temp.path().c_str()));
    if (!book) return common::fail("Failed saving Excel workbook: " + lxw_message(LXW_ERROR_MEMORY_MALLOC_FAILED));
    lxw_workbook* wb = book.get();

    lxw_format* header_format = workbook_add_format(wb);
    if (header_format == nullptr) {
        return common::fail("Failed saving Excel workbook: " + lxw_message(LXW_ERROR_MEMORY_MALLOC_FAILED));
    }
    format_set_bold(header_format);
    format_set_font_color(header_format, LXW_COLOR_WHITE);
    format_set_pattern(header_format, LXW_PATTERN_SOLID);
    format_set_bg_color(header_format, kHeaderFill);

    std::string scratch;
    for (const WorkbookSheet& sheet : sheets) {
        // workbook_validate_sheet_name also rejects a name already used in this workbook, so two
        // sheets that clean to the same name fail the export.
        const std::string name = clean_sheet_name(sheet.name);
        if (name.empty()) return common::fail("Excel sheet name error: Worksheet name cannot be empty.");
        if (const lxw_error e = workbook_validate_sheet_name(wb, name.c_str()); e != LXW_NO_ERROR) {
            return common::fail("Excel sheet name error: " + lxw_message(e));
        }
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
        if (ws == nullptr) {
            return common::fail("Excel sheet name error: " + lxw_message(LXW_ERROR_MEMORY_MALLOC_FAILED));
        }

        // Row 0 holds the headers and data row k goes to row k + 1, so the last row index equals
        // rows.size() and must stay below LXW_ROW_MAX.
        if (sheet.rows.size() >= LXW_ROW_MAX) {
            return common::fail("Excel cell error: " +
                                lxw_message(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
        }

        std::vector<double> widths;
        // Each column keeps the largest width seen among its header and cells. widths grows
        // whenever a row reaches a new column.
        auto fit = [&](std::size_t col, const std::string& cell, bool bold) {
            if (widths.size() <= col) widths.resize(col + 1, 0.0);
            widths[col] = std::max(widths[col], fitted_column_width(cell, bold));
        };

        for (std::size_t i = 0; i < sheet.headers.size(); ++i) {
            const lxw_error e =
                i < LXW_COL_MAX ? worksheet_write_string(ws, 0, static_cast<lxw_col_t>(i),
                                                         utf8_cell(sheet.headers[i], scratch),
                                                         header_format)
                                : LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            if (e != LXW_NO_ERROR) return common::fail("Excel header error: " + lxw_message(e));
            fit(i, sheet.headers[i], true);
        }
        for (std::size_t k = 0; k < sheet.rows.size(); ++k) {
            const std::size_t row = k + 1;
            for (std::size_t j = 0; j < sheet.rows[k].size(); ++j) {
                const std::string& cell = sheet.rows[k][j];
                const lxw_error e =
                    row < LXW_ROW_MAX && j < LXW_COL_MAX
                        ? worksheet_write_string(ws, static_cast<lxw_row_t>(row),
                                                 static_cast<lxw_col_t>(j),
                                                 utf8_cell(cell, scratch), nullptr)
                        : LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
                if (e != LXW_NO_ERROR) return common::fail("Excel cell error: " + lxw_message(e));
                fit(j, cell, false);
            }
        }

        // One frozen row keeps the header in view while scrolling.
        worksheet_freeze_panes(ws, 1, 0);
        for (std::size_t col = 0; col < widths.size(); ++col) {
            if (widths[col] <= 0.0) continue;
            worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                 widths[col], nullptr);
        }
    }

    // errno is cleared so that only an errno set during workbook_close is added to a file-creation
    // error.
    errno = 0;
    // workbook_close writes the file and frees the workbook, so ownership is released first and
    // the deleter does not free it a second time.
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR) {
        std::string why = lxw_message(closed);
        if (closed == LXW_ERROR_CREATING_XLSX_FILE && errno != 0) {
            why += " " + common::os_error_text(errno);
        }
        return common::fail("Failed saving Excel workbook: " + why);
    }
    // The file just written is read back without a size limit and passed to the atomic writer, so
    // the target is replaced whole or not at all.
    auto bytes = common::read_regular_file(temp.path(), std::numeric_limits<std::size_t>::max());
    if (!bytes) return common::fail("Failed saving Excel workbook: " + bytes.error());
    if (auto written = common::write_file_atomic(path, bytes.value()); !written) {
        return common::fail("Failed saving Excel workbook: " + written.error());
    }
    return common::ok_status();
}

}  // namespace export_
