// Frames of the Title & Meta, On-page and Speed/URLs tabs drawn headless:
// pills and searches reach the rows from the next frame on, a click on a page
// URL opens the preview above the table of both tabs, and the preview hides
// while a tab shows no rows and closes from either tab.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "app/app_state.h"
#include "app/headless_gui.h"
#include "tab_test_util.h"

namespace {

using app_test::HeadlessGui;
using audit::LengthStatus;

constexpr float kHeaderHeight = 28.0f;

// What the last frame drew of a table: its rows (-1: not drawn) and top edge.
struct Drawn {
    int rows = -1;
    float top = 0;
};

Drawn table_drawn(const char* id, float row_height) {
    const ImGuiTable* t = ImGui::TableFindByID(ImGui::GetID(id));
    if (t == nullptr || t->LastFrameActive != ImGui::GetFrameCount()) return {};
    const ImGuiWindow* w = t->InnerWindow;
    return {static_cast<int>(std::lround((w->DC.CursorMaxPos.y - w->Pos.y - kHeaderHeight) /
                                         row_height)),
            t->OuterRect.Min.y};
}

class PageTabFrames : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        for (int i = 0; i < 4; ++i) {
            audit::MetaAuditRow m;
            m.url = "https://www.example-shop.test/page-" + std::to_string(i);
            m.title = "Title " + std::to_string(i);
            m.title_status = LengthStatus::Ok;
            m.desc_status = i == 0 ? LengthStatus::Ok : LengthStatus::Missing;
            app.meta_rows.push_back(m);
            audit::OnPageAuditRow o;
            o.url = m.url;
            o.h1_count = 1;
            o.canonical_status = audit::CanonicalStatus::ValidSelf;
            o.schema_types = {"WebPage"};
            o.thin = i == 3;  // the only on-page issue
            app.onpage_rows.push_back(o);
            audit::SpeedUrlAuditRow s;
            s.url = m.url;
            s.outlinks = 3;
            s.has_viewport = s.hsts = s.x_content_type_options = true;
            s.depth = static_cast<std::uint64_t>(i + 2);  // D4 and D5 are issues
            app.speed_rows.push_back(s);
        }
    }

    Drawn draw(void (app::CrawlmereApp::*tab)(), const char* table, float row_height,
               const std::function<void()>& before = {}) {
        Drawn d;
        frame([&] {
            if (before) before();
            (app.*tab)();
            d = table_drawn(table, row_height);
        });
        return d;
    }
    Drawn meta(const std::function<void()>& before = {}) {
        return draw(&app::CrawlmereApp::render_meta_tab, "meta_table", 32, before);
    }
    Drawn onpage(const std::function<void()>& before = {}) {
        return draw(&app::CrawlmereApp::render_onpage_tab, "onpage_table", 30, before);
    }
    Drawn speed(const std::function<void()>& before = {}) {
        return draw(&app::CrawlmereApp::render_speed_urls_tab, "speed_table", 30, before);
    }

    // Presses and releases the mouse over the page URL of the Title & Meta
    // table's first row.
    void click_first_url() {
        ImVec2 at;
        meta([] {});
        frame([&] {
            app.render_meta_tab();
            const ImGuiTable* t = ImGui::TableFindByID(ImGui::GetID("meta_table"));
            ASSERT_NE(t, nullptr);
            at = ImVec2(t->Columns[0].MinX + ImGui::GetStyle().CellPadding.x + 6,
                        t->InnerWindow->Pos.y + kHeaderHeight + 16);
        });
        mouse(at, false);
        meta();
        mouse(at, true);
        meta();
        mouse(at, false);
        meta();
        mouse(ImVec2(-1000, -1000), false);
    }

    app::CrawlmereApp app;
};

TEST_F(PageTabFrames, MetaPillsFilterFromTheNextFrame) {
    EXPECT_EQ(meta().rows, 3);  // "Issues Only" at start-up
    meta([] { views_test::click("All Pages"); });
    EXPECT_EQ(meta().rows, 3);  // the click lands in this frame, after the rows were built
    EXPECT_EQ(app.meta_filter, app::MetaFilter::AllPages);
    EXPECT_EQ(meta().rows, 4);
    meta([] { views_test::click("Too Long"); });
    meta();
    EXPECT_EQ(meta().rows, -1);  // "No Matching Pages" in place of the table
}

TEST_F(PageTabFrames, UrlClickOpensThePreviewInBothTabsAndEitherCloses) {
    app.meta_filter = app::MetaFilter::AllPages;
    const float closed_top = meta().top;
    const float onpage_closed_top = onpage().top;
    click_first_url();
    ASSERT_EQ(app.preview_url, app.meta_rows[0].url);  // the whole URL, not the cut text
    const Drawn open = meta();
    EXPECT_EQ(open.rows, 4);
    EXPECT_GT(open.top, closed_top + 100);  // the card stands above the table

    // The On-page tab shows the same card, whatever its own filter lists,
    // above its table.
    app.onpage_issues_only = true;
    EXPECT_EQ(onpage().rows, 1);
    // The same card: both tables move down by the same height.
    EXPECT_FLOAT_EQ(onpage().top - onpage_closed_top, open.top - closed_top);
    onpage([] { views_test::click("Close Preview"); });
    onpage();
    EXPECT_FALSE(app.preview_url.has_value());
    EXPECT_FLOAT_EQ(meta().top, closed_top);
}

TEST_F(PageTabFrames, PreviewHidesWithoutRowsOrMatchAndStaysOpen) {
    app.meta_filter = app::MetaFilter::AllPages;
    const float closed_top = meta().top;
    app.preview_url = app.meta_rows[2].url;
    const float open_top = meta().top;
    EXPECT_GT(open_top, closed_top + 100);

    // A filter that leaves no rows: the empty-state card and no preview.
    app.meta_filter = app::MetaFilter::TooShort;
    EXPECT_EQ(meta([] { views_test::click("Close Preview"); }).rows, -1);
    meta();
    EXPECT_TRUE(app.preview_url.has_value());  // there was no button to click
    app.meta_filter = app::MetaFilter::AllPages;
    EXPECT_FLOAT_EQ(meta().top, open_top);

    app.onpage_search = "no such page";
    EXPECT_EQ(onpage().rows, -1);
    app.onpage_search.clear();

    // A URL no meta row has: no card, the field stays set.
    app.preview_url = app.meta_rows[2].url + "/";
    EXPECT_FLOAT_EQ(meta().top, closed_top);
    EXPECT_TRUE(app.preview_url.has_value());
}

TEST_F(PageTabFrames, ANewScanClosesThePreview) {
    app.meta_filter = app::MetaFilter::AllPages;
    const float closed_top = meta().top;
    app.preview_url = app.meta_rows[1].url;
    EXPECT_GT(meta().top, closed_top + 100);

    // A scan started from the top bar (no crawl thread here; "https://"
    // alone is not recorded among the recent URLs).
    const auto rows = app.meta_rows;
    app.crawl_starter = [](crawler::CrawlJob) {};
    app.url_input = "https://";
    app::GuiContext ctx;
    app.start_scan(ctx);
    EXPECT_FALSE(app.preview_url.has_value());
    EXPECT_EQ(app.meta_filter, app::MetaFilter::AllPages);  // the filter stays
    // The same page arriving again brings no card back: it was closed, not hidden.
    app.meta_rows = rows;
    EXPECT_FLOAT_EQ(meta().top, closed_top);
}

TEST_F(PageTabFrames, SpeedAndOnPageIssuesOnlyAndSearch) {
    EXPECT_EQ(speed().rows, 2);  // depth 4 and 5
    speed([] { views_test::click("All Pages"); });
    speed();
    EXPECT_FALSE(app.speed_issues_only);
    EXPECT_EQ(speed().rows, 4);

    EXPECT_EQ(onpage().rows, 1);
    onpage([] { views_test::focus_search("Search page or canonical URL..."); });
    onpage();
    ImGui::GetIO().AddInputCharactersUTF8("PAGE-2");
    onpage();
    EXPECT_EQ(app.onpage_search, "PAGE-2");
    EXPECT_EQ(onpage().rows, -1);  // page-2 is not an issue
    onpage([] { views_test::click("All Pages"); });
    onpage();
    EXPECT_EQ(onpage().rows, 1);
}

TEST_F(PageTabFrames, NoRowsNoTable) {
    app = app::CrawlmereApp{};
    app.preview_url = "https://www.example-shop.test/page-0";
    EXPECT_EQ(meta().rows, -1);
    EXPECT_EQ(onpage().rows, -1);
    EXPECT_EQ(speed().rows, -1);
}

}  // namespace
