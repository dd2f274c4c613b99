/*
 * Checks TPaneSelection, which keeps one selection flag per model item plus a focus and an anchor
 * index. The tests cover how it counts changes, follows removed items, selects rows through a
 * TPaneOrder and forgets everything for another folder.
 */
#include "platform/explorer/pane_selection.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

#include "platform/explorer/pane_order.h"

namespace {

// Builds expected flags: count zeros with a 1 at each listed index, so Flags({0, 3}, 4) is 1 0 0
// 1.
std::vector<char> Flags(std::initializer_list<int> selected, int count) {
    std::vector<char> flags(static_cast<std::size_t>(count), 0);
    for (const int index : selected) flags[static_cast<std::size_t>(index)] = 1;
    return flags;
}

TEST(PaneSelection, CountsOnlyFlagsThatChange) {
    TPaneSelection selection;
    selection.Grow(3);
    // Set reports true only when the flag changes; indices outside 0..count-1 are refused.
    EXPECT_TRUE(selection.Set(1, true));
    EXPECT_FALSE(selection.Set(1, true));
    EXPECT_FALSE(selection.Set(3, true));  // no such item
    EXPECT_FALSE(selection.Set(-1, true));
    EXPECT_EQ(selection.Count(), 1);
    selection.SelectAll();
    EXPECT_EQ(selection.Count(), 3);
    EXPECT_TRUE(selection.Set(0, false));
    EXPECT_EQ(selection.Count(), 2);
    // SetFlags replaces the flags, here with five of them, and the count comes from the new flags.
    selection.SetFlags(Flags({2}, 5));
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_TRUE(selection.IsSelected(2));
    EXPECT_FALSE(selection.IsSelected(4));
}

TEST(PaneSelection, RemovedItemsTakeTheirFlagsAndTheFocusAndAnchorFollowTheirItems) {
    TPaneSelection selection;
    selection.Grow(6);
    for (const int index : {1, 4, 5}) selection.Set(index, true);
    selection.SetFocus(4);
    selection.SetAnchor(2);
    // Of six items, 0 and 5 go; old items 1 to 4 become 0 to 3. The selected 1 and 4 become 0 and
    // 3, focus 4 becomes 3 and anchor 2 becomes 1.
    selection.Remove({0, 5}, 4);
    EXPECT_EQ(selection.Flags(), Flags({0, 3}, 4));
    EXPECT_EQ(selection.Count(), 2);
    EXPECT_EQ(selection.Focus(), 3);
    EXPECT_EQ(selection.Anchor(), 1);

    selection.Remove({3}, 3);  // the focused item itself
    EXPECT_EQ(selection.Flags(), Flags({0}, 3));
    EXPECT_EQ(selection.Focus(), -1);
    EXPECT_EQ(selection.Anchor(), 1);

    selection.SetFocus(2);
    selection.Remove({0, 1}, 1);  // the anchor's item: it is lost as the focus would be
    EXPECT_EQ(selection.Focus(), 0);
    EXPECT_EQ(selection.Anchor(), -1);

    selection.SetAnchor(0);
    selection.RemoveAll();
    EXPECT_EQ(selection.Focus(), -1);
    EXPECT_EQ(selection.Anchor(), -1);
}

TEST(PaneSelection, RowsAreSelectedThroughTheOrderEitherWayRound) {
    TFolderModel model;
    std::vector<TNamespace> items;
    for (const char* name : {"a", "b", "c", "d"}) {
        FileFacts facts;
        facts.mode = S_IFREG | 0644;
        items.push_back(TNamespace::File(std::string("/folder/") + name, facts));
    }
    model.Append(std::move(items));
    TPaneOrder order;
    FileFacts folder;
    folder.isFolder = true;
    folder.mode = S_IFDIR | 0755;
    order.SetColumns(ColumnsFor(TNamespace::File("/folder", folder)));
    order.SetSort(0, esdDescending);  // rows d c b a: model indices 3 2 1 0
    order.Rebuild(model, 0);

    TPaneSelection selection;
    selection.Grow(model.Count());
    selection.Set(0, true);
    // With true, index 0 stays selected, and rows 1 and 0, given in either order, add model
    // indices 2 and 3.
    selection.SelectRows(1, 0, true, order);
    EXPECT_EQ(selection.Flags(), Flags({0, 2, 3}, 4));
    // With false, the selection becomes just rows 2 and 3, which are indices 1 and 0.
    selection.SelectRows(2, 9, false, order);  // rows past the end are none
    EXPECT_EQ(selection.Flags(), Flags({0, 1}, 4));
    EXPECT_EQ(selection.Count(), 2);
}

TEST(PaneSelection, AnotherFolderForgetsSelectionFocusAndAnchor) {
    TPaneSelection selection;
    selection.Grow(2);
    selection.SelectAll();
    selection.SetFocus(1);
    selection.SetAnchor(0);
    // Reset empties the flags rather than clearing them.
    selection.Reset();
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_TRUE(selection.Flags().empty());
    EXPECT_EQ(selection.Focus(), -1);
    EXPECT_EQ(selection.Anchor(), -1);
}

}  // namespace
