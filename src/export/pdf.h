#pragma once
// PDF reports: plain text on A4 pages in the standard Helvetica fonts. The
// layout (positions in millimetres, page breaks) is computed first as a list
// of placed texts, then drawn with libharu and written to the file whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace export_ {

// One headed section of a report.
struct ReportSection {
    std::string heading;
    std::vector<std::string> lines;
};

// Word-wraps one section line at 92 characters (code points). Words longer
// than that are cut into 92-character pieces. Never returns an empty list: an
// empty or blank text gives one empty line.
std::vector<std::string> wrap_report_line(std::string_view text);

// Maps UTF-8 text to the Windows-1252 bytes that the standard fonts encode.
// White space becomes a plain space (a no-break space stays one); every other
// code point the encoding lacks, and every invalid byte, becomes one "?".
std::string to_win_ansi(std::string_view utf8);

enum class ReportFont : std::uint8_t { Regular, Bold };

// One text of the laid-out report; the baseline starts at (x_mm, y_mm),
// measured from the left and bottom edges of page `page` (0-based).
struct PlacedText {
    std::size_t page = 0;
    ReportFont font = ReportFont::Regular;
    float size_pt = 0;
    float x_mm = 0;
    float y_mm = 0;
    std::string text;  // UTF-8, as given (section lines after wrapping)
};

struct ReportLayout {
    std::size_t page_count = 1;
    std::vector<PlacedText> texts;
};

ReportLayout layout_report(std::string_view title, std::string_view website,
                           const std::vector<std::string>& summary_lines,
                           const std::vector<ReportSection>& sections);

// Lays the report out and writes it to path, replacing any file there only
// when the whole document was written. Messages: "PDF font error: {}",
// "PDF bold font error: {}", "Could not create PDF file: {}",
// "Failed saving PDF file: {}".
common::Status export_report_to_pdf(const std::string& path, std::string_view title,
                                    std::string_view website,
                                    const std::vector<std::string>& summary_lines,
                                    const std::vector<ReportSection>& sections);

}  // namespace export_
