#include "views/tab_layout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using views::FlowItem;

TEST(FlowLayout, WrapsAndCentresEachLine) {
    // Three pills of 100x20, a search field of 200x30 behind a gap.
    const std::vector<FlowItem> items = {{100, 20, 0}, {100, 20, 0}, {100, 20, 0}, {200, 30, 6}};
    const auto wide = views::flow_layout(items, 1000, 8, 8, true);
    ASSERT_EQ(wide.items.size(), 4u);
    EXPECT_FLOAT_EQ(wide.items[1].x, 108);
    EXPECT_FLOAT_EQ(wide.items[3].x, 316 + 8 + 6);  // spacing plus the gap
    EXPECT_FLOAT_EQ(wide.items[0].y, 5);            // centred on the taller field
    EXPECT_FLOAT_EQ(wide.items[3].y, 0);
    EXPECT_FLOAT_EQ(wide.height, 30);
    EXPECT_FLOAT_EQ(wide.width, 530);

    const auto narrow = views::flow_layout(items, 330, 8, 8, true);
    EXPECT_EQ(narrow.items[2].line, 0u);  // 316 fits in 330
    EXPECT_EQ(narrow.items[3].line, 1u);
    EXPECT_FLOAT_EQ(narrow.items[3].x, 0);  // the gap is dropped at a line start
    EXPECT_FLOAT_EQ(narrow.items[3].y, 28);
    EXPECT_FLOAT_EQ(narrow.height, 58);

    // Too narrow for any two items: one per line, the wide one on its own.
    const auto tiny = views::flow_layout(items, 50, 8, 8, true);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(tiny.items[i].line, i);
        EXPECT_FLOAT_EQ(tiny.items[i].x, 0);
    }
}

TEST(FlowLayout, WithoutWrapEverythingStaysOnOneLine) {
    const std::vector<FlowItem> items = {{100, 20, 0}, {6, 20, 0}, {300, 30, 0}};
    const auto row = views::flow_layout(items, 200, 8, 8, false);
    for (const auto& p : row.items) EXPECT_EQ(p.line, 0u);
    EXPECT_FLOAT_EQ(row.items[2].x, 122);
    EXPECT_FLOAT_EQ(row.width, 422);
}

TEST(FitColumnWidths, ShrinksTowardsTheMinimumsOnlyWhenNeeded) {
    // Redirects: five columns, the last takes the rest.
    const std::vector<float> wanted = {145, 55, 300, 300};
    const std::vector<float> min = {110, 45, 150, 150};
    const float last_min = 140;

    EXPECT_EQ(views::fit_column_widths(wanted, min, last_min, 2000), wanted);

    // 100 too wide: the slack (35+10+150+150 = 345) gives it up in proportion.
    const auto fitted = views::fit_column_widths(wanted, min, last_min, 840);
    EXPECT_NEAR(std::accumulate(fitted.begin(), fitted.end(), 0.0f) + last_min, 840, 1e-3);
    EXPECT_NEAR(fitted[0], 145 - 35 * 100.0f / 345, 1e-3);
    EXPECT_NEAR(fitted[2], 300 - 150 * 100.0f / 345, 1e-3);

    // Not even the minimums fit: every column at its minimum.
    EXPECT_EQ(views::fit_column_widths(wanted, min, last_min, 500), min);

    // A width below the minimum (a drag too far) comes back to the minimum.
    const std::vector<float> dragged = {20, 55, 300, 300};
    EXPECT_FLOAT_EQ(views::fit_column_widths(dragged, min, last_min, 2000)[0], 110);
}

}  // namespace
