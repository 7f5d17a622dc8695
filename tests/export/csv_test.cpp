/*
 * Tests the CSV layer on its own. It covers the quoting rule of append_csv_field, and for
 * export_rows_to_csv the exact output bytes, the check of row widths against the header, and the
 * failure paths. Each failure is checked for its message prefix, for leaving an existing target
 * untouched, and for leaving no extra file in the folder. Write, close and rename failures are
 * forced through common::set_write_fault_hook, which ScratchDir also clears on teardown.
 */
#include "export/csv.h"

#include <cerrno>
#include <gtest/gtest.h>

#include "export_test_util.h"

namespace {

using export_::CsvRow;
using export_test::slurp;
using export_test::spit;

class CsvTest : public export_test::ScratchDir {};

// A field is quoted only when it contains a comma, a double quote, LF or CR, and inner quotes are
// doubled. A leading =, +, - or @, surrounding spaces, semicolons, tabs and non-ASCII text are
// written exactly as given.
TEST(CsvField, QuotesOnlyWhenNeeded) {
    struct Case {
        std::string cell;
        std::string field;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=HYPERLINK(\"x\")", "\"=HYPERLINK(\"\"x\"\")\""},
        {"=1+2", "=1+2"},
        {"+1", "+1"},
        {"-1", "-1"},
        {"@sum", "@sum"},
        {" padded ", " padded "},
        {"semi;colon\ttab", "semi;colon\ttab"},
        {"Größe — ✓", "Größe — ✓"},
        {"\"", "\"\"\"\""},
    };
    for (const auto& c : cases) {
        std::string out;
        export_::append_csv_field(out, c.cell);
        EXPECT_EQ(out, c.field) << c.cell;
    }
}

TEST_F(CsvTest, WritesHeaderAndRowsByteExact) {
    const auto p = path("t.csv");
    const std::vector<CsvRow> rows = {{"1", "", "x,y"}, {"=cmd", "é", "a\"b"}};
    ASSERT_TRUE(export_::export_rows_to_csv(p, {"A", "B C", "D"}, rows).ok());
    // Header and rows each end in a single LF; an empty cell leaves two adjacent commas.
    EXPECT_EQ(slurp(p), "A,B C,D\n1,,\"x,y\"\n=cmd,é,\"a\"\"b\"\n");
}

TEST_F(CsvTest, ZeroRowsGiveHeaderLineOnly) {
    const auto p = path("t.csv");
    ASSERT_TRUE(export_::export_rows_to_csv(p, {"Status", "Broken URL"}, {}).ok());
    EXPECT_EQ(slurp(p), "Status,Broken URL\n");
}

TEST_F(CsvTest, RowWithWrongCellCountFailsAndLeavesOldFile) {
    const auto p = path("t.csv");
    spit(p, "old contents");
    // The third row has one cell for two headers; the message counts data rows from 1, so it names
    // row 3.
    const std::vector<CsvRow> rows = {{"a", "b"}, {"c", "d"}, {"e"}, {"f", "g"}};
    const auto r = export_::export_rows_to_csv(p, {"H1", "H2"}, rows);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Failed writing CSV row: ", 0), 0u) << r.error();
    EXPECT_NE(r.error().find("row 3"), std::string::npos) << r.error();
    EXPECT_EQ(slurp(p), "old contents");
    // One file in the folder shows that no temporary or partial file was left beside the target.
    EXPECT_EQ(file_count(), 1u);

    // Too many cells fail with the same prefix as too few.
    const auto longer = export_::export_rows_to_csv(p, {"H1"}, {{"a", "b"}});
    ASSERT_FALSE(longer.ok());
    EXPECT_EQ(longer.error().rfind("Failed writing CSV row: ", 0), 0u);
}

TEST_F(CsvTest, UncreatableFileFailsWithCreateMessage) {
    spit(path("file"), "x");
    // In the first target the folder does not exist, and in the second the parent is a regular
    // file. Both must fail at creation and carry the OS error in the message.
    const std::string targets[] = {path("missing/t.csv"), path("file/t.csv")};
    for (const auto& target : targets) {
        const auto r = export_::export_rows_to_csv(target, {"A"}, {{"1"}});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().rfind("Could not create CSV file: ", 0), 0u) << r.error();
        EXPECT_NE(r.error().find("(os error"), std::string::npos) << r.error();
    }
}

TEST_F(CsvTest, FailedWriteOrCloseLeavesOldFileAndReportsSaveFailure) {
    const auto p = path("t.csv");
    spit(p, "old contents");
    for (const char* step : {"write", "close", "rename"}) {
        SCOPED_TRACE(step);
        // The hook gets the name of each save step and returns an errno to inject; this lambda
        // fails only the step of the current pass and returns 0 for the others.
        common::set_write_fault_hook([step](std::string_view s) { return s == step ? EIO : 0; });
        const auto r = export_::export_rows_to_csv(p, {"A"}, {{"1"}});
        ASSERT_FALSE(r.ok());
        // All three steps give the same prefix, so the message shows only the OS error text, not
        // which step failed.
        EXPECT_EQ(r.error(), "Failed saving CSV file: " + common::os_error_text(EIO));
        EXPECT_EQ(slurp(p), "old contents");
        EXPECT_EQ(file_count(), 1u);
    }
    common::set_write_fault_hook(nullptr);
    // With the hook cleared, the same call succeeds and replaces the old contents with the header
    // and row.
    ASSERT_TRUE(export_::export_rows_to_csv(p, {"A"}, {{"1"}}).ok());
    EXPECT_EQ(slurp(p), "A\n1\n");
}

}  // namespace
