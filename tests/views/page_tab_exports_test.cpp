// One PDF report of each page tab written through the PDF writer and read
// back with pdftotext: the title, the count line and every shown row's line
// (as wrapped at 92 characters) are in the file, the hidden rows are not.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "export/export_test_util.h"
#include "export/pdf.h"
#include "views/page_tabs.h"
#include "views/row_filter.h"

namespace {

using audit::LengthStatus;
using export_test::run;

// Fixture for the PDF reports. SetUp fails each test at once when pdftotext is missing, because
// every test reads the written file back through it.
class PageTabPdf : public export_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // tool that is not there.
        ASSERT_TRUE(export_test::has_tool("pdftotext")) << "pdftotext (poppler-utils) is needed";
    }

    // Writes the report and returns its text; pdftotext puts each drawn
    // line on a line of its own.
    std::string write(const views::PdfReport& r) {
        const std::string p = path(r.file_name);
        const auto status = export_::export_report_to_pdf(p, r.title, "https://shop.test",
                                                          r.summary_lines, r.sections);
        EXPECT_TRUE(status.ok()) << status.error();
        // With PEEK set in the environment, the extracted text is also printed to stderr.
        // pdftotext then runs a second time to produce the returned text.
        if (getenv("PEEK")) std::cerr << run("pdftotext '" + p + "' - 2>&1");
        return run("pdftotext '" + p + "' - 2>&1");
    }

    // Only the first section is checked. Each of its lines is looked for as the pieces
    // wrap_report_line cuts it into, each ending in a newline, because a long line is drawn as
    // several lines.
    static void expect_lines(const std::string& text, const views::PdfReport& r) {
        EXPECT_NE(text.find(r.title), std::string::npos) << text;
        EXPECT_NE(text.find("Website: https://shop.test"), std::string::npos) << text;
        for (const std::string& s : r.summary_lines)
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        EXPECT_NE(text.find(r.sections.at(0).heading), std::string::npos) << text;
        for (const std::string& line : r.sections.at(0).lines)
            for (const std::string& piece : export_::wrap_report_line(line))
                EXPECT_NE(text.find(piece + "\n"), std::string::npos) << piece << "\n" << text;
    }
};

TEST_F(PageTabPdf, TitleAndMeta) {
    // Row 0 is healthy apart from its duplicate title. Row 1 is healthy and must be hidden. Row 2
    // has a 120-character title marked too long and a duplicate description.
    std::vector<audit::MetaAuditRow> rows(3);
    rows[0].url = "https://shop.test/";
    rows[0].title = "Caf\xC3\xA9 cr\xC3\xA8me, the shop's home page";  // WinAnsi letters
    rows[0].title_status = rows[0].desc_status = LengthStatus::Ok;
    rows[0].title_chars = 32;
    rows[0].title_words = 5;
    rows[1].url = "https://shop.test/hidden-healthy-page";
    rows[1].title_status = rows[1].desc_status = LengthStatus::Ok;
    rows[2].url = "https://shop.test/long";
    rows[2].title = std::string(120, 'L');  // never cut: wrapped into two lines
    rows[2].title_status = LengthStatus::TooLong;
    rows[2].title_chars = 120;
    rows[2].dup_desc = true;
    // The duplicate mark is what makes Issues Only show row 0 beside row 2; the ASSERT that
    // follows confirms the selection {0, 2}.
    rows[0].dup_title = true;
    const std::vector<std::size_t> shown =
        views::filter_meta_rows(rows, app::MetaFilter::IssuesOnly, "");
    ASSERT_EQ(shown, (std::vector<std::size_t>{0, 2}));
    const views::PdfReport r = views::meta_pdf(rows, shown);
    const std::string text = write(r);
    expect_lines(text, r);
    EXPECT_NE(text.find("Caf\xC3\xA9 cr\xC3\xA8me"), std::string::npos) << text;
    EXPECT_EQ(text.find("hidden-healthy-page"), std::string::npos) << text;
}

// The upper-case query "BLOG" still finds row 0's URL, so the search ignores case, and row 1 is
// left out by its URL.
TEST_F(PageTabPdf, OnPage) {
    std::vector<audit::OnPageAuditRow> rows(2);
    rows[0].url = "https://shop.test/blog";
    rows[0].h1_count = 2;
    rows[0].schema_types = {"Article", "BreadcrumbList"};
    rows[0].canonical_status = audit::CanonicalStatus::PointsToRedirect;
    rows[1].url = "https://shop.test/other";
    const std::vector<std::size_t> shown =
        views::filter_onpage_rows(rows, true, views::make_query("BLOG"));
    ASSERT_EQ(shown.size(), 1u);
    const views::PdfReport r = views::onpage_pdf(rows, shown);
    const std::string text = write(r);
    expect_lines(text, r);
    EXPECT_EQ(text.find("shop.test/other"), std::string::npos) << text;
}

// The one row gets a viewport, both security headers and outlinks, and Issues Only lists it
// nowhere. expect_lines then checks the title, the summary and a heading with no lines under it.
TEST_F(PageTabPdf, SpeedUrlsWithNoRowsShown) {
    std::vector<audit::SpeedUrlAuditRow> rows(1);
    rows[0].url = "https://shop.test/";
    rows[0].has_viewport = rows[0].hsts = rows[0].x_content_type_options = true;
    rows[0].outlinks = 2;
    const std::vector<std::size_t> shown = views::filter_speed_rows(rows, true, "");
    ASSERT_TRUE(shown.empty());
    const views::PdfReport r = views::speed_pdf(rows, shown);
    const std::string text = write(r);
    expect_lines(text, r);
    EXPECT_NE(text.find("Matching Pages: 0"), std::string::npos) << text;
    // A row line starts with the URL followed by " |", so this text not being found shows that no
    // row line was drawn.
    EXPECT_EQ(text.find("shop.test/ |"), std::string::npos) << text;
}

}  // namespace
