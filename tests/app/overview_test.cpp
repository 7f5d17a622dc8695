// The overview dashboard in headless frames: its clickable tiles and buttons,
// and its fit at the smallest window size.

#include <imgui_internal.h>

#include "app/app_state.h"
#include "app/overview_model.h"
#include "gui_probe.h"

namespace {

using app_test::ProbedItem;

class Overview : public app_test::ProbeGui {
protected:
    void SetUp() override {
        saved_size_ = ImGui::GetIO().DisplaySize;
        ProbeGui::SetUp();
    }
    void TearDown() override { ImGui::GetIO().DisplaySize = saved_size_; }

    // The overview scroll area of the last frame.
    static ImGuiWindow* scroll_area() {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string_view(w->Name).find("##overview_scroll") != std::string_view::npos &&
                w->Active)
                return w;
        return nullptr;
    }

private:
    ImVec2 saved_size_;
};

TEST_F(Overview, TilesOpenTheirTabsAndButtonsTheirTargets) {
    ImGui::GetIO().DisplaySize = ImVec2(1000, 1100);  // everything visible without scrolling
    app::CrawlmereApp a;
    a.broken_links.resize(1);
    a.save_dialog = [](const app::SaveRequest&) { return app::SaveChoice{}; };  // cancel
    auto draw = [&] { a.render_overview_tab(); };

    std::vector<ProbedItem> items;
    for (const ProbedItem& item : probe(draw, ImRect(0, 0, 1000, 1100), 6))
        if (item.hand) items.push_back(item);
    // Eight tiles, then "View Report >", "Export Excel", "Executive PDF",
    // "Save & Compare", "Sitemap.xml".
    ASSERT_EQ(items.size(), 13u);
    for (std::size_t i = 0; i < 8; ++i) {
        a.active_tab = app::Tab::Overview;
        click(items[i].centre(), draw);
        EXPECT_EQ(a.active_tab, app::quick_actions()[i].tab) << i;
    }
    a.active_tab = app::Tab::Overview;
    click(items[8].centre(), draw);
    EXPECT_EQ(a.active_tab, app::Tab::BrokenLinks);
    a.broken_links.clear();
    click(items[8].centre(), draw);
    EXPECT_EQ(a.active_tab, app::Tab::TitleMeta);

    a.active_tab = app::Tab::Overview;
    click(items[9].centre(), draw);
    click(items[10].centre(), draw);
    EXPECT_EQ(a.active_tab, app::Tab::Overview);
    EXPECT_FALSE(a.show_compare);
    click(items[11].centre(), draw);
    EXPECT_TRUE(a.show_compare);
    click(items[12].centre(), draw);
    EXPECT_EQ(a.active_tab, app::Tab::Sitemap);
}

// At the minimum window size the central panel leaves 748 pixels: every
// card, row and button must fit across them.
TEST_F(Overview, FitsTheSmallestWindowWidth) {
    app::CrawlmereApp a;
    a.pages_done = 123456;
    a.ok_count = 123456;
    a.broken_links.resize(1234);
    a.robots_audit = crawler::RobotsAudit{};
    a.robots_audit->found = true;
    a.url_input = "http://example.com";
    a.meta_rows.resize(3);  // a step done: the checkmark image instead of the circle
    for (float width : {748.0f, 1680.0f}) {
        SCOPED_TRACE(width);
        ImGui::GetIO().DisplaySize = ImVec2(width + 100, 700);
        frame([&] {
            ImGui::BeginChild("central", ImVec2(width, 500));
            a.render_overview_tab();
            ImGui::EndChild();
        });
        ImGuiWindow* w = scroll_area();
        ASSERT_NE(w, nullptr);
        EXPECT_LE(w->ContentSize.x, w->InnerRect.GetWidth() + 0.5f);
        EXPECT_EQ(app_test::clipped_across(w->DrawList), 0);
    }
}

}  // namespace
