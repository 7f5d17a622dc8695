// The crawl settings' effect: stored when chosen, taken by the next scan
// start, refused while a scan runs (also in the real window, where only
// "Done" and the close button answer then).

#include <imgui.h>
#include <imgui_internal.h>

#include "app/settings_model.h"
#include "scan_gui_fixture.h"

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
class SettingsWindow : public app_test::ScanGuiFixture {
protected:
    void SetUp() override {
        ScanGuiFixture::SetUp();
        ImGui::GetIO().DisplaySize = ImVec2(1020, 640);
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
