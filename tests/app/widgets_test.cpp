/*
 * Tests the app's drawing helpers in two ways. Pure functions are called directly: text
 * truncation, word wrapping, symbol-word breaks, icon extents, font fallback lists and the theme's
 * colours. Widgets are drawn in frames of a headless toolkit: HeadlessGui's frame(draw) runs one
 * frame and returns the mouse cursor it asked for, mouse() sets the pointer and button, and
 * centre() gives a point on an item. Clicks are driven over several frames (hover, press,
 * release), then click counts and item rectangles are checked.
 */
#include "app/widgets.h"

#include <cmath>
#include <functional>

#include "app/icons.h"
#include "headless_gui.h"

namespace {

using app_test::HeadlessGui;

// Truncation counts code points, not bytes or glyphs, and adds "..." after max of them. With max 0
// a non-empty text becomes "..." alone. A combining accent is its own code point, so "cafe" plus
// an accent is cut before the accent.
TEST(TruncateText, CountsCodePoints) {
    struct Case {
        const char* text;
        std::size_t max;
        const char* want;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc..."},
        {"abc", 3, "abc"},
        {"", 3, ""},
        {"abcdef", 0, "..."},
        {"", 0, ""},
        {"caf\xC3\xA9s", 4, "caf\xC3\xA9..."},         // precomposed é is one code point
        {"cafe\xCC\x81s", 4, "cafe..."},               // e + combining accent is two
        {"\xE2\x80\x94\xE2\x80\x94", 1, "\xE2\x80\x94..."},  // never cuts inside a character
        {"%s%n##x", 7, "%s%n##x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::truncate_text(c.text, c.max), c.want);
    }
}

// Lines break only at spaces. For example, in "404 & Broken" with room 6, "404 &" is 5 wide and
// adding " Broken" would make 12, so "Broken" starts a new line. A word wider than the room stays
// whole on its own line. An empty or all-space text gives one empty line.
TEST(WordLines, BreakAtSpacesOnlyAndNeverSplitAWord) {
    // One unit of width per byte.
    auto width = [](std::string_view s) { return static_cast<float>(s.size()); };
    using V = std::vector<std::string_view>;
    struct Case {
        const char* text;
        float room;
        V want;
    };
    const Case cases[] = {
        {"404 & Broken", 6, V{"404 &", "Broken"}},
        {"404 & Broken", 12, V{"404 & Broken"}},
        {"Redirects", 6, V{"Redirects"}},            // too long, but whole
        {"On-Page Issues", 3, V{"On-Page", "Issues"}},
        {"  a  b  ", 3, V{"a", "b"}},                // spaces at a break are dropped
        {"a  b", 4, V{"a  b"}},                      // inner spaces of a line stay
        {"", 5, V{""}},
        {"   ", 5, V{""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::word_lines(c.text, c.room, width), c.want);
    }
}

// break_before_symbol_word moves a break so that no word made only of symbols, such as "&", "/" or
// "->", starts the next line. It moves the break back before the word that comes before it. For
// example, breaking "Speed, URLs & Security" at 12 becomes a break at 7. When the line holds only
// one word after line_start, the break stays where it is.
TEST(BreakBeforeSymbolWord, ASymbolWordNeverStartsALine) {
    struct Case {
        const char* text;
        std::size_t line_start, brk, want;
    };
    const Case cases[] = {
        {"Speed, URLs & Security", 0, 12, 7},   // "Speed, URLs" | "& ..." becomes "Speed," | "URLs & ..."
        {"Speed, URLs & Security", 0, 11, 7},   // the break at the space before "&"
        {"Speed, URLs & Security", 7, 14, 14},  // next line starts with a word
        {"URLs & Security", 0, 5, 5},           // one word on the line: nothing to carry
        {"a b / c", 2, 4, 4},                   // the line holds only "b" after its start
        {"a b -> c", 0, 4, 2},
        {"Images (WebP, Alt, CLS)", 0, 7, 7},   // brackets with letters are a word
        {"caf\xC3\xA9 \xE2\x80\x94 x", 0, 6, 6},  // non-ASCII is never a symbol word
        {"a b &", 0, 4, 2},
        {"a b", 0, 3, 3},                       // break at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.brk));
        EXPECT_EQ(app::break_before_symbol_word(c.text, c.line_start, c.brk), c.want);
    }
}

// Every icon is non-empty and lies within half of kIconBox: the 4 top actions, each tab, and the 3
// utility icons.
TEST(Icons, EveryIconFitsItsBox) {
    std::vector<std::pair<std::string, app::Icon>> icons;
    for (int i = 0; i < 4; ++i) icons.emplace_back("top " + std::to_string(i), app::top_action_icon(i));
    for (app::Tab t : app::kAllTabs) icons.emplace_back(std::string(app::label(t)), app::nav_icon(t));
    for (int i = 0; i < 3; ++i) icons.emplace_back("utility " + std::to_string(i), app::utility_icon(i));
    for (const auto& [name, icon] : icons) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(icon.empty());
        EXPECT_LE(app::icon_extent(icon), app::kIconBox / 2);
    }
    // The accents stay whatever the tab colour.
    const auto images = app::nav_icon(app::Tab::Images);
    EXPECT_EQ(images[1].colour, 0xFACC15u);
    EXPECT_EQ(images[2].colour, 0x34D399u);
    EXPECT_EQ(app::nav_icon(app::Tab::Overview)[0].colour, 0xFACC15u);
}

// font_families takes one flag per readable font file. If no proportional file is readable, the
// proportional list is "builtin". The bold list is any readable bold faces followed by the
// proportional list, so a missing bold file falls back to the regular faces.
TEST(Fonts, BoldFamilyFallsBackToTheProportionalFaces) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        bool segoe, segoe_bold, dejavu, dejavu_bold;
        V proportional, bold;
    };
    const Case cases[] = {
        {"nothing readable", false, false, false, false, {"builtin"}, {"builtin"}},
        {"both Segoe UI faces", true, true, false, false, {"segoe_ui"}, {"segoe_ui_bold", "segoe_ui"}},
        {"only the bold file", false, true, false, false, {"builtin"}, {"segoe_ui_bold", "builtin"}},
        {"no bold file", true, false, true, false, {"segoe_ui", "dejavu_sans"},
         {"segoe_ui", "dejavu_sans"}},
        {"Linux", false, false, true, true, {"dejavu_sans"}, {"dejavu_sans_bold", "dejavu_sans"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = app::font_families(c.segoe, c.segoe_bold, c.dejavu, c.dejavu_bold);
        EXPECT_EQ(f.proportional, c.proportional);
        EXPECT_EQ(f.bold, c.bold);
    }
}

// Each listed slot must match colour_vec of its colour in RGB, within 1e-6, and be fully opaque.
TEST(Theme, ReplacesTheListedSlotsWithOpaqueColours) {
    ImGuiStyle style;
    app::apply_style(style);
    struct Case {
        const char* slot;
        ImGuiCol col;
        app::Colour want;
    };
    const Case cases[] = {
        {"window background", ImGuiCol_WindowBg, 0xF1F5F9},
        {"tooltips and drop-downs are windows too", ImGuiCol_PopupBg, 0xF1F5F9},
        {"striped rows", ImGuiCol_TableRowBgAlt, 0xF1F5F9},
        {"text", ImGuiCol_Text, 0x0F172A},
        {"window border (the toolkit's one border slot)", ImGuiCol_Border, 0xBEBEBE},
        {"separator", ImGuiCol_Separator, 0xE2E8F0},
        {"check box at rest", ImGuiCol_FrameBg, 0xFFFFFF},
        {"check box hovered", ImGuiCol_FrameBgHovered, 0xE2E8F0},
        {"check box pressed", ImGuiCol_FrameBgActive, 0xCBD5E1},
        {"button at rest", ImGuiCol_Button, 0xE6E6E6},
        {"button hovered", ImGuiCol_ButtonHovered, 0xDCDCDC},
        {"button pressed", ImGuiCol_ButtonActive, 0xA5A5A5},
        {"selection", ImGuiCol_Header, 0xDBEAFE},
        {"selected text", ImGuiCol_TextSelectedBg, 0xDBEAFE},
        {"progress bar fill is the selection fill", ImGuiCol_PlotHistogram, 0xDBEAFE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const ImVec4 want = app::colour_vec(c.want);
        const ImVec4 got = style.Colors[c.col];
        EXPECT_NEAR(got.x, want.x, 1e-6);
        EXPECT_NEAR(got.y, want.y, 1e-6);
        EXPECT_NEAR(got.z, want.z, 1e-6);
        EXPECT_EQ(got.w, 1.0f);
    }
    EXPECT_EQ(style.ItemSpacing.x, 8.0f);
    EXPECT_EQ(style.ItemSpacing.y, 8.0f);
    // Framed widgets keep the text field's padding; buttons bring their own.
    EXPECT_EQ(style.FramePadding.x, 4.0f);
    EXPECT_EQ(style.FramePadding.y, 2.0f);
}

class Widgets : public HeadlessGui {};

TEST_F(Widgets, Btn3dReportsOneClickAndShowsTheHandCursor) {
    ImRect face;
    int clicks = 0;
    auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(100, 100));
        if (app::btn_3d("Export CSV", 0x16A34A, 0x86EFAC, 0x0F7634)) ++clicks;
        face = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    // With no pointer over the button, the frame asks for the arrow cursor.
    EXPECT_EQ(frame(draw), ImGuiMouseCursor_Arrow);

    // Near the face's corner, away from the label: the whole face senses.
    const ImVec2 edge(face.Min.x + 3, face.Max.y - 3);
    mouse(edge, false);
    EXPECT_EQ(frame(draw), ImGuiMouseCursor_Hand);
    mouse(edge, true);
    EXPECT_EQ(frame(draw), ImGuiMouseCursor_Hand);
    EXPECT_EQ(clicks, 0);  // a click counts on release
    mouse(edge, false);
    // Extra frames after the release show that the click is reported once, not on every frame.
    frame(draw);
    frame(draw);
    frame(draw);
    EXPECT_EQ(clicks, 1);

    mouse(ImVec2(face.Max.x + 50, face.Max.y + 50), false);
    EXPECT_EQ(frame(draw), ImGuiMouseCursor_Arrow);
}

TEST_F(Widgets, LongButtonLabelStaysOnOneLine) {
    float short_h = 0, long_h = 0, long_w = 0;
    frame([&] {
        app::btn_3d("Close", 0x2563EB, 0x1D4ED8, 0x1E40AF);
        short_h = ImGui::GetItemRectSize().y;
        app::btn_3d(std::string(80, 'W'), 0x2563EB, 0x1D4ED8, 0x1E40AF);
        long_h = ImGui::GetItemRectSize().y;
        long_w = ImGui::GetItemRectSize().x;
    });
    // The 80-character label does not wrap: the height stays the same and the width grows past
    // 500.
    EXPECT_EQ(long_h, short_h);
    EXPECT_GT(long_w, 500.0f);
}

TEST_F(Widgets, SelectedFilterPillStillReportsClicks) {
    ImVec2 c;
    bool clicked = false;
    auto draw = [&] {
        // The first argument marks the pill as selected. A selected pill still returns true when
        // clicked.
        clicked = app::filter_pill_btn(true, "Issues Only") || clicked;
        c = centre(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    frame(draw);
    mouse(c, true);
    frame(draw);
    mouse(c, false);
    frame(draw);
    EXPECT_TRUE(clicked);
}

TEST_F(Widgets, TileTakesClicksOnItsImageAndGrowsForLongLabels) {
    ImRect tile;
    bool clicked = false;
    float short_h = 0;
    auto draw = [&] {
        ImGui::BeginChild("col", ImVec2(120, 600));
        clicked = app::quick_action_tile("Redirects\n(301/302)", "12_QuickAction_Redirects.png") ||
                  clicked;
        tile = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::EndChild();
    };
    frame(draw);
    short_h = tile.GetHeight();
    // In a 120-wide column a short label leaves the tile at its minimum: 112 plus 12 above and 12
    // below.
    EXPECT_FLOAT_EQ(short_h, 112 + 24);  // at least 112 inside its margins
    EXPECT_FLOAT_EQ(tile.GetWidth(), 120);

    // This point is on the tile's image, 25 below the top margin of 12, not on the label.
    const ImVec2 image(tile.GetCenter().x, tile.Min.y + 12 + 25);
    mouse(image, false);
    EXPECT_EQ(frame(draw), ImGuiMouseCursor_Hand);
    mouse(image, true);
    frame(draw);
    mouse(image, false);
    frame(draw);
    EXPECT_TRUE(clicked);

    float long_h = 0;
    frame([&] {
        ImGui::BeginChild("col2", ImVec2(120, 600));
        app::quick_action_tile("A label far too long for one narrow tile, so long that it wraps over many more lines than the tile has room for",
                               "12_QuickAction_Redirects.png");
        long_h = ImGui::GetItemRectSize().y;
        ImGui::EndChild();
    });
    // A label that wraps onto more lines makes the tile taller.
    EXPECT_GT(long_h, short_h);
}

TEST_F(Widgets, EmptyStateCardSpansTheRegion) {
    float avail = 0, width = 0;
    frame([&] {
        avail = ImGui::GetContentRegionAvail().x;
        app::empty_state_card("No Scan Data Yet", "Run a scan to see results.");
        width = ImGui::GetItemRectSize().x;
    });
    EXPECT_FLOAT_EQ(width, avail);
}

TEST_F(Widgets, KpiCardWrapsItsLabelsInsideANarrowColumn) {
    float wide_h = 0, narrow_w = 0, narrow_h = 0;
    frame([&] {
        ImGui::BeginChild("wide", ImVec2(400, 300));
        app::render_pastel_kpi_card("Healthy (200 OK)", "12", 0xECFDF5, 0xA7F3D0, 0x16A34A,
                                    "06_Metric_Healthy_Pages.png");
        wide_h = ImGui::GetItemRectSize().y;
        ImGui::EndChild();
        // One of six columns at the smallest window width.
        ImGui::BeginChild("narrow", ImVec2(118, 300));
        app::render_pastel_kpi_card("Healthy (200 OK) pages of this scan", "12", 0xECFDF5,
                                    0xA7F3D0, 0x16A34A, "06_Metric_Healthy_Pages.png");
        narrow_w = ImGui::GetItemRectSize().x;
        narrow_h = ImGui::GetItemRectSize().y;
        ImGui::EndChild();
    });
    // The wide card is its minimum 68 plus margins. In the 118-wide column the longer title wraps,
    // the card stays 118 wide, and it grows taller.
    EXPECT_FLOAT_EQ(wide_h, 68 + 24);  // at least 68 inside its margins
    EXPECT_FLOAT_EQ(narrow_w, 118);    // the card stays in its column
    EXPECT_GT(narrow_h, wide_h);       // the title took more lines than fit in 68
}

TEST_F(Widgets, KpiCardTitleBreaksBetweenWordsOnly) {
    // A column of six at the smallest window width: "Redirects" is wider
    // than the room beside the icon, and stays one line.
    auto height = [&](const char* title) {
        float h = 0;
        frame([&] {
            ImGui::BeginChild("column", ImVec2(110, 300));
            app::render_pastel_kpi_card(title, "1000000", 0xF5F3FF, 0xDDD6FE, 0x7C3AED,
                                        "08_Metric_Redirects.png");
            h = ImGui::GetItemRectSize().y;
            ImGui::EndChild();
        });
        return h;
    };
    const float one_line = height("URLs");
    EXPECT_FLOAT_EQ(height("Redirects"), one_line);
    EXPECT_GT(height("404 & Broken"), one_line);
}

TEST_F(Widgets, SearchPillEditsTheCallersString) {
    std::string query;
    ImVec2 field;
    auto draw = [&] {
        app::search_pill(query, "Search URLs...", 240);
        field = centre(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    frame(draw);
    mouse(field, true);
    frame(draw);
    mouse(field, false);
    frame(draw);
    // The typed text ends up in query unchanged, so format specifiers are not interpreted.
    ImGui::GetIO().AddInputCharactersUTF8("%s%n");
    frame(draw);
    EXPECT_EQ(query, "%s%n");
}

TEST_F(Widgets, NavButtonTakesTheFullWidth) {
    float avail = 0, width = 0;
    int clicks = 0;
    ImVec2 right_end;
    auto draw = [&] {
        avail = ImGui::GetContentRegionAvail().x;
        if (app::sidebar_nav_button(false, app::Tab::Images, "Images (WebP, Alt, CLS)", 3)) ++clicks;
        width = ImGui::GetItemRectSize().x;
        // A point 2 px inside the button's top-right corner must still hover and click it, which
        // shows the button spans the full width.
        right_end = ImVec2(ImGui::GetItemRectMax().x - 2, ImGui::GetItemRectMin().y + 2);
    };
    frame(draw);
    EXPECT_FLOAT_EQ(width, avail);
    mouse(right_end, false);
    EXPECT_EQ(frame(draw), ImGuiMouseCursor_Hand);
    mouse(right_end, true);
    frame(draw);
    mouse(right_end, false);
    frame(draw);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

TEST_F(Widgets, CheckBoxIsASmallSquareButtonsAndDropDownsHaveTheirPadding) {
    bool on = false;
    ImVec2 box, button, text, combo;
    frame([&] {
        ImGui::Checkbox("Check external links", &on);
        box = ImGui::GetItemRectSize();
        app::plain_button("Close Preview");
        button = ImGui::GetItemRectSize();
        if (app::begin_combo("##pages", "100")) ImGui::EndCombo();
        combo = ImGui::GetItemRectSize();
        text = app::text_size(app::regular_font(app::kButtonTextSize), "Close Preview");
    });
    // The check box is the body font size plus a frame padding of 2 on each side. Buttons and
    // drop-downs are the button text size plus 6 on each side. A button is its text width plus 12
    // on each side.
    const float body = app::regular_font(app::kBodyTextSize)->FontSize;
    EXPECT_FLOAT_EQ(box.y, body + 2 * 2);  // was 25.5 with the button padding
    EXPECT_NEAR(button.x, text.x + 2 * 12, 1.0f);  // item sizes are whole pixels
    EXPECT_FLOAT_EQ(button.y, app::kButtonTextSize + 2 * 6);
    EXPECT_FLOAT_EQ(combo.y, app::kButtonTextSize + 2 * 6);  // drop-downs are framed as buttons
}

TEST_F(Widgets, Btn3dTakesKeyboardFocusAndSpaceActivatesIt) {
    ImGuiIO& io = ImGui::GetIO();
    // The button tests rely on keyboard navigation being enabled by HeadlessGui.
    ASSERT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
    int first = 0, second = 0;
    auto draw = [&] {
        if (app::btn_3d("Export PDF", 0x2563EB, 0x93C5FD, 0x1D4ED8)) ++first;
        if (app::btn_3d("Export CSV", 0x16A34A, 0x86EFAC, 0x0F7634)) ++second;
    };
    // Each key change sets the mapped key state and runs one frame, so a press and its release
    // take two frames.
    auto key = [&](ImGuiKey k, bool down) {
        io.KeysDown[io.KeyMap[k]] = down;
        frame(draw);
    };
    frame(draw);
    // The window must have focus for arrow keys to move between items. Two presses of the down
    // arrow land on the second button, and Space activates only that one.
    ImGui::SetWindowFocus("test");
    frame(draw);
    // Down arrow: focus goes to the first button, then to the second.
    key(ImGuiKey_DownArrow, true);
    key(ImGuiKey_DownArrow, false);
    key(ImGuiKey_DownArrow, true);
    key(ImGuiKey_DownArrow, false);
    key(ImGuiKey_Space, true);
    key(ImGuiKey_Space, false);
    frame(draw);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(Widgets, ACountThatChangesBetweenPressAndReleaseKeepsTheClick) {
    struct Case {
        const char* name;
        std::function<bool(std::uint64_t)> draw;
    };
    const Case cases[] = {
        {"filter pill",
         [](std::uint64_t n) {
             // The "###" part gives the pill an id that does not depend on the count in its label,
             // so changing the count keeps the same item.
             return app::filter_pill_btn(false, app::pill_label(app::RedirectFilter::All, n) +
                                                    "###redirect_filter_all");
         }},
        {"sidebar entry",
         [](std::uint64_t n) {
             return app::sidebar_nav_button(false, app::Tab::Redirects, "Redirects (301/302)", n);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t count = 9;
        int clicks = 0;
        ImVec2 at;
        auto draw = [&] {
            if (c.draw(count)) ++clicks;
            at = centre(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        };
        frame(draw);
        mouse(at, false);
        frame(draw);
        mouse(at, true);
        frame(draw);
        // The visible count changes while the button is held. The release must still count as one
        // click.
        count = 10;  // a page arrived while the button was held
        frame(draw);
        mouse(at, false);
        frame(draw);
        EXPECT_EQ(clicks, 1);
        // Moving the pointer away and running a frame ends any hover before the next case.
        mouse(ImVec2(-1000, -1000), false);
        frame(draw);
    }
}

TEST_F(Widgets, LongSidebarLabelsFitBesideTheirCountPills) {
    for (const char* label :
         {"On-Page & Course Rules", "Images (WebP, Alt, CLS)", "Speed, URLs & Security"}) {
        for (std::uint64_t count : {std::uint64_t{0}, std::uint64_t{42}, std::uint64_t{999}}) {
            SCOPED_TRACE(std::string(label) + " " + std::to_string(count));
            float size = 0, label_right = 0, pill_left = 0;
            frame([&] {
                // The sidebar's content width: 240 less its margins of 14.
                ImGui::BeginChild("sidebar", ImVec2(240 - 2 * 14, 200));
                const float x0 = ImGui::GetCursorScreenPos().x;
                const float w = ImGui::GetContentRegionAvail().x;
                app::sidebar_nav_button(false, app::Tab::OnPage, label, count);
                ImGui::EndChild();
                // The test rebuilds the button's layout. The count pill is the count's width in
                // bold 11 plus 12. The label's room is the width less 34 before the label, 10 at
                // the right end, and the pill plus kNavPillGap when there is a count.
                const float pill_w =
                    count ? app::text_size(app::bold_font(11.0f), std::to_string(count)).x + 12 : 0;
                pill_left = x0 + w - 10 - pill_w;
                const float room = w - 34 - 10 - (count ? pill_w + app::kNavPillGap : 0);
                // fit_text_size chooses a size from kNavLabelSizes by measuring the label in bold
                // at each size against room.
                size = app::fit_text_size(app::kNavLabelSizes, room, [&](float s) {
                    return app::text_size(app::bold_font(s), label).x;
                });
                label_right = x0 + 34 + app::text_size(app::bold_font(size), label).x;
            });
            // Every label gets at least 12.5. Without a count each gets 13.5. With a count the
            // label must end kNavPillGap before the pill.
            EXPECT_GE(size, 12.5f);
            if (count == 0) {
                EXPECT_EQ(size, 13.5f);
            } else {
                EXPECT_LE(label_right + app::kNavPillGap, pill_left);
            }
        }
    }
}

}  // namespace
