#include "platform/explorer/pane_layout.h"

#include <gtest/gtest.h>

namespace {

// For every style, with and without groups (one collapsed): each row's cell finds the row again,
// cells never overlap, and the rows found in a rectangle are exactly those whose cells meet it.
TEST(PaneLayout, PlacesFindsAndListsRowsConsistentlyInEveryStyle) {
    const std::vector<std::vector<TLayoutGroup>> groupings = {
        {}, {{0, 7, false}, {7, 3, true}, {10, 25, false}}};
    for (int style = elsIcon; style <= elsGrid; ++style) {
        for (const auto& groups : groupings) {
            TPaneLayout layout;
            layout.Arrange(static_cast<TEasyListStyle>(style), QSize(50, 20), 18, QSize(230, 170), 35, groups);
            std::vector<QRect> cells;
            for (int row = 0; row < 35; ++row) {
                const QRect rect = layout.RowRect(row);
                const bool hidden = !groups.empty() && row >= 7 && row < 10;
                ASSERT_EQ(rect.isEmpty(), hidden) << "style " << style << " row " << row;
                if (hidden) continue;
                EXPECT_EQ(layout.RowAt(rect.center()), row) << "style " << style;
                for (const QRect& other : cells) EXPECT_FALSE(other.intersects(rect)) << "style " << style << " row " << row;
                cells.push_back(rect);
                EXPECT_TRUE(QRect(QPoint(0, 0), layout.ContentSize()).contains(rect)) << "style " << style << " row " << row;
            }
            const QRect probe(40, 30, 90, 70);
            std::vector<int> expected;
            for (int row = 0; row < 35; ++row) {
                if (layout.RowRect(row).intersects(probe)) expected.push_back(row);
            }
            EXPECT_EQ(layout.RowsIn(probe), expected) << "style " << style;
            if (!groups.empty()) {
                EXPECT_EQ(layout.GroupHeaderAt(layout.GroupHeaderRect(2).center()), 2);
                EXPECT_EQ(layout.RowAt(layout.GroupHeaderRect(0).center()), -1);
            }
        }
    }
}

TEST(PaneLayout, ListFillsColumnsTopToBottomAndFilmStripOneRow) {
    TPaneLayout list;
    list.Arrange(elsList, QSize(50, 20), 18, QSize(300, 100), 12, {});
    EXPECT_TRUE(list.ScrollsSideways());
    EXPECT_EQ(list.RowRect(1).topLeft(), QPoint(0, 20));
    EXPECT_EQ(list.RowRect(5).topLeft(), QPoint(50, 0));  // five rows fit in 100 pixels
    EXPECT_EQ(list.RowAfter(1, TPaneLayout::Step::Right, 1), 6);

    TPaneLayout strip;
    strip.Arrange(elsFilmStrip, QSize(50, 80), 18, QSize(300, 400), 12, {});
    EXPECT_EQ(strip.RowRect(11).topLeft(), QPoint(550, 0));
    EXPECT_EQ(strip.ContentSize(), QSize(600, 80));

    TPaneLayout icons;
    icons.Arrange(elsIcon, QSize(50, 60), 18, QSize(230, 400), 12, {});
    EXPECT_EQ(icons.RowAfter(1, TPaneLayout::Step::Down, 1), 5);  // four cells to a line
    EXPECT_EQ(icons.RowAfter(10, TPaneLayout::Step::Down, 1), 11);  // clamped at the end
}

// In the styles that scroll sideways a group is as wide as its header's caption needs, also over
// a single column of cells narrower than the caption; the next group starts after it.
TEST(PaneLayout, SidewaysGroupsMakeRoomForTheirCaptions) {
    for (const TEasyListStyle style : {elsList, elsFilmStrip}) {
        SCOPED_TRACE(style);
        TPaneLayout layout;
        layout.Arrange(style, QSize(50, 20), 18, QSize(300, 100), 7, {{0, 1, false, 120}, {1, 6, false, 30}});
        EXPECT_EQ(layout.GroupHeaderRect(0), QRect(0, 0, 120, 18));
        EXPECT_EQ(layout.RowRect(1).topLeft(), QPoint(120, 18));
        EXPECT_EQ(layout.RowAt(QPoint(100, 30)), -1);  // beside the narrow column, under the caption
        EXPECT_EQ(layout.GroupHeaderAt(QPoint(100, 5)), 0);
        const int cellsOfSecond = layout.RowRect(6).right() + 1 - 120;
        EXPECT_EQ(layout.GroupHeaderRect(1), QRect(120, 0, cellsOfSecond, 18));  // its cells are wider than its caption
        EXPECT_EQ(layout.ContentSize().width(), 120 + cellsOfSecond);
    }
}

}  // namespace
