// The bodies of the settings, utility and comparison windows in headless
// frames: which controls answer, and what a click changes.

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/open_link.h"
#include "app/settings_model.h"
#include "app/utility_pages.h"
#include "gui_probe.h"

namespace {

using app_test::ProbedItem;

const ImRect kScreen(0, 0, 1000, 700);

class Windows : public app_test::ProbeGui {
protected:
    void TearDown() override { app::set_link_opener(nullptr); }
};

struct SettingsValues {
    crawler::UserAgentPreset ua;
    std::uint64_t delay;
    std::string exclude;
    bool operator==(const SettingsValues&) const = default;
};
SettingsValues values(const app::CrawlmereApp& a) { return {a.user_agent, a.delay_ms, a.exclude_text}; }

TEST_F(Windows, SettingsApplyAtOnceAndLockWhileScanning) {
    app::CrawlmereApp a;
    a.show_settings = true;
    auto draw = [&] { a.render_crawl_settings_modal(); };

    // Idle: drop-down, three delay pills, the text field, three presets, "Done".
    const std::vector<ProbedItem> items = probe(draw, kScreen);
    ASSERT_EQ(items.size(), 9u);
    const ProbedItem &pill_150 = items[2], &pill_400 = items[3], &wordpress = items[5],
                     &woo = items[6], &clear = items[7], &done = items[8];
    EXPECT_TRUE(pill_150.hand && pill_400.hand && done.hand);

    click(pill_400.centre(), draw);
    EXPECT_EQ(a.delay_ms, 400u);
    click(pill_150.centre(), draw);
    EXPECT_EQ(a.delay_ms, 150u);
    // The presets replace the text, never add to it.
    click(woo.centre(), draw);
    click(wordpress.centre(), draw);
    EXPECT_EQ(a.exclude_text, "?replytocom=, /wp-json/, /wp-admin/, ?s=, /feed/");
    click(clear.centre(), draw);
    EXPECT_EQ(a.exclude_text, "");

    // Scanning: only "Done" answers; clicks where the controls are change nothing.
    a.is_scanning = true;
    a.exclude_text = "?s=";
    const SettingsValues before = values(a);
    const std::vector<ProbedItem> locked = probe(draw, kScreen);
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_EQ(locked[0].id, done.id);
    for (std::size_t i = 0; i + 1 < items.size(); ++i) click(items[i].centre(), draw);
    EXPECT_EQ(values(a), before);
    EXPECT_TRUE(a.show_settings);
    click(locked[0].centre(), draw);  // lower down: the note sits above it
    EXPECT_FALSE(a.show_settings);

    // Once the scan has ended the controls work again, without reopening.
    a.is_scanning = false;
    click(pill_400.centre(), draw);
    EXPECT_EQ(a.delay_ms, 400u);
}

TEST_F(Windows, UtilityPagesOpenTheirOwnLinksAndClose) {
    std::vector<std::string> opened;
    app::set_link_opener([&](const std::string& address) { opened.push_back(address); });
    app::CrawlmereApp a;
    app::GuiContext ctx;
    auto draw = [&] { a.render_utility_modal(ctx); };

    const struct {
        app::UtilityPage page;
        std::string_view address;
    } cases[] = {{app::UtilityPage::Documentation, app::kDocumentationAddress},
                 {app::UtilityPage::Updates, app::kProductSiteAddress},
                 {app::UtilityPage::About, app::kProductSiteAddress}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        a.utility_page = c.page;
        opened.clear();
        std::vector<ProbedItem> items;
        for (const ProbedItem& item : probe(draw, kScreen))
            if (item.hand) items.push_back(item);  // the guide's scroll bar is no link
        ASSERT_EQ(items.size(), 2u);  // the link, then "Close"
        click(items[0].centre(), draw);
        EXPECT_EQ(opened, std::vector<std::string>{std::string(c.address)});
        EXPECT_EQ(a.utility_page, c.page);
        click(items[1].centre(), draw);
        EXPECT_FALSE(a.utility_page.has_value());
    }
    // Closed: nothing is drawn.
    EXPECT_TRUE(probe(draw, kScreen, 20).empty());
}

TEST_F(Windows, CompareWithoutSnapshotsOffersSaveAndClose) {
    app::CrawlmereApp a;
    a.show_compare = true;
    auto draw = [&] { a.render_compare_modal(100, 0); };
    const auto items = probe(draw, kScreen);
    ASSERT_EQ(items.size(), 2u);
    click(items[0].centre(), draw);
    EXPECT_EQ(a.status_message, "Run a scan first before saving a snapshot.");
    click(items[1].centre(), draw);
    EXPECT_FALSE(a.show_compare);
}

// Labels read from disk may hold format and ID syntax, and two may be equal:
// each entry still answers on its own.
TEST_F(Windows, ComparePickerTakesHostileAndRepeatedLabels) {
    app::CrawlmereApp a;
    a.show_compare = true;
    for (int i = 0; i < 3; ++i) {
        app::AuditSnapshot s;
        s.id = "snap_" + std::to_string(9 - i);
        s.label = i == 2 ? "plain" : "%s%n%%##hidden###id";
        s.url = "u";
        s.broken_count = static_cast<std::uint64_t>(i);
        a.snapshots.push_back(s);
    }
    a.compare_index = 7;  // past the end: falls back to the first
    auto draw = [&] { a.render_compare_modal(50, 0); };
    frame(draw);
    EXPECT_EQ(a.compare_index, 0u);

    // Save, drop-down, Close.
    const auto closed = probe(draw, kScreen, 6);
    ASSERT_EQ(closed.size(), 3u);
    click(closed[1].centre(), draw);  // opens the list
    std::vector<ProbedItem> entries;
    for (const ProbedItem& item : probe(draw, kScreen, 3))
        if (item.id != closed[0].id && item.id != closed[1].id && item.id != closed[2].id)
            entries.push_back(item);
    ASSERT_EQ(entries.size(), 3u);
    click(entries[1].centre(), draw);
    EXPECT_EQ(a.compare_index, 1u);
}

// Counts as large as a hand-edited snapshot can hold still fit the window.
TEST_F(Windows, CompareCardsFitHugeCounts) {
    app::CrawlmereApp a;
    app::AuditSnapshot s;
    s.id = "snap_1";
    s.label = "hand-edited";  // a long label is cut by the drop-down's width, as any
    s.url = "u";
    s.health_score = 255;
    s.broken_count = s.meta_issues = s.image_issues = UINT64_MAX;
    a.snapshots = {s};
    a.image_issues.resize(3);
    frame([&] {
        ImGui::BeginChild("compare window", ImVec2(584, 600));
        a.render_compare_modal(0, 7);
        ImGui::EndChild();
    });
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).find("compare window") != std::string_view::npos) {
            EXPECT_EQ(app_test::clipped_across(w->DrawList), 0);
        }
    }
}

}  // namespace
