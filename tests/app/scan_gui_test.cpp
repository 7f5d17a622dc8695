// Whole frames of the window without a window: the input rules of the top
// bar, the sidebar and the window frames, driven by injected mouse and keys.
// Widgets are found by hovering: the pointer sweeps a window until the
// toolkit reports the wanted widget under it.

#include <imgui.h>
#include <imgui_internal.h>

#include "audit/sitemap/sitemap.h"
#include "scan_gui_fixture.h"

namespace {

namespace ev = crawler::event;

// Key indices for the toolkit's key map, as the window maps them (GLFW's).
constexpr int kKeyEnter = 257;
constexpr int kKeyEscape = 256;

class ScanGui : public app_test::ScanGuiFixture {
protected:
    static void SetUpTestSuite() {
        ScanGuiFixture::SetUpTestSuite();
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Enter] = kKeyEnter;
        io.KeyMap[ImGuiKey_Escape] = kKeyEscape;
    }

    void SetUp() override {
        ScanGuiFixture::SetUp();
        ImGui::GetIO().DisplaySize = ImVec2(1920, 1080);
        mouse(ImVec2(-100, -100), false);
        frame_gui();
        frame_gui();
    }

    void press(int key) {
        ImGui::GetIO().KeysDown[key] = true;
        frame_gui();
        ImGui::GetIO().KeysDown[key] = false;
        frame_gui();
    }

    // Where the widget with this id path lies in the named window; the path
    // is what the drawing code passes (PushID integers and the label).
    std::optional<ImVec2> find(const char* window_name, const char* label, std::optional<int> pushed = {}) {
        frame_gui();  // a window that just appeared takes its place in its second frame
        ImGuiWindow* w = ImGui::FindWindowByName(window_name);
        if (!w) return std::nullopt;
        ImGuiID seed = w->ID;
        if (pushed) seed = ImHashData(&*pushed, sizeof(int), seed);
        const ImGuiID id = ImHashStr(label, 0, seed);
        const ImRect r = w->Rect();
        for (float y = r.Min.y + 2; y < r.Max.y; y += 5) {
            for (float x = r.Min.x + 2; x < r.Max.x; x += 8) {
                mouse(ImVec2(x, y), false);
                frame_gui();
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
            }
        }
        return std::nullopt;
    }

    std::optional<ImVec2> find_in_top_bar(const char* label) {
        // The bar is the top of the central panel: sweep only that band.
        ImGuiWindow* w = ImGui::FindWindowByName("##central");
        const ImGuiID id = ImHashStr(label, 0, w->ID);
        for (float y = 20; y < 110; y += 4) {
            for (float x = 260; x < 1900; x += 8) {
                mouse(ImVec2(x, y), false);
                frame_gui();
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
            }
        }
        return std::nullopt;
    }
};

TEST_F(ScanGui, EnterInTheUrlFieldStartsAScan) {
    auto field = find_in_top_bar("##url_input");
    ASSERT_TRUE(field);
    field->x += 150;  // right of the text: the caret goes to its end
    click(*field);
    ImGui::GetIO().AddInputCharactersUTF8("example.org");
    frame_gui();
    EXPECT_EQ(app.url_input, "https://example.org");
    EXPECT_FALSE(launch);
    press(kKeyEnter);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->url, "https://example.org");
    EXPECT_TRUE(app.is_scanning);

    // While it runs the field takes no text, and Enter starts nothing.
    const app_test::Launch running = std::move(*launch);  // the crawl goes on
    launch.reset();
    click(*field);
    ImGui::GetIO().AddInputCharactersUTF8("zzz");
    frame_gui();
    press(kKeyEnter);
    EXPECT_EQ(app.url_input, "https://example.org");
    EXPECT_FALSE(launch);
    EXPECT_TRUE(app.is_scanning);
}

TEST_F(ScanGui, StopScanReplacesScanWebsite) {
    app.url_input = "https://example.com/";
    const auto scan = find_in_top_bar("Scan Website");
    ASSERT_TRUE(scan);
    EXPECT_FALSE(find_in_top_bar("Stop Scan"));
    click(*scan);
    ASSERT_TRUE(launch);
    EXPECT_TRUE(app.is_scanning);

    const auto stop = find_in_top_bar("Stop Scan");
    ASSERT_TRUE(stop);
    EXPECT_FALSE(find_in_top_bar("Scan Website"));
    click(*stop);
    EXPECT_TRUE(launch->stop->load());
    EXPECT_EQ(app.status_message, "Stopping scan...");
    EXPECT_TRUE(app.is_scanning);  // until the crawl's final event

    send(ev::Finished{0, true});
    frame_gui();
    EXPECT_TRUE(find_in_top_bar("Scan Website"));
}

TEST_F(ScanGui, EveryControlOfTheBarIsReachableInTheSmallestWindow) {
    ImGui::GetIO().DisplaySize = ImVec2(1020, 640);
    app.recent_urls = {"https://one.example"};
    frame_gui();
    std::optional<ImVec2> at;
    for (const char* label : {"##url_input", "##recent_urls_combo", "##max_pages_combo", "Check external links",
                              "Scan Website", "Export Excel", "Settings"}) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(at = find_in_top_bar(label));
    }
    EXPECT_GT(at->y, 70);  // the last ones went to a second row
    click(*at);
    EXPECT_TRUE(app.show_settings);
}

TEST_F(ScanGui, RecentDropDownFillsTheFieldWithoutScanning) {
    app.recent_urls = {"https://one.example", "https://two.example/%s##x"};
    app.url_input = "typed";
    const auto combo = find_in_top_bar("##recent_urls_combo");
    ASSERT_TRUE(combo);
    click(*combo);
    const auto entry = find("##Combo_00", "##recent", 1);
    ASSERT_TRUE(entry);
    click(*entry);
    EXPECT_EQ(app.url_input, "https://two.example/%s##x");
    EXPECT_FALSE(launch);
    EXPECT_FALSE(app.is_scanning);
}

TEST_F(ScanGui, PageLimitDropDownStoresTheChoice) {
    const auto combo = find_in_top_bar("##max_pages_combo");
    ASSERT_TRUE(combo);
    click(*combo);
    const auto unlimited = find("##Combo_00", "Unlimited (All)");
    ASSERT_TRUE(unlimited);
    click(*unlimited);
    EXPECT_EQ(app.max_pages, app::kUnlimitedPages);
}

TEST_F(ScanGui, SidebarClickShowsTheTabInTheSameFrame) {
    start();
    send(ev::Page{page("https://example.com/")});
    frame_gui();
    send(ev::Page{page("https://example.com/b")});
    frame_gui();
    EXPECT_NE(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages));  // not read yet

    const auto entry = find("##sidebar", "Sitemap.xml");
    ASSERT_TRUE(entry);
    mouse(*entry, true);
    frame_gui();
    mouse(*entry, false);
    frame_gui();  // the click lands in this frame ...
    EXPECT_EQ(app.active_tab, app::Tab::Sitemap);
    // ... and the Sitemap tab was drawn in it, with the current text.
    EXPECT_EQ(app.sitemap_xml, sitemap::generate_sitemap_xml(app.pages));
}

TEST_F(ScanGui, TheWheelBringsTheLastSidebarEntryIntoTheSmallestWindow) {
    ImGui::GetIO().DisplaySize = ImVec2(1020, 640);
    frame_gui();
    EXPECT_FALSE(find("##sidebar", "About"));  // below the panel's edge
    mouse(ImVec2(120, 300), false);
    ImGui::GetIO().MouseWheel = -5;
    frame_gui();
    const auto about = find("##sidebar", "About");
    ASSERT_TRUE(about);
    click(*about);
    EXPECT_EQ(app.utility_page, app::UtilityPage::About);
}

TEST_F(ScanGui, EscapeClosesEveryWindowAndTheCloseButtonItsOwn) {
    app.show_settings = true;
    frame_gui();
    const auto close = find("Crawl Settings & Exclusions", "#CLOSE");
    ASSERT_TRUE(close);
    click(*close);
    EXPECT_FALSE(app.show_settings);

    app.utility_page = app::UtilityPage::About;
    app.show_settings = true;
    app.show_compare = true;
    frame_gui();
    press(kKeyEscape);
    EXPECT_FALSE(app.utility_page.has_value());
    EXPECT_FALSE(app.show_settings);
    EXPECT_FALSE(app.show_compare);
}

TEST_F(ScanGui, WindowsDrawEveryCommandWithTheFontTexture) {
    // Each window's draw list keeps the font texture after its title.
    app.utility_page = app::UtilityPage::Documentation;
    app.show_settings = true;
    app.show_compare = true;
    frame_gui();
    frame_gui();
    for (const char* name : {"###utility_window", "Crawl Settings & Exclusions",
                             "Saved Audits & Before-vs-After Comparison"}) {
        SCOPED_TRACE(name);
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        ASSERT_NE(w, nullptr);
        int commands = 0;
        for (const ImDrawCmd& cmd : w->DrawList->CmdBuffer) {
            if (cmd.ElemCount == 0) continue;
            ++commands;
            EXPECT_EQ(cmd.TextureId, app_test::kFontTexture);
        }
        EXPECT_GT(commands, 0);
    }
}

TEST_F(ScanGui, AnyTextInTheStatusLineAndProgressBarDrawsInOneFrame) {
    start();
    std::string odd = "%s%n%d{}##x\n\xFF\xFE";
    while (odd.size() < (1u << 20)) odd += "https://example.com/%s/";
    send(ev::Progress{odd, 0, 1, 0, 0, 0});
    send(ev::BrokenLink{{odd, "HTTP 404", "https://example.com/"}});
    send(ev::Finished{1, false});
    frame_gui();
    EXPECT_EQ(app.status_message.rfind("Stopped after 1 page: %s%n%d{}##x", 0), 0u);
    // The scan's end left the bar; draw the progress bar with the text too.
    app.is_scanning = true;
    app.current_url = odd;
    frame_gui();
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
}

}  // namespace
