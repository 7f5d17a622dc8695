/*
 * Tests the workbook export. Sheet names are cleaned of the characters Excel forbids and cut to 31
 * characters, and column widths follow the longest line of text. The written XLSX file is read
 * back with unzip to check sheet names, the header style, the frozen header row, text-only cells
 * and shared strings. Content beyond Excel's limits, and failures at each save step, must produce
 * no new file and must leave any earlier file at the path unchanged.
 */
#include "export/xlsx.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <regex>

#include "export_test_util.h"

namespace {

using export_::WorkbookSheet;
using export_test::rep;
using export_test::run;
using export_test::slurp;
using export_test::spit;

// The cut to 31 counts characters, not bytes, and comes after the dropping. For example, "ab/"
// plus 35 c's loses the slash, leaving 37 characters, and keeps "ab" plus 29 c's. Likewise 35 "é"
// keep 31 "é" (62 bytes). An invalid byte becomes U+FFFD.
TEST(CleanSheetName, DropsForbiddenCharactersThenKeeps31) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"Redirects (301-302)", "Redirects (301-302)"},
        {"Redirects (301/302)", "Redirects (301302)"},
        {"a*b/c:d?e[f\\g]h", "abcdefgh"},
        {std::string(40, 'n'), std::string(31, 'n')},
        {"[[[[" + std::string(31, 'k') + "]]", std::string(31, 'k')},
        {"ab/" + std::string(35, 'c'), "ab" + std::string(29, 'c')},
        {rep("é", 35), rep("é", 31)},
        {"bad\xFFname", "bad\uFFFDname"},
        {"", ""},
    };
    // Streaming the input names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(export_::clean_sheet_name(c.in), c.out) << c.in;
}

TEST(FittedColumnWidth, FollowsTheLongestLine) {
    using export_::fitted_column_width;
    EXPECT_EQ(fitted_column_width("", false), 0.0);
    EXPECT_LT(fitted_column_width("abc", false), fitted_column_width("abcdef", false));
    EXPECT_LT(fitted_column_width("iiii", false), fitted_column_width("WWWW", false));
    EXPECT_LT(fitted_column_width("Header", false), fitted_column_width("Header", true));
    // Only the longest line of multi-line text sets the width.
    EXPECT_EQ(fitted_column_width("short\nmuch longer line", false),
              fitted_column_width("much longer line", false));
    // Wide CJK characters measure wider than the same number of ASCII letters.
    EXPECT_LT(fitted_column_width("ab", false), fitted_column_width("日本", false));
    // Widths are capped at 255, Excel's largest column width.
    EXPECT_EQ(fitted_column_width(std::string(5000, 'x'), false), 255.0);
    // About one unit per digit, as the format measures widths.
    EXPECT_NEAR(fitted_column_width("0000000000", false), 11.0, 1.5);
}

// Each test gets a scratch directory, and unzip is required to read single parts back out of the
// written archive.
class XlsxTest : public export_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        ASSERT_TRUE(export_test::has_tool("unzip")) << "unzip is needed";
    }
    std::string part(const std::string& file, const std::string& name) {
        // unzip -p prints one archive member to stdout. stderr is merged in, so a missing member
        // shows up in the failure output instead of as an empty string.
        return run("unzip -p '" + file + "' '" + name + "' 2>&1");
    }
};

// Collects every match of pattern in text. A match with a capture group yields that group,
// otherwise the whole match. For example, `<sheet name="([^"]*)"` yields just the names.
std::vector<std::string> all(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    const std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
    return out;
}

TEST_F(XlsxTest, WritesNamedSheetsWithStyledFrozenHeadersAndTextCells) {
    const auto p = path("book.xlsx");
    // The second sheet has a forbidden slash and no rows. The third mixes non-ASCII text, a
    // leading-zero number, a formula-like string, invalid UTF-8, a row longer than the header and
    // a row shorter than it.
    const std::vector<WorkbookSheet> sheets = {
        {"Overview", {"Metric", "Value"}, {{"Target URL", "https://example.com"}, {"Critical Issues", "42"}}},
        {"Redirects (301/302)", {"Status Chain", "Hops"}, {}},
        {"Title & Meta Audit",
         {"Page URL", "Title Text"},
         {{"https://example.com/", "Café, “home” — 日本"},
          {"007", "=1+2"},
          {"bad\xFFutf8", "", "third column"},
          {"only one"}}},
    };
    const auto r = export_::export_full_workbook_xlsx(p, sheets);
    ASSERT_TRUE(r.ok()) << r.error();

    // The slash is dropped from the second name, and the ampersand is XML-escaped in workbook.xml.
    EXPECT_EQ(all(part(p, "xl/workbook.xml"), "<sheet name=\"([^\"]*)\""),
              (std::vector<std::string>{"Overview", "Redirects (301302)", "Title &amp; Meta Audit"}));

    const std::string styles = part(p, "xl/styles.xml");
    EXPECT_NE(styles.find("<font><b/><sz val=\"11\"/><color rgb=\"FFFFFFFF\"/>"), std::string::npos)
        << styles;
    EXPECT_NE(styles.find("<patternFill patternType=\"solid\"><fgColor rgb=\"FF1E293B\"/>"),
              std::string::npos)
        << styles;
    // The header cell format points at the bold white font (fontId 1) and the dark solid fill
    // (fillId 2).
    EXPECT_NE(styles.find("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\""), std::string::npos);

    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::string xml = part(p, "xl/worksheets/sheet" + std::to_string(i) + ".xml");
        // Row 1 is frozen, so the header stays in view while scrolling.
        EXPECT_NE(xml.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                           "state=\"frozen\"/>"),
                  std::string::npos)
            << xml;
        const auto cells = all(xml, "<c [^>]*>");
        // Every cell is a shared-string cell (t="s"), so "42", "007" and "=1+2" stay text and
        // never turn into numbers or formulas.
        EXPECT_EQ(cells.size(), all(xml, "<c [^>]*t=\"s\"[^>]*>").size()) << xml;  // all text
        // Header cells, and only they, carry the header format.
        for (const auto& c : cells) {
            // A header cell is one whose reference lies in row 1, such as "B1".
            const bool header = std::regex_search(c, std::regex("r=\"[A-Z]+1\""));
            EXPECT_EQ(c.find(" s=\"1\"") != std::string::npos, header) << c;
        }
        const auto widths = all(xml, "<col min=\"\\d+\" max=\"\\d+\" width=\"([0-9.]+)\"");
        EXPECT_FALSE(widths.empty()) << xml;
    }
    // The empty sheet holds only its header row.
    const std::string redirects = part(p, "xl/worksheets/sheet2.xml");
    // With no data rows, only row 1 is written.
    EXPECT_EQ(all(redirects, "<row r=\"(\\d+)\"").size(), 1u) << redirects;
    // Longer rows are written cell by cell; widths follow the longest text.
    const std::string meta = part(p, "xl/worksheets/sheet3.xml");
    // The row "bad…utf8", "", "third column" is the third data row, which is sheet row 4. Its
    // third cell is C4, even though the header has only two columns.
    EXPECT_NE(meta.find("<c r=\"C4\""), std::string::npos) << meta;
    const auto widths = all(meta, "width=\"([0-9.]+)\"");
    // There are three col elements: two for the header columns and one for the extra column.
    ASSERT_EQ(widths.size(), 3u) << meta;
    EXPECT_GT(std::stod(widths[0]), std::stod(widths[2]));  // URL vs "third column"
    // Column B holds "Café, “home” — 日本", so it is wider than 15.
    EXPECT_GT(std::stod(widths[1]), 15.0);

    const std::string strings = part(p, "xl/sharedStrings.xml");
    for (const char* s : {"<t>42</t>", "<t>007</t>", "<t>=1+2</t>", "<t>Café, “home” — 日本</t>",
                          "<t>bad\uFFFDutf8</t>"}) {
        EXPECT_NE(strings.find(s), std::string::npos) << s << "\n" << strings;
    }
    // No temporary file is left beside the workbook.
    EXPECT_EQ(file_count(), 1u);
}

// Each case breaks one Excel limit. A 32768-character cell is one over the 32767 limit, counted in
// characters, as the "é" case shows. A header can be just as long. 1048576 data rows plus the
// header make one row more than Excel allows. 16385 cells is one column too many. Two names can be
// equal ignoring case. A name can be empty after cleaning. A name can start and end with an
// apostrophe.
TEST_F(XlsxTest, RejectedContentWritesNoFile) {
    const auto p = path("book.xlsx");
    struct Case {
        std::vector<WorkbookSheet> sheets;
        std::string prefix;
    } cases[] = {
        {{{"S", {"A"}, {{std::string(32768, 'x')}}}}, "Excel cell error: "},
        {{{"S", {"A"}, {{rep("é", 32768)}}}}, "Excel cell error: "},
        {{{"S", {std::string(32768, 'h')}, {}}}, "Excel header error: "},
        {{{"S", {"A"}, std::vector<export_::CsvRow>(1048576)}}, "Excel cell error: "},
        {{{"S", {"A"}, {export_::CsvRow(16385, "c")}}}, "Excel cell error: "},
        {{{"Data", {"A"}, {}}, {"data", {"A"}, {}}}, "Excel sheet name error: "},
        {{{"[]/", {"A"}, {}}}, "Excel sheet name error: "},
        {{{"'quoted'", {"A"}, {}}}, "Excel sheet name error: "},
    };
    for (const auto& c : cases) {
        const auto r = export_::export_full_workbook_xlsx(p, c.sheets);
        ASSERT_FALSE(r.ok());
        // rfind(prefix, 0) == 0 checks that the error starts with the prefix. The next check
        // demands some detail after it.
        EXPECT_EQ(r.error().rfind(c.prefix, 0), 0u) << r.error();
        EXPECT_GT(r.error().size(), c.prefix.size()) << r.error();
        // Validation fails before anything is written to the directory.
        EXPECT_EQ(file_count(), 0u) << r.error();
    }
    // A rejected workbook leaves an earlier file as it was.
    spit(p, "old workbook");
    // A rejected export leaves an existing file at the path untouched.
    ASSERT_FALSE(export_::export_full_workbook_xlsx(p, cases[0].sheets).ok());
    EXPECT_EQ(slurp(p), "old workbook");
}

TEST_F(XlsxTest, SaveFailuresLeaveTheOldFile) {
    const std::vector<WorkbookSheet> sheets = {{"S", {"A"}, {{"1"}}}};
    // A missing parent directory fails with the text for ENOENT.
    const auto missing = export_::export_full_workbook_xlsx(path("none/b.xlsx"), sheets);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Failed saving Excel workbook: " + common::os_error_text(ENOENT));

    const auto p = path("b.xlsx");
    spit(p, "old workbook");
    // For each save step, the hook fails that step with EIO. The old content must survive, and the
    // file count stays 1, so no temporary file is left behind.
    for (const char* step : {"write", "close", "rename"}) {
        SCOPED_TRACE(step);
        // The hook returns an error number for the named step and 0 for any other step.
        common::set_write_fault_hook([step](std::string_view s) { return s == step ? EIO : 0; });
        const auto r = export_::export_full_workbook_xlsx(p, sheets);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Failed saving Excel workbook: " + common::os_error_text(EIO));
        EXPECT_EQ(slurp(p), "old workbook");
        EXPECT_EQ(file_count(), 1u);
    }
    // Clearing the hook lets the final save succeed and keeps the fault out of later tests.
    common::set_write_fault_hook(nullptr);
    ASSERT_TRUE(export_::export_full_workbook_xlsx(p, sheets).ok());
    // An XLSX file is a ZIP archive, which begins with "PK".
    EXPECT_EQ(slurp(p).rfind("PK", 0), 0u);
}

}  // namespace
