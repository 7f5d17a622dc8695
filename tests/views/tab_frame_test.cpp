// The result-tab frame in ImGui frames without a window: when pill clicks and
// search edits take effect, the table's geometry and column limits, and the
// hover texts of the cell kinds.
#include "views/tab_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/headless_gui.h"
#include "tab_test_util.h"
#include "views/row_filter.h"

namespace {

using app_test::HeadlessGui;
using views_test::table_rows;
using views_test::tooltip_open;

class TabFrame : public HeadlessGui {
protected:
    // One frame of a small result tab: the pill field keeps the values of
    // that length (0: all), the search those that contain the query.
    void draw_tab() {
        const std::string query = views::make_query(search);
        const std::vector<std::size_t> shown = views::select_rows(
            std::span<const std::string>(values),
            [this](const std::string& v) { return field == 0 || v.size() == field; },
            [&](const std::string& v) { return views::field_contains(v, query); });
        views::ResultTab tab;
        tab.heading.title = "Test Tab";
        views::HeadingRow row;
        for (std::size_t i = 0; i < 3; ++i) {
            views::FilterPill p =
                views::choice_pill("pill " + std::to_string(i), field, static_cast<std::size_t>(i));
            auto inner = p.selected;
            p.selected = [this, inner] {
                const bool s = inner();
                seen.push_back(s);
                return s;
            };
            row.items.push_back(std::move(p));
        }
        row.items.push_back(views::SearchField{&search, "Search values...", 240});
        tab.heading.rows.push_back(std::move(row));
        tab.shown = shown;
        tab.no_match_state = {"None", "No rows."};
        tab.table.id = "values";
        tab.table.columns = {{"Value", 200, 100}, {"Length", 0, 80}};
        tab.table.cell = [this](views::Cell& cell, std::size_t column, std::size_t r) {
            if (column == 0) cell.truncated(values[r], 10);
            else cell.label(std::to_string(values[r].size()));
        };
        views::draw_result_tab(tab);
        rows_drawn = table_rows("values");
    }

    std::vector<std::string> values = {"a", "bb", "cc", "d", "eee", "bbb", "ff"};
    std::size_t field = 0;
    std::string search;
    std::vector<bool> seen;  // selection each pill was drawn with, this frame
    int rows_drawn = -1;
};

TEST_F(TabFrame, PillClickShowsAtOnceAndFiltersFromTheNextFrame) {
    field = 2;
    frame([&] { draw_tab(); });
    EXPECT_EQ(rows_drawn, 3);  // bb, cc, ff

    // Queue a click on "pill 0"; it lands in the next frame.
    frame([&] {
        views_test::click("pill 0");
        draw_tab();
    });
    seen.clear();
    frame([&] { draw_tab(); });
    EXPECT_EQ(field, 0u);
    // pill 0 was drawn before its click was known; pill 2, drawn after it,
    // already shows the new choice.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(rows_drawn, 3);  // this frame's rows were built before the click

    seen.clear();
    frame([&] { draw_tab(); });
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(rows_drawn, 7);
}

TEST_F(TabFrame, TypingInTheSearchChangesTheNextFrame) {
    frame([&] { draw_tab(); });
    EXPECT_EQ(rows_drawn, 7);
    frame([&] {
        views_test::focus_search("Search values...");
        draw_tab();
    });
    frame([&] { draw_tab(); });  // the field becomes active
    ImGui::GetIO().AddInputCharactersUTF8("BB");
    frame([&] { draw_tab(); });
    EXPECT_EQ(search, "BB");
    EXPECT_EQ(rows_drawn, 7);
    frame([&] { draw_tab(); });
    EXPECT_EQ(rows_drawn, 2);  // bb, bbb

    // No rows: the empty-state card stands in for the table.
    ImGui::GetIO().AddInputCharactersUTF8("x");
    frame([&] { draw_tab(); });
    frame([&] { draw_tab(); });
    EXPECT_EQ(rows_drawn, -1);
}

// ---------------------------------------------------------------------------
// Table

class Table : public HeadlessGui {
protected:
    // The table card in a child region of the given width.
    void draw(float width) {
        ImGui::BeginChild("region", ImVec2(width, 400));
        views::draw_table_card(table, rows);
        t = ImGui::TableFindByID(ImGui::GetID("t"));
        ImGui::EndChild();
    }

    views::Table table{
        "t",
        {{"A", 300, 120}, {"B", 300, 100}, {"C", 0, 150}},
        30,
        [this](views::Cell& cell, std::size_t column, std::size_t r) {
            row_tops.push_back(ImGui::GetCurrentTable()->RowPosY1);
            if (column == 0) cell.pill_with_note("pill " + std::to_string(r), app::kPillRed, "note");
            else if (column == 1) cell.pill("plain", app::kPillGreen);
            else cell.truncated("a rather long text", 4);
            rects.push_back({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
        }};
    std::vector<std::size_t> rows = {0, 1, 2, 3, 4};
    const ImGuiTable* t = nullptr;
    std::vector<float> row_tops;
    std::vector<ImRect> rects;  // last item of each cell, in drawing order
};

TEST_F(Table, HeaderAndRowsHaveTheirHeights) {
    frame([&] { draw(900); });
    ASSERT_NE(t, nullptr);
    ASSERT_GE(row_tops.size(), 6u);
    EXPECT_FLOAT_EQ(row_tops[0] - t->InnerWindow->Pos.y, 28.0f);
    EXPECT_FLOAT_EQ(row_tops[3] - row_tops[0], 30.0f);  // three cells per row
    // Plenty of room: the fixed columns keep their widths, the last the rest.
    EXPECT_FLOAT_EQ(t->Columns[0].WidthGiven, 300.0f);
    EXPECT_FLOAT_EQ(t->Columns[1].WidthGiven, 300.0f);
    EXPECT_GT(t->Columns[2].WidthGiven, 150.0f);
}

TEST_F(Table, ColumnsGiveWayToTheirMinimumsThenScroll) {
    // Initial widths (600 + 150) do not fit in 560; the minimums (370) do.
    frame([&] { draw(560); });
    frame([&] { draw(560); });
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->Columns[0].WidthGiven, 300.0f);
    EXPECT_GE(t->Columns[0].WidthGiven, 120.0f);
    EXPECT_GE(t->Columns[1].WidthGiven, 100.0f);
    EXPECT_GE(t->Columns[2].WidthGiven, 150.0f);
    EXPECT_FALSE(t->Flags & ImGuiTableFlags_ScrollX);
    EXPECT_LE(t->Columns[2].WorkMaxX, t->InnerWindow->InnerClipRect.Max.x);  // nothing cut off

    // Back in a wide region the columns get their widths back.
    frame([&] { draw(900); });
    frame([&] { draw(900); });
    EXPECT_FLOAT_EQ(t->Columns[0].WidthGiven, 300.0f);

    // Not even the minimums fit: every column at its minimum, sideways scroll.
    frame([&] { draw(300); });
    frame([&] { draw(300); });
    EXPECT_FLOAT_EQ(t->Columns[0].WidthGiven, 120.0f);
    EXPECT_FLOAT_EQ(t->Columns[1].WidthGiven, 100.0f);
    EXPECT_GE(t->Columns[2].WidthGiven, 150.0f);
    EXPECT_TRUE(t->Flags & ImGuiTableFlags_ScrollX);
}

TEST_F(Table, DraggingAColumnStopsAtItsMinimum) {
    frame([&] { draw(900); });
    ASSERT_NE(t, nullptr);
    const float border = t->Columns[0].MaxX;
    const float y = t->OuterRect.Min.y + 14;
    mouse(ImVec2(border, y), false);
    frame([&] { draw(900); });
    mouse(ImVec2(border, y), true);
    frame([&] { draw(900); });
    mouse(ImVec2(border - 280, y), true);
    frame([&] { draw(900); });
    frame([&] { draw(900); });
    mouse(ImVec2(border - 280, y), false);
    frame([&] { draw(900); });
    frame([&] { draw(900); });
    EXPECT_FLOAT_EQ(t->Columns[0].WidthGiven, 120.0f);
    EXPECT_FLOAT_EQ(t->Columns[0].WidthRequest, 120.0f);
}

TEST_F(Table, HoverTextsOfTheCellKinds) {
    frame([&] { draw(900); });
    ASSERT_GE(rects.size(), 3u);
    const ImRect note = rects[0], plain_pill = rects[1], cut_text = rects[2];
    struct Case {
        const char* name;
        ImVec2 at;
        bool tooltip;
    };
    const Case cases[] = {
        {"the strip after a pill carries its note", note.GetCenter(), true},
        {"the pill itself has none", ImVec2(note.Min.x - 6, note.GetCenter().y), false},
        {"a plain pill has none", plain_pill.GetCenter(), false},
        {"a cut text shows the whole text", cut_text.GetCenter(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mouse(c.at, false);
        frame([&] { draw(900); });
        frame([&] { draw(900); });
        EXPECT_EQ(tooltip_open(), c.tooltip);
    }
}

}  // namespace
