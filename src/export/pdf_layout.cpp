/*
 * Decides where every text of a PDF report goes and maps text to the standard fonts' bytes.
 * layout_report places the title and website at the top of page 0, then the summary lines, then
 * each section's bold heading and its lines, split by wrap_report_line and indented. y counts down
 * in millimetres from the page top, and a new page starts whenever the next text would fall below
 * a lower limit.
 */
#include <array>
#include <utility>

#include "common/text.h"
#include "export/pdf.h"

namespace export_ {

namespace {

constexpr std::size_t kWrapWidth = 92;

constexpr float kLeft = 14.0f;
constexpr float kLineIndent = 16.0f;
constexpr float kTitleY = 280.0f;
constexpr float kWebsiteY = 273.0f;
constexpr float kFirstSummaryY = 265.0f;
constexpr float kSummaryStep = 5.5f;
constexpr float kHeadingGap = 4.0f;
// After kHeadingStep, a heading at this limit leaves its first line at 21.5 mm, still above
// kLowestLine, so a heading never ends a page alone.
constexpr float kLowestHeading = 28.0f;
constexpr float kHeadingStep = 6.5f;
constexpr float kLineStep = 4.6f;
constexpr float kAfterLineStep = 1.5f;
constexpr float kLowestLine = 16.0f;
constexpr float kNewPageY = 280.0f;

// Windows-1252 0x80..0x9F; 0 marks the five unassigned codes.
constexpr std::array<char32_t, 32> kWin1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char win_ansi_byte(char32_t c) {
    // Printable ASCII and U+00A0..U+00FF keep their values, so a no-break space stays 0xA0 before
    // the white-space test below is reached.
    if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
    if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(static_cast<unsigned char>(c));
    // The table is searched only from U+0100 up, so C1 controls never map to bytes 0x80..0x9F, and
    // its zero entries can never match.
    if (c >= 0x100) {
        for (std::size_t i = 0; i < kWin1252High.size(); ++i) {
            if (kWin1252High[i] == c) return static_cast<char>(0x80 + i);
        }
    }
    if (text::is_white_space(c)) return ' ';
    return '?';
}

}  // namespace

std::string to_win_ansi(std::string_view utf8) {
    std::string out;
    // Each code point yields one byte and takes at least one UTF-8 byte, so the input size is an
    // upper bound.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) out.push_back(win_ansi_byte(text::next_code_point(utf8, i)));
    return out;
}

std::vector<std::string> wrap_report_line(std::string_view s) {
    std::vector<std::string> out;
    std::string current;
    std::size_t current_len = 0;  // code points in current

    auto place_word = [&](std::string_view word, std::size_t word_len) {
        // A word joins the line if line, one space and word stay within 92 code points. With 85
        // placed, a 6-code-point word fits exactly, but a 7-code-point word starts a new line.
        if (current_len != 0 && current_len + 1 + word_len > kWrapWidth) {
            out.push_back(std::move(current));
            current.clear();
            current_len = 0;
        }
        if (current_len == 0 && word_len <= kWrapWidth) {
            current.assign(word);
            current_len = word_len;
        } else if (current_len == 0) {
            // A word of 200 code points gives two 92-code-point lines and a 16-code-point
            // remainder that later words may join. A word of exactly 184 leaves an empty
            // remainder, so the next word starts fresh.
            std::size_t i = 0;
            std::size_t piece_start = 0;
            std::size_t piece_len = 0;
            while (i < word.size()) {
                text::next_code_point(word, i);
                if (++piece_len == kWrapWidth) {
                    out.emplace_back(word.substr(piece_start, i - piece_start));
                    piece_start = i;
                    piece_len = 0;
                }
            }
            current.assign(word.substr(piece_start));
            current_len = piece_len;
        } else {
            current.push_back(' ');
            current.append(word);
            current_len += 1 + word_len;
        }
    };

    std::size_t i = 0;
    std::size_t word_start = 0;
    std::size_t word_len = 0;
    while (i < s.size()) {
        const std::size_t at = i;
        const char32_t c = text::next_code_point(s, i);
        // White space only ends a word, so leading, trailing and repeated spaces vanish, and words
        // are rejoined with single spaces.
        if (text::is_white_space(c)) {
            if (word_len != 0) place_word(s.substr(word_start, at - word_start), word_len);
            word_len = 0;
            word_start = i;
        } else {
            if (word_len == 0) word_start = at;
            ++word_len;
        }
    }
    if (word_len != 0) place_word(s.substr(word_start), word_len);

    if (current_len != 0) out.push_back(std::move(current));
    if (out.empty()) out.emplace_back();
    return out;
}

ReportLayout layout_report(std::string_view title, std::string_view website,
                           const std::vector<std::string>& summary_lines,
                           const std::vector<ReportSection>& sections) {
    ReportLayout layout;
    std::size_t page = 0;
    // place reads page by reference, so each text gets the page current when it is placed.
    auto place = [&](ReportFont font, float size, float x, float y, std::string t) {
        layout.texts.push_back(PlacedText{page, font, size, x, y, std::move(t)});
    };
    auto new_page = [&] {
        ++page;
        layout.page_count = page + 1;
        return kNewPageY;
    };

    place(ReportFont::Bold, 16.0f, kLeft, kTitleY, std::string(title));
    place(ReportFont::Regular, 10.0f, kLeft, kWebsiteY, "Website: " + std::string(website));

    float y = kFirstSummaryY;
    for (const std::string& line : summary_lines) {
        if (y < kLowestLine) y = new_page();
        place(ReportFont::Regular, 10.0f, kLeft, y, line);
        y -= kSummaryStep;
    }

    for (const ReportSection& section : sections) {
        // The gap is taken before the page check, so a heading that opens a new page sits at
        // kNewPageY without it.
        y -= kHeadingGap;
        if (y < kLowestHeading) y = new_page();
        place(ReportFont::Bold, 12.0f, kLeft, y, section.heading);
        y -= kHeadingStep;
        for (const std::string& line : section.lines) {
            for (std::string& wrapped : wrap_report_line(line)) {
                if (y < kLowestLine) y = new_page();
                place(ReportFont::Regular, 9.0f, kLineIndent, y, std::move(wrapped));
                y -= kLineStep;
            }
            // This extra step separates one source line's wrapped group from the next.
            y -= kAfterLineStep;
        }
    }
    return layout;
}

}  // namespace export_
