/*
 * Tests the PDF report at three levels. wrap_report_line breaks text into lines of at most 92
 * characters. to_win_ansi maps UTF-8 to the single-byte encoding the standard fonts use.
 * layout_report places every text with a page, font, size and millimetre coordinates. PdfFileTest
 * then writes real files and reads them back with the poppler command-line tools, checking page
 * size, fonts, extracted text, positions, and that failed saves keep the previous file. The layout
 * numbers here form the contract between layout_report and the writer: changing one step or margin
 * moves every expected y below it.
 */
#include "export/pdf.h"

#include <cerrno>
#include <gtest/gtest.h>

#include "export_test_util.h"

namespace {

using export_::PlacedText;
using export_::ReportFont;
using export_::ReportLayout;
using export_::ReportSection;
using export_::wrap_report_line;
using export_test::rep;
using export_test::run;
using export_test::slurp;
using export_test::spit;

using Lines = std::vector<std::string>;

// Whitespace of any kind collapses to single spaces and is trimmed; this includes tab, newline,
// ideographic space and no-break space. Words are packed greedily up to 92 characters, so 45+1+46
// fits and 45+1+47 breaks. A word longer than 92 starts its own line and is cut into 92-character
// pieces, and its last piece can take the words that follow.
TEST(WrapReportLine, Cases) {
    const std::string a45(45, 'a');
    const std::string x200(200, 'x');
    // ten is 30 characters, so the 100-letter word cannot join it. It starts a new line and is cut
    // into 92 and 8, and the 8 takes " after".
    const std::string ten = "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10";
    const std::string l100(100, 'L');
    struct Case {
        std::string in;
        Lines out;
    } cases[] = {
        {"", {""}},
        {" \t\n\u3000 ", {""}},
        {"  a\t\nb\u3000c\u00A0d  ", {"a b c d"}},
        {a45 + " " + std::string(46, 'b'), {a45 + " " + std::string(46, 'b')}},  // 92
        {a45 + " " + std::string(47, 'b'), {a45, std::string(47, 'b')}},         // 93
        {std::string(92, 'z'), {std::string(92, 'z')}},
        {std::string(184, 'z'), {std::string(92, 'z'), std::string(92, 'z')}},
        {x200, {std::string(92, 'x'), std::string(92, 'x'), std::string(16, 'x')}},
        {x200 + " tail", {std::string(92, 'x'), std::string(92, 'x'), std::string(16, 'x') + " tail"}},
        {ten + " " + l100 + " after", {ten, std::string(92, 'L'), std::string(8, 'L') + " after"}},
        // Lengths are counted in characters, not bytes.
        {rep("é", 92), {rep("é", 92)}},
        {rep("é", 93), {rep("é", 92), "é"}},
        {rep("é", 45) + " " + rep("ж", 46) + " x", {rep("é", 45) + " " + rep("ж", 46), "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_report_line(c.in), c.out) << c.in;
}

// Characters in the Windows-1252 set become their single byte, including the typographic quotes,
// dashes, bullet, euro and ellipsis, and a no-break space is kept as one. Tab, LF, CR and em space
// become a plain space. NUL, control bytes and characters outside the set become one "?" each, and
// so does every byte of invalid UTF-8.
TEST(ToWinAnsi, MapsWhatTheFontsEncodeAndMarksTheRest) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"Plain (text) \\ 100%", "Plain (text) \\ 100%"},
        {"Report — Summary", "Report \x97 Summary"},
        {"• “quoted” ‘single’ – € … ™ Œ ž Ÿ", "\x95 \x93quoted\x94 \x91single\x92 \x96 \x80 \x85 \x99 \x8C \x9E \x9F"},
        {"café ñ ß ÿ ©", "caf\xE9 \xF1 \xDF \xFF \xA9"},
        {"a\u00A0b", "a\xA0" "b"},
        {"Привет", "??????"},
        {"日本", "??"},
        {"😀.", "?."},
        {"a\tb\nc\rd\u2003e", "a b c d e"},
        {std::string("nul\0x", 5), "nul?x"},
        {"\x01\x7F", "??"},
        {"\xC2\x81", "?"},       // unassigned in Windows-1252
        {"bad\xFF\xFE.", "bad??."},  // one "?" per invalid byte
    };
    for (const auto& c : cases) EXPECT_EQ(export_::to_win_ansi(c.in), c.out) << c.in;
}

// Collects the texts on one zero-based page, in layout order.
std::vector<const PlacedText*> on_page(const ReportLayout& l, std::size_t page) {
    std::vector<const PlacedText*> out;
    for (const auto& t : l.texts)
        if (t.page == page) out.push_back(&t);
    return out;
}

const PlacedText& find(const ReportLayout& l, std::string_view text) {
    // Returns the first text equal to the string. A miss records a failure and returns a
    // default-constructed entry, so the calling test can go on.
    for (const auto& t : l.texts)
        if (t.text == text) return t;
    static const PlacedText none{};
    ADD_FAILURE() << "no text " << text;
    return none;
}

TEST(ReportLayout, TitleWebsiteAndFirstPositions) {
    // With no summary, the heading comes 12 mm below the website line (273 to 261). The first
    // entry comes 6.5 below the heading and is indented 2 mm, to x 16.
    const auto l = export_::layout_report("T", "", {}, {{"H", {"line"}}});
    ASSERT_EQ(l.texts.size(), 4u);
    const PlacedText& title = l.texts[0];
    EXPECT_EQ(title.text, "T");
    EXPECT_EQ(title.font, ReportFont::Bold);
    EXPECT_FLOAT_EQ(title.size_pt, 16.0f);
    EXPECT_FLOAT_EQ(title.x_mm, 14.0f);
    EXPECT_FLOAT_EQ(title.y_mm, 280.0f);
    const PlacedText& web = l.texts[1];
    EXPECT_EQ(web.text, "Website: ");  // drawn even when empty
    EXPECT_EQ(web.font, ReportFont::Regular);
    EXPECT_FLOAT_EQ(web.size_pt, 10.0f);
    EXPECT_FLOAT_EQ(web.y_mm, 273.0f);
    const PlacedText& heading = l.texts[2];
    EXPECT_EQ(heading.font, ReportFont::Bold);
    EXPECT_FLOAT_EQ(heading.size_pt, 12.0f);
    EXPECT_FLOAT_EQ(heading.x_mm, 14.0f);
    EXPECT_FLOAT_EQ(heading.y_mm, 261.0f);
    const PlacedText& line = l.texts[3];
    EXPECT_EQ(line.font, ReportFont::Regular);
    EXPECT_FLOAT_EQ(line.size_pt, 9.0f);
    EXPECT_FLOAT_EQ(line.x_mm, 16.0f);
    EXPECT_FLOAT_EQ(line.y_mm, 254.5f);
    EXPECT_EQ(l.page_count, 1u);
}

TEST(ReportLayout, StepsBetweenSummaryHeadingsAndLines) {
    const auto l = export_::layout_report(
        "T", "w", {"s1"},
        {{"H1", {"a", "", std::string(100, 'x')}}, {"H2", {}}, {"H3", {"b"}}});
    const PlacedText& s1 = find(l, "s1");
    // The first summary line sits 8 mm under the website line (273 to 265), and the heading that
    // follows sits 9.5 below it (255.5).
    EXPECT_FLOAT_EQ(s1.y_mm, 265.0f);
    EXPECT_FLOAT_EQ(s1.x_mm, 14.0f);
    EXPECT_FLOAT_EQ(s1.size_pt, 10.0f);
    EXPECT_FLOAT_EQ(find(l, "H1").y_mm, 255.5f);
    EXPECT_FLOAT_EQ(find(l, "a").y_mm, 249.0f);
    // An empty line still takes 4.6 + 1.5; a wrapped line steps 4.6 inside.
    std::vector<float> ys;
    // Only section entries are drawn at x 16, so this picks them out in order.
    for (const auto& t : l.texts)
        if (t.x_mm == 16.0f) ys.push_back(t.y_mm);
    ASSERT_EQ(ys.size(), 5u);  // a, "", 92 x, 8 x, b
    EXPECT_FLOAT_EQ(ys[1], 249.0f - 6.1f);
    EXPECT_FLOAT_EQ(ys[2], 249.0f - 12.2f);
    EXPECT_FLOAT_EQ(ys[3], 249.0f - 12.2f - 4.6f);
    // After the last line: -6.1, then H2; an empty section is 10.5 tall.
    const float h2 = find(l, "H2").y_mm;
    EXPECT_FLOAT_EQ(h2, 249.0f - 12.2f - 4.6f - 6.1f - 4.0f);
    EXPECT_FLOAT_EQ(find(l, "H3").y_mm, h2 - 10.5f);
    EXPECT_FLOAT_EQ(ys[4], h2 - 10.5f - 6.5f);
}

TEST(ReportLayout, HeadingThatWouldFallBelow28MovesToNewPage) {
    // 35 summary lines and five one-line entries put the next heading at 27.5.
    Lines summary(35, "s");
    const auto l = export_::layout_report("T", "w", summary,
                                          {{"A", {"1", "2", "3", "4", "5"}}, {"B", {"b1"}}});
    // The next heading's y is rebuilt from the last entry. Summary lines step 5.5 from 265, so s35
    // sits at 78, the heading at 68.5, and entries 1 to 5 at 62 down to 37.6. Then 37.6 − 6.1 −
    // 4.0 = 27.5, which is below 28.
    EXPECT_NEAR(find(l, "5").y_mm - 6.1f - 4.0f, 27.5f, 1e-3);
    ASSERT_EQ(l.page_count, 2u);
    const auto second = on_page(l, 1);
    ASSERT_EQ(second.size(), 2u);  // nothing is repeated on the new page
    EXPECT_EQ(second[0]->text, "B");
    EXPECT_FLOAT_EQ(second[0]->y_mm, 280.0f);
    EXPECT_EQ(second[1]->text, "b1");
    // On a new page the heading starts at the title's 280 mm, and its first entry comes 6.5 below
    // it.
    EXPECT_FLOAT_EQ(second[1]->y_mm, 273.5f);
}

TEST(ReportLayout, SummaryLinesBreakBelow16) {
    Lines summary;
    for (int i = 0; i < 50; ++i) summary.push_back("s" + std::to_string(i));
    const auto l = export_::layout_report("T", "w", summary, {});
    EXPECT_EQ(find(l, "s45").page, 0u);
    // s45 sits at 265 − 45 × 5.5 = 17.5. s46 would fall at 12, below 16, so it opens page 1 at
    // 280, and the 5.5 step continues from there.
    EXPECT_FLOAT_EQ(find(l, "s45").y_mm, 17.5f);
    EXPECT_EQ(find(l, "s46").page, 1u);
    EXPECT_FLOAT_EQ(find(l, "s46").y_mm, 280.0f);
    EXPECT_FLOAT_EQ(find(l, "s47").y_mm, 274.5f);
    EXPECT_EQ(l.page_count, 2u);
}

TEST(ReportLayout, HeadingExactlyAt28Stays) {
    // Only "below" moves: 29 summary lines and seven empty sections put the
    // eighth heading at exactly 28 (every step here is exact in binary).
    std::vector<ReportSection> sections;
    for (int i = 0; i < 9; ++i) sections.push_back({"H" + std::to_string(i), {}});
    const auto l = export_::layout_report("T", "w", Lines(29, "s"), sections);
    EXPECT_EQ(find(l, "H7").page, 0u);
    // 29 summary lines end at 111, so H0 is at 101.5, and seven empty sections of 10.5 put H7 at
    // exactly 28. EXPECT_EQ tests that exact boundary.
    EXPECT_EQ(find(l, "H7").y_mm, 28.0f);
    EXPECT_EQ(find(l, "H8").page, 1u);
    EXPECT_EQ(find(l, "H8").y_mm, 280.0f);
}

// The value of one "Key:   value" line of pdfinfo's output.
std::string info_field(const std::string& info, const std::string& key) {
    // Finds the key after a newline, or at the very start of the text. It then skips the colon and
    // the padding spaces and returns the rest of that line.
    const auto at = info.find("\n" + key + ":");
    const auto start = at == std::string::npos && info.rfind(key + ":", 0) == 0 ? 0 : at + 1;
    if (at == std::string::npos && start != 0) return "(missing)";
    auto v = start + key.size() + 1;
    while (v < info.size() && info[v] == ' ') ++v;
    return info.substr(v, info.find('\n', v) - v);
}

class PdfFileTest : public export_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        // Each file test first requires the three tools on PATH, and fails with a hint naming the
        // package if one is absent.
        for (const char* tool : {"pdfinfo", "pdffonts", "pdftotext"})
            ASSERT_TRUE(export_test::has_tool(tool)) << tool << " (poppler-utils) is needed";
    }
};

TEST_F(PdfFileTest, WritesA4ReportWithStandardFontsAndText) {
    const auto p = path("report.pdf");
    std::vector<ReportSection> sections = {
        {"1. Broken Links (404 / Errors)", {"[HTTP 404] https://ex.com/a  (Found on: (Start URL))"}},
        {"2. Notes", {"• bullet “quoted” costs €5 — done", "Кириллица mixed"}},
        {"3. Long", {}},
    };
    // 70 entries overflow the first page, so the report has two pages and entry 69 lands on the
    // second.
    for (int i = 0; i < 70; ++i) sections[2].lines.push_back("entry " + std::to_string(i));
    const auto r = export_::export_report_to_pdf(
        p, "Orvane Crawlmere — Executive SEO Audit Report", "https://ex.com",
        {"Overall SEO Health Score: 87/100", "Pages Crawled: 3  |  Scan Duration: 1.5s"}, sections);
    ASSERT_TRUE(r.ok()) << r.error();

    const std::string info = run("pdfinfo '" + p + "' 2>&1");
    EXPECT_EQ(info_field(info, "Title"), "Orvane Crawlmere — Executive SEO Audit Report");
    EXPECT_EQ(info_field(info, "Pages"), "2");
    // 595.276 by 841.89 pt is A4, that is 210 by 297 mm at 72 points per inch.
    EXPECT_EQ(info_field(info, "Page size"), "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(info_field(info, "PDF version"), "1.3");

    const std::string fonts = run("pdffonts '" + p + "' 2>&1");
    // Both faces must be listed as Type 1 with WinAnsi encoding and not embedded, so the fonts are
    // referenced by name only.
    for (const char* face : {"Helvetica ", "Helvetica-Bold "}) {
        bool found = false;
        std::size_t at = 0;
        while ((at = fonts.find('\n', at)) != std::string::npos) {
            ++at;
            if (fonts.compare(at, std::string(face).size(), face) != 0) continue;
            const std::string row = fonts.substr(at, fonts.find('\n', at) - at);
            EXPECT_NE(row.find("Type 1"), std::string::npos) << row;
            EXPECT_NE(row.find("WinAnsi"), std::string::npos) << row;
            EXPECT_NE(row.find(" no "), std::string::npos) << row;  // not embedded
            found = true;
        }
        EXPECT_TRUE(found) << face << "\n" << fonts;
    }

    const std::string text = run("pdftotext -f 1 -l 1 '" + p + "' - 2>&1");
    // Text the fonts can encode survives extraction unchanged; the Cyrillic word comes back as one
    // "?" per letter, as to_win_ansi produced it.
    for (const char* want : {"Orvane Crawlmere — Executive SEO Audit Report",
                             "Website: https://ex.com", "Overall SEO Health Score: 87/100",
                             "1. Broken Links (404 / Errors)",
                             "• bullet “quoted” costs €5 — done", "????????? mixed", "entry 0"}) {
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    }
    const std::string page2 = run("pdftotext -f 2 -l 2 '" + p + "' - 2>&1");
    EXPECT_NE(page2.find("entry 69"), std::string::npos) << page2;
    // The title and the website line are drawn on page 1 only.
    EXPECT_EQ(page2.find("Website:"), std::string::npos) << page2;

    // Left edges: 14 mm is 39.69 pt, 16 mm is 45.35 pt.
    const std::string boxes = run("pdftotext -bbox -f 1 -l 1 '" + p + "' - 2>&1");
    // Takes the xMin of the nearest word tag before the match. It returns -1 when either search
    // fails, so the NEAR checks fail with a clear value.
    auto x_min_of = [&](const std::string& word) {
        const auto at = boxes.find(">" + word + "</word>");
        if (at == std::string::npos) return -1.0;
        const auto tag = boxes.rfind("xMin=\"", at);
        return tag == std::string::npos ? -1.0 : std::stod(boxes.substr(tag + 6));
    };
    EXPECT_NEAR(x_min_of("Orvane"), 39.69, 0.3);
    EXPECT_NEAR(x_min_of("Website:"), 39.69, 0.3);
    EXPECT_NEAR(x_min_of("[HTTP"), 45.35, 0.3);
}

TEST_F(PdfFileTest, UnencodableTitleIsDrawnAsQuestionMarks) {
    const auto p = path("cyr.pdf");
    // The page text goes through WinAnsi, but the document information Title is stored as Unicode
    // text and keeps the UTF-8 original.
    const auto r = export_::export_report_to_pdf(p, "Отчёт — SEO", "", {}, {});
    ASSERT_TRUE(r.ok()) << r.error();
    const std::string text = run("pdftotext '" + p + "' - 2>&1");
    EXPECT_NE(text.find("????? — SEO"), std::string::npos) << text;
    EXPECT_NE(text.find("Website:"), std::string::npos) << text;
    // The title property is Unicode text and keeps the original.
    EXPECT_EQ(info_field(run("pdfinfo '" + p + "' 2>&1"), "Title"), "Отчёт — SEO");
}

TEST_F(PdfFileTest, VeryLongUnwrappedLinesStillMakeADocument) {
    const auto p = path("long.pdf");
    const std::string huge(150000, 'w');
    // One 150000-character run with no spaces appears in the title, website, summary and heading.
    // None of these is wrapped, since the file keeps one page, and the text stays extractable.
    const auto r = export_::export_report_to_pdf(p, huge, huge, {huge}, {{huge, {}}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(info_field(run("pdfinfo '" + p + "' 2>&1"), "Pages"), "1");
    EXPECT_NE(run("pdftotext '" + p + "' - 2>&1").find("Website: www"), std::string::npos);
}

TEST_F(PdfFileTest, FailuresLeaveTheOldFile) {
    // A missing folder fails at creation with the plain ENOENT text, before anything is written.
    const auto missing = export_::export_report_to_pdf(path("none/r.pdf"), "T", "w", {}, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Could not create PDF file: " + common::os_error_text(ENOENT));

    const auto p = path("r.pdf");
    spit(p, "old report");
    for (const char* step : {"write", "close", "rename"}) {
        SCOPED_TRACE(step);
        // Each pass fails one save step with ENOSPC. Each time, the old bytes must remain and no
        // temporary file may be left.
        common::set_write_fault_hook([step](std::string_view s) { return s == step ? ENOSPC : 0; });
        const auto r = export_::export_report_to_pdf(p, "T", "w", {"s"}, {{"H", {"l"}}});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Failed saving PDF file: " + common::os_error_text(ENOSPC));
        EXPECT_EQ(slurp(p), "old report");
        EXPECT_EQ(file_count(), 1u);
    }
    common::set_write_fault_hook(nullptr);
    ASSERT_TRUE(export_::export_report_to_pdf(p, "T", "w", {}, {}).ok());
    // With the hook cleared, the old bytes are replaced by a real PDF that starts with the version
    // 1.3 header.
    EXPECT_EQ(slurp(p).rfind("%PDF-1.3", 0), 0u);
}

}  // namespace
