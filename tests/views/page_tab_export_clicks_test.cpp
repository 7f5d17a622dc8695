// "Export CSV" and "Export PDF" of the three page tabs clicked in headless
// frames, with a scripted save dialog: the dialog is asked for the tab's file,
// the CSV holds exactly the rows shown (read back with Python's csv module)
// and the PDF counts and lists them (read back with pdftotext).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/export_fixture.h"
#include "app/headless_gui.h"
#include "export/columns.h"
#include "tab_test_util.h"

namespace {

using app_test::ScriptedDialog;

struct TabCase {
    const char* name;
    void (app::CrawlmereApp::*draw)();
    const char* csv_name;
    const char* pdf_name;
    // The CSV rows of the records the tab shows in sample_scan with its
    // start-up filter.
    std::vector<export_::CsvRow> (*shown_rows)(const app::CrawlmereApp&);
};

const TabCase kTabs[] = {
    {"title & meta", &app::CrawlmereApp::render_meta_tab, "title-meta-audit.csv",
     "title-meta-audit.pdf",
     [](const app::CrawlmereApp& a) {  // "Issues Only": the long title
         return std::vector<export_::CsvRow>{export_::meta_audit_csv_row(a.meta_rows[1])};
     }},
    {"on-page", &app::CrawlmereApp::render_onpage_tab, "onpage-audit.csv",
     "onpage-technical-audit.pdf",
     [](const app::CrawlmereApp& a) {  // two H1s, no canonical
         return std::vector<export_::CsvRow>{export_::onpage_csv_row(a.onpage_rows[1]),
                                             export_::onpage_csv_row(a.onpage_rows[2])};
     }},
    {"speed/urls", &app::CrawlmereApp::render_speed_urls_tab, "speed-urls-security.csv",
     "speed-urls-security.pdf",
     [](const app::CrawlmereApp& a) {  // slow, deep
         return std::vector<export_::CsvRow>{export_::speed_url_csv_row(a.speed_rows[1]),
                                             export_::speed_url_csv_row(a.speed_rows[2])};
     }},
};

class PageTabExportClicks : public app_test::HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("orvane_page_tab_exports_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // Clicks the button in a frame of the tab; the click lands in the next.
    void click(const TabCase& tab, const char* button) {
        frame([&] {
            views_test::click(button);
            (app.*tab.draw)();
        });
        frame([&] { (app.*tab.draw)(); });
    }

    static std::vector<std::vector<std::string>> read_csv(const std::string& p) {
        const std::string out = export_test::run(
            "python3 -c 'import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
            "newline=\"\", encoding=\"utf-8\")))))' '" + p + "' 2>&1");
        return nlohmann::json::parse(out).get<std::vector<std::vector<std::string>>>();
    }

    std::filesystem::path dir_;
    app::CrawlmereApp app = app_test::sample_scan();
    ScriptedDialog dialog;
};

TEST_F(PageTabExportClicks, CsvAndPdfHoldTheShownRows) {
    app.save_dialog = dialog.fn();
    for (const TabCase& tab : kTabs) {
        SCOPED_TRACE(tab.name);
        dialog.asked.clear();
        const std::string csv = path(tab.csv_name);
        dialog.choose(csv);
        click(tab, "Export CSV");
        ASSERT_EQ(dialog.asked.size(), 1u);
        EXPECT_EQ(dialog.asked[0].proposed_name, tab.csv_name);
        EXPECT_EQ(app.status_message, "Exported CSV to " + csv);
        const auto records = read_csv(csv);
        const auto want = tab.shown_rows(app);
        ASSERT_EQ(records.size(), want.size() + 1);
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(records[i + 1], want[i]);

        const std::string pdf = path(tab.pdf_name);
        dialog.choose(pdf);
        click(tab, "Export PDF");
        ASSERT_EQ(dialog.asked.size(), 2u);
        EXPECT_EQ(dialog.asked[1].proposed_name, tab.pdf_name);
        EXPECT_EQ(app.status_message, "Exported PDF to " + pdf);
        const std::string text = app_test::pdf_text(pdf);
        EXPECT_NE(text.find("Matching Pages: " + std::to_string(want.size())), std::string::npos)
            << text;
        EXPECT_NE(text.find("Website: https://shop.example/"), std::string::npos) << text;
        EXPECT_EQ(text.find("shop.example/a |"), std::string::npos) << text;  // not shown
    }
}

TEST_F(PageTabExportClicks, NothingShownNoCsvButAPdf) {
    app.save_dialog = dialog.fn();
    app.meta_filter = app::MetaFilter::TooShort;  // no row of the sample
    app.onpage_search = app.speed_search = "no such page";
    for (const TabCase& tab : kTabs) {
        SCOPED_TRACE(tab.name);
        dialog.asked.clear();
        app.status_message.clear();
        click(tab, "Export CSV");
        EXPECT_TRUE(dialog.asked.empty());
        EXPECT_EQ(app.status_message, "Nothing to export yet \u2014 run a scan first.");

        const std::string pdf = path(tab.pdf_name);
        dialog.choose(pdf);
        click(tab, "Export PDF");
        ASSERT_EQ(dialog.asked.size(), 1u);
        EXPECT_NE(app_test::pdf_text(pdf).find("Matching Pages: 0"), std::string::npos);
    }
}

}  // namespace
