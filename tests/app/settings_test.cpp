// The crawl settings' effect: stored when chosen, taken by the next scan
// start, refused while a scan runs (also in the real window, where only
// "Done" and the close button answer then).

#include <imgui.h>
#include <imgui_internal.h>

#include "app/fonts.h"
#include "app/settings_model.h"
#include "app/theme.h"
#include "scan_fixture.h"

namespace {

namespace ev = crawler::event;
using crawler::UserAgentPreset;

class Settings : public app_test::ScanFixture {};

TEST_F(Settings, ChoicesTakeEffectAtTheNextScanStart) {
    EXPECT_FALSE(app::choose_user_agent(app, UserAgentPreset::ChromeDesktop));  // already chosen
    EXPECT_TRUE(app::choose_user_agent(app, UserAgentPreset::GooglebotMobile));
    EXPECT_TRUE(app::choose_delay(app, app::kDelayPills[1]));
    EXPECT_TRUE(app::apply_exclusion_preset(app, app::kExclusionPresets[1]));
    start();
    EXPECT_EQ(launch->config.user_agent, UserAgentPreset::GooglebotMobile);
    EXPECT_EQ(launch->config.delay_ms, 150u);
    EXPECT_EQ(launch->config.exclude_patterns,
              (std::vector<std::string>{"?replytocom=", "/wp-json/", "/cart/", "/checkout/",
                                        "/my-account/", "?add-to-cart="}));

    // While it runs nothing changes; the crawl keeps what it was started with.
    EXPECT_FALSE(app::choose_user_agent(app, UserAgentPreset::OrvaneBot));
    EXPECT_FALSE(app::choose_delay(app, app::kDelayPills[2]));
    EXPECT_FALSE(app::apply_exclusion_preset(app, app::kExclusionPresets[2]));
    EXPECT_EQ(app.user_agent, UserAgentPreset::GooglebotMobile);
    EXPECT_EQ(app.delay_ms, 150u);

    send(ev::Finished{0, false});
    frame();
    ASSERT_FALSE(app.is_scanning);
    EXPECT_TRUE(app::apply_exclusion_preset(app, app::kExclusionPresets[2]));  // "Clear"
    start();
    EXPECT_TRUE(launch->config.exclude_patterns.empty());
}

// The whole frame, with the window the frame update draws around the body.
class SettingsWindow : public app_test::ScanFixture {
protected:
    static void SetUpTestSuite() {
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 60.0f;
        io.DisplaySize = ImVec2(1020, 640);
        app::load_fonts(io);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        app::apply_style(ImGui::GetStyle());
    }
    static void TearDownTestSuite() { ImGui::DestroyContext(ctx_); }

    void frame_gui() {
        ImGui::NewFrame();
        app.update(ctx);
        ImGui::Render();
    }
    void mouse(ImVec2 at, bool down) {
        ImGui::GetIO().MousePos = at;
        ImGui::GetIO().MouseDown[0] = down;
    }
    void click(ImVec2 at) {
        mouse(at, false);
        frame_gui();
        mouse(at, true);
        frame_gui();
        mouse(at, false);
        frame_gui();
    }

    // Every item of the window that answers the pointer, with a point on it,
    // in the order a sweep meets them.
    std::vector<std::pair<ImGuiID, ImVec2>> answering_items(const char* window) {
        // A window takes its size, then its centred place, in its first frames.
        for (int i = 0; i < 3; ++i) frame_gui();
        std::vector<std::pair<ImGuiID, ImVec2>> items;
        ImGuiWindow* w = ImGui::FindWindowByName(window);
        if (!w) return items;
        const ImRect r = w->Rect();
        for (float y = r.Min.y + 1; y < r.Max.y; y += 4) {
            for (float x = r.Min.x + 1; x < r.Max.x; x += 4) {
                mouse(ImVec2(x, y), false);
                frame_gui();
                const ImGuiContext& g = *ImGui::GetCurrentContext();
                if (g.HoveredId == 0 || g.HoveredIdDisabled || g.HoveredWindow != w) continue;
                bool seen = false;
                for (const auto& item : items) seen = seen || item.first == g.HoveredId;
                if (!seen) items.emplace_back(g.HoveredId, ImVec2(x, y));
            }
        }
        mouse(ImVec2(-100, -100), false);
        return items;
    }

    static inline ImGuiContext* ctx_ = nullptr;
};

TEST_F(SettingsWindow, DuringAScanOnlyDoneAndCloseAnswer) {
    static constexpr const char* kTitle = "Crawl Settings & Exclusions";
    app.show_settings = true;
    const auto idle = answering_items(kTitle);
    // Close button, drop-down, three pills, text field, three presets, "Done".
    ASSERT_EQ(idle.size(), 10u);

    start();
    const auto scanning = answering_items(kTitle);
    ASSERT_EQ(scanning.size(), 2u);
    EXPECT_EQ(scanning[0].first, idle[0].first);  // the title bar's close button
    EXPECT_EQ(scanning[1].first, idle[9].first);  // "Done"
    click(idle[4].second);                        // where "400 ms" is when idle
    EXPECT_EQ(app.delay_ms, 0u);
    click(scanning[1].second);
    EXPECT_FALSE(app.show_settings);
}

}  // namespace
