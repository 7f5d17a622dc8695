// The writers under a decimal-comma process locale: every number in the
// files must still use a decimal point, or the files do not open.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>

#include "export/columns.h"
#include "export/pdf.h"
#include "export/xlsx.h"
#include "export_test_util.h"

namespace {

using export_test::run;

// Switches the whole process to a decimal-comma C locale for each test and back to C afterwards,
// so every writer runs under it.
class CommaLocaleTest : public export_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        // No such locale is installed by default: build one for this test.
        const std::string locales = path("locales");
        // localedef compiles the locale into the scratch folder, and LOCPATH makes the C library
        // look there. Errors are silenced here; the setlocale check below reports a failure.
        run("mkdir -p '" + locales + "' && localedef -i de_DE -f UTF-8 '" + locales +
            "/de_DE.UTF-8' >/dev/null 2>&1");
        ::setenv("LOCPATH", locales.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "could not build the de_DE.UTF-8 locale (Debian package locales)";
        // This proves the switch took effect: printf-style formatting now writes 1,5. Any decimal
        // point found in the files is therefore the writers' own doing.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5");
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        ScratchDir::TearDown();
    }
};

TEST_F(CommaLocaleTest, NumbersInFilesKeepTheDecimalPoint) {
    audit::SpeedUrlAuditRow speed;
    speed.html_size_kb = 1.5;
    EXPECT_EQ(export_::speed_url_csv_row(speed)[2], "1.5");

    const auto book = path("b.xlsx");
    ASSERT_TRUE(export_::export_full_workbook_xlsx(
                    book, {{"S", {"Header"}, {{"a longer cell text"}, {"1.5"}}}})
                    .ok());
    const std::string sheet = run("unzip -p '" + book + "' xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<col min=\"1\" max=\"1\" width=\""), std::string::npos) << sheet;
    // No attribute value may look like digits, a comma, then digits, which is how a width
    // formatted under this locale would appear.
    EXPECT_FALSE(std::regex_search(sheet, std::regex("=\"[0-9]+,[0-9]+\""))) << sheet;

    const auto pdf = path("r.pdf");
    ASSERT_TRUE(export_::export_report_to_pdf(pdf, "Title", "w", {"s"}, {{"H", {"line"}}}).ok());
    const std::string boxes = run("pdftotext -bbox '" + pdf + "' - 2>&1");
    // 39.68 pt is the 14 mm left margin, written with a point.
    EXPECT_NE(boxes.find("xMin=\"39.68"), std::string::npos) << boxes;
}

}  // namespace
