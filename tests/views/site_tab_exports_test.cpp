// The export buttons of the site tabs, end to end through a scripted save
// dialog: the files hold exactly the rows the tab showed in the frame of the
// click, and an empty list behaves as the save actions say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/export_fixture.h"
#include "app/headless_gui.h"
#include "tab_test_util.h"

namespace {

namespace fs = std::filesystem;
using app_test::HeadlessGui;

class SiteTabExports : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        dir_ = fs::temp_directory_path() /
               ("orvane_tab_exports_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        app.url_input = "https://a.test/";
        app.pages_done = 3;
        app.save_dialog = dialog.fn();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    // Clicks the button with this label: queued in one frame, pressed in the
    // next; returns the rows the table showed in the frame of the click.
    int click(void (app::CrawlmereApp::*tab)(), const char* table_id, const char* label) {
        frame([&] {
            views_test::click(label);
            (app.*tab)();
        });
        int rows = -2;
        frame([&] {
            (app.*tab)();
            rows = views_test::table_rows(table_id);
        });
        return rows;
    }

    app::CrawlmereApp app;
    app_test::ScriptedDialog dialog;
    fs::path dir_;
};

TEST_F(SiteTabExports, CsvHoldsTheShownRowsInOrder) {
    app.broken_links = {{"https://a.test/x", "HTTP 404", "(Start URL)"},
                        {"https://a.test/y", "Timeout", "https://a.test/"},
                        {"https://a.test/z,q", "Ext HTTP 404", "https://a.test/"}};
    app.broken_filter = app::BrokenLinkFilter::NotFoundOnly;
    dialog.choose(path("links.csv"));
    EXPECT_EQ(click(&app::CrawlmereApp::render_broken_links_tab, "broken_links_table",
                    "Export CSV"),
              2);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].proposed_name, "broken-links.csv");
    EXPECT_EQ(export_test::slurp(path("links.csv")),
              "Status,Broken URL,Found On (Source Page)\n"
              "HTTP 404,https://a.test/x,(Start URL)\n"
              "Ext HTTP 404,\"https://a.test/z,q\",https://a.test/\n");
    EXPECT_EQ(app.status_message, "Exported CSV to " + path("links.csv"));
}

TEST_F(SiteTabExports, PdfHoldsTheShownRows) {
    app.redirects = {
        {"https://a.test/1", "https://a.test/1/", "https://a.test/", "301", 1, false},
        {"https://a.test/2", "https://a.test/3", "https://a.test/", "302 -> 302", 2, true}};
    app.redirect_search = " /2 ";
    dialog.choose(path("r.pdf"));
    EXPECT_EQ(click(&app::CrawlmereApp::render_redirects_tab, "redirects_table", "Export PDF"), 1);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].proposed_name, "redirects-report.pdf");
    const std::string text = app_test::pdf_text(path("r.pdf"));
    EXPECT_NE(text.find("Redirects, Chains & Loops Report"), std::string::npos) << text;
    EXPECT_NE(text.find("Matching Redirects: 1"), std::string::npos) << text;
    EXPECT_NE(text.find("[302 -> 302 | 2 hop(s)] https://a.test/2 -> https://a.test/3 | Found on: "
                        "https://a.test/"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("https://a.test/1"), std::string::npos) << text;
}

TEST_F(SiteTabExports, NothingShown) {
    app.status_message = "before";
    dialog.choose(path("i.pdf"));
    const auto tab = &app::CrawlmereApp::render_images_tab;
    EXPECT_EQ(click(tab, "images_table", "Export CSV"), -1);
    EXPECT_TRUE(dialog.asked.empty());  // no dialog for an empty table
    EXPECT_EQ(app.status_message, "Nothing to export yet \xE2\x80\x94 run a scan first.");
    click(tab, "images_table", "Export PDF");  // a report of no rows is still written
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].proposed_name, "image-seo-audit.pdf");
    EXPECT_NE(app_test::pdf_text(path("i.pdf")).find("Total Image Issues Found: 0"),
              std::string::npos);
}

}  // namespace
