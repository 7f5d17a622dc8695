// Frames of the Broken links, Redirects and Images tabs drawn headless: their
// pills and search fields reach the rows from the next frame on, and the
// table gives way to the empty-state card when nothing is shown.
#include <gtest/gtest.h>

#include <string>

#include "app/app_state.h"
#include "app/headless_gui.h"
#include "tab_test_util.h"

namespace {

using app_test::HeadlessGui;
using views_test::table_rows;

class SiteTabFrames : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        app.pages_done = 5;
        app.pages.resize(5);
        app.broken_links = {{"https://a.test/x", "HTTP 404", "(Start URL)"},
                            {"https://a.test/y", "Timeout", "https://a.test/"},
                            {"https://a.test/z", "HTTP 500", "https://a.test/"}};
        app.redirects = {{"https://a.test/1", "https://a.test/1/", "https://a.test/", "301", 1, false},
                         {"https://a.test/2", "https://a.test/2/", "https://a.test/", "301 -> 302", 2, false},
                         {"https://a.test/3", "https://a.test/3", "https://a.test/", "302 -> 302", 2, true}};
        app.image_issues = {{"https://a.test/", "https://a.test/a.png", "PNG", "", true, true, false},
                            {"https://a.test/", "https://a.test/b.jpg", "JPG", "", true, false, true},
                            {"https://a.test/", "https://a.test/c.svg", "SVG", "", false, true, false}};
    }

    // Draws the tab and returns the rows its table showed (-1: no table).
    int draw(void (app::CrawlmereApp::*tab)(), const char* table_id,
             const std::function<void()>& before = {}) {
        int rows = -2;
        frame([&] {
            if (before) before();
            (app.*tab)();
            rows = table_rows(table_id);
        });
        return rows;
    }

    app::CrawlmereApp app;
};

TEST_F(SiteTabFrames, RedirectPillWithACountFiltersFromTheNextFrame) {
    const auto tab = &app::CrawlmereApp::render_redirects_tab;
    EXPECT_EQ(draw(tab, "redirects_table"), 3);
    // The label carries the count; the click reaches the pill by its fixed
    // identity.
    draw(tab, "redirects_table", [] { views_test::click("###loops"); });
    EXPECT_EQ(draw(tab, "redirects_table"), 3);
    EXPECT_EQ(app.redirect_filter, app::RedirectFilter::Loops);
    EXPECT_EQ(draw(tab, "redirects_table"), 1);
    draw(tab, "redirects_table", [] { views_test::click("###chains"); });
    draw(tab, "redirects_table");
    EXPECT_EQ(draw(tab, "redirects_table"), 2);  // the loop has two hops too
}

TEST_F(SiteTabFrames, ImageFormatAndIssuePillsCombine) {
    const auto tab = &app::CrawlmereApp::render_images_tab;
    EXPECT_EQ(draw(tab, "images_table"), 3);
    draw(tab, "images_table", [] { views_test::click("Missing Alt Only"); });
    draw(tab, "images_table");
    EXPECT_EQ(draw(tab, "images_table"), 2);
    draw(tab, "images_table", [] { views_test::click("###format_PNG"); });
    draw(tab, "images_table");
    EXPECT_EQ(app.image_format_filter, "PNG");
    EXPECT_EQ(draw(tab, "images_table"), 1);
    draw(tab, "images_table", [] { views_test::click("###format_JPG"); });
    draw(tab, "images_table");
    EXPECT_EQ(draw(tab, "images_table"), -1);  // a JPG with its alt text: nothing left
}

TEST_F(SiteTabFrames, BrokenLinksPillAndSearch) {
    const auto tab = &app::CrawlmereApp::render_broken_links_tab;
    EXPECT_EQ(draw(tab, "broken_links_table"), 3);
    draw(tab, "broken_links_table", [] { views_test::click("404 Only"); });
    draw(tab, "broken_links_table");
    EXPECT_EQ(draw(tab, "broken_links_table"), 1);
    draw(tab, "broken_links_table", [] { views_test::click("All Errors"); });
    draw(tab, "broken_links_table");

    draw(tab, "broken_links_table",
         [] { views_test::focus_search("Search broken URL or source page..."); });
    draw(tab, "broken_links_table");
    ImGui::GetIO().AddInputCharactersUTF8(" TIME");
    EXPECT_EQ(draw(tab, "broken_links_table"), 3);  // typed during this frame
    EXPECT_EQ(app.broken_search, " TIME");
    EXPECT_EQ(draw(tab, "broken_links_table"), 1);  // the status text is searched
}

TEST_F(SiteTabFrames, NoRowsNoTable) {
    app = app::CrawlmereApp{};  // before any scan
    EXPECT_EQ(draw(&app::CrawlmereApp::render_broken_links_tab, "broken_links_table"), -1);
    EXPECT_EQ(draw(&app::CrawlmereApp::render_redirects_tab, "redirects_table"), -1);
    EXPECT_EQ(draw(&app::CrawlmereApp::render_images_tab, "images_table"), -1);
}

}  // namespace
