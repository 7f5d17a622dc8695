// Headless frames of the WordPress tab, the Sitemap tab and its live audit
// view: which table or card each draws, the view pills, and the read-only
// text view (pointer selection, Ctrl+A and Ctrl+C, a text that changes, a
// sitemap of 100,000 URLs).
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/headless_gui.h"
#include "audit/sitemap/sitemap.h"
#include "tab_test_util.h"

namespace {

using app_test::HeadlessGui;

// Rows laid out by the table with this id in this frame (-1: not drawn).
int rows_of(const char* id, float row_height) {
    const ImGuiTable* t = ImGui::TableFindByID(ImGui::GetID(id));
    if (t == nullptr || t->LastFrameActive != ImGui::GetFrameCount()) return -1;
    const ImGuiWindow* w = t->InnerWindow;
    return static_cast<int>(std::lround((w->DC.CursorMaxPos.y - w->Pos.y - 28.0f) / row_height));
}

// The child window of the text view with this id, drawn in the last frame.
ImGuiWindow* text_view(std::string_view id) {
    const std::string prefix = "test/" + std::string(id) + "_";
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).starts_with(prefix) && w->Active) return w;
    return nullptr;
}

class WpSitemapFrames : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_A] = 'A';
        io.KeyMap[ImGuiKey_C] = 'C';
    }
    void TearDown() override {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = io.KeyShift = false;
        io.KeysDown[io.KeyMap[ImGuiKey_A]] = io.KeysDown[io.KeyMap[ImGuiKey_C]] = false;
    }

    void sitemap_frame(const std::function<void()>& after = {}) {
        frame([&] {
            app.render_sitemap_tab(ctx);
            if (after) after();
        });
    }
    void set_sitemap(std::string text) {
        app.sitemap_xml = std::move(text);
        ++app.sitemap_xml_revision;
    }

    // Screen position of a place in the text view: line, column (monospace).
    ImVec2 at(std::string_view view, std::size_t line, float column) {
        const ImGuiWindow* w = text_view(view);
        EXPECT_NE(w, nullptr);
        if (w == nullptr) return ImVec2(0, 0);
        ImFont* f = app::mono_font();
        const float advance = f->IndexAdvanceX[' '];
        return ImVec2(w->Pos.x + 4 - w->Scroll.x + column * advance,
                      w->Pos.y + 2 - w->Scroll.y + (static_cast<float>(line) + 0.5f) * f->FontSize);
    }
    // Press at one place, drag to another, release; shift held when asked.
    void drag(const std::function<void()>& draw, ImVec2 from, ImVec2 to, bool shift = false) {
        ImGui::GetIO().KeyShift = shift;
        mouse(from, false);
        frame(draw);
        mouse(from, true);
        frame(draw);
        mouse(to, true);
        frame(draw);
        mouse(to, false);
        frame(draw);
        ImGui::GetIO().KeyShift = false;
    }
    // Ctrl and a key for one frame; returns the clipboard afterwards.
    std::string ctrl(char key, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        io.KeysDown[static_cast<int>(key)] = true;
        frame(draw);
        io.KeysDown[static_cast<int>(key)] = false;
        io.KeyCtrl = false;
        frame(draw);
        return ImGui::GetClipboardText();
    }

    app::CrawlmereApp app;
    app::GuiContext ctx;
};

TEST_F(WpSitemapFrames, WordPressTableOnlyForAWordPressSite) {
    const auto draw = [&] {
        int rows = -2;
        frame([&] {
            app.render_wordpress_tab();
            rows = rows_of("wordpress_table", 34);
        });
        return rows;
    };
    EXPECT_EQ(draw(), -1);  // before the crawl reported its WordPress facts
    app.wp_signals = crawler::WordPressSiteSignals{};
    EXPECT_EQ(draw(), -1);  // not WordPress
    app.wp_signals->is_wordpress = true;
    app.wp_checks.assign(6, {"Check", wordpress::WpCheckStatus::Warning, "details", "fix"});
    EXPECT_EQ(draw(), 6);
}

TEST_F(WpSitemapFrames, PillsSwitchTheView) {
    set_sitemap("<?xml version=\"1.0\"?>\n");
    app.pages.resize(1);
    app.sitemap_findings = {{"https://a.test/x", "m", sitemap::SitemapIssueKind::BrokenInSitemap},
                            {"https://a.test/y", "m", sitemap::SitemapIssueKind::BlockedByRobots}};
    int rows = -2;
    const auto table = [&] { rows = rows_of("live_sitemap_table", 30); };
    sitemap_frame(table);
    EXPECT_EQ(rows, -1);
    EXPECT_NE(text_view("sitemap_xml_view"), nullptr);
    frame([&] {
        views_test::click("###live_audit");
        app.render_sitemap_tab(ctx);
    });
    sitemap_frame(table);
    EXPECT_EQ(app.sitemap_view, app::SitemapView::LiveAudit);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(text_view("sitemap_xml_view"), nullptr);
    EXPECT_EQ(text_view("robots_txt_viewer"), nullptr);  // no robots.txt read

    app.robots_audit = crawler::RobotsAudit{};
    app.robots_audit->found = true;
    app.robots_audit->content = "User-agent: *\nDisallow: /private/\n";
    sitemap_frame();
    EXPECT_NE(text_view("robots_txt_viewer"), nullptr);
    app.sitemap_findings.clear();
    sitemap_frame(table);
    EXPECT_EQ(rows, -1);  // a card instead of the table

    frame([&] {
        views_test::click("###generated");
        app.render_sitemap_tab(ctx);
    });
    sitemap_frame();
    EXPECT_EQ(app.sitemap_view, app::SitemapView::Generated);
    EXPECT_NE(text_view("sitemap_xml_view"), nullptr);
}

TEST_F(WpSitemapFrames, SelectAndCopyWithThePointerAndKeys) {
    set_sitemap("A\nBBBB\nCC");
    const auto draw = [&] { app.render_sitemap_tab(ctx); };
    frame(draw);
    drag(draw, at("sitemap_xml_view", 1, 1), at("sitemap_xml_view", 2, 1));
    EXPECT_EQ(ctrl('C', draw), "BBB\nC");
    // Shift-click keeps the anchor and moves the other end.
    drag(draw, at("sitemap_xml_view", 0, 0), at("sitemap_xml_view", 0, 0), true);
    EXPECT_EQ(ctrl('C', draw), "A\nB");
    // Past the end of a line: up to its line feed.
    drag(draw, at("sitemap_xml_view", 0, 0.2f), at("sitemap_xml_view", 1, 40));
    EXPECT_EQ(ctrl('C', draw), "A\nBBBB");
    ctrl('A', draw);
    EXPECT_EQ(ctrl('C', draw), app.sitemap_xml);
}

// The line index follows a changed text, also when its length stays the same.
TEST_F(WpSitemapFrames, TextViewsFollowAChangedText) {
    set_sitemap("x\nyy\nz");
    const auto draw = [&] { app.render_sitemap_tab(ctx); };
    frame(draw);
    app.sitemap_xml.replace(0, std::string::npos, "xx\ny\nz");  // same size, same buffer
    ++app.sitemap_xml_revision;
    frame(draw);
    drag(draw, at("sitemap_xml_view", 1, 0), at("sitemap_xml_view", 1, 9));
    EXPECT_EQ(ctrl('C', draw), "y");

    // robots.txt has no revision: its view compares the text itself.
    app.sitemap_view = app::SitemapView::LiveAudit;
    app.robots_audit = crawler::RobotsAudit{};
    app.robots_audit->found = true;
    app.robots_audit->content = "Allow: /a\nDisallow: /bc";
    frame(draw);
    app.robots_audit->content.replace(0, std::string::npos, "Allow: /ab\nDisallow: /c");
    frame(draw);
    drag(draw, at("robots_txt_viewer", 1, 0), at("robots_txt_viewer", 1, 40));
    EXPECT_EQ(ctrl('C', draw), "Disallow: /c");
}

TEST_F(WpSitemapFrames, SitemapOfAHundredThousandUrls) {
    std::vector<crawler::CrawledPage> pages(100'000);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i].url = "https://www.example-shop.com/category-" + std::to_string(i % 37) +
                       "/product-page-" + std::to_string(i);
        pages[i].status = 200;
    }
    set_sitemap(sitemap::generate_sitemap_xml(pages));
    const auto draw = [&] { app.render_sitemap_tab(ctx); };
    frame(draw);
    ImGuiWindow* w = text_view("sitemap_xml_view");
    ASSERT_NE(w, nullptr);
    const std::size_t lines = static_cast<std::size_t>(
        std::count(app.sitemap_xml.begin(), app.sitemap_xml.end(), '\n')) + 1;
    EXPECT_FLOAT_EQ(w->ContentSize.y, static_cast<float>(lines) * app::mono_font()->FontSize);
    // The last lines can be scrolled to and selected.
    ImGui::SetScrollY(w, w->ScrollMax.y);
    frame(draw);
    frame(draw);
    drag(draw, at("sitemap_xml_view", lines - 2, 0), at("sitemap_xml_view", lines - 1, 5));
    EXPECT_EQ(ctrl('C', draw), "</urlset>\n");
}

}  // namespace
