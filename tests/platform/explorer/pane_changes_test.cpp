#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/explorer/explorer_pane.h"
#include "support/temp_folder.h"

namespace {

constexpr int kEntries = 60;
constexpr time_t kFirstTime = 1'600'000'000;

std::string EntryName(int i) { return NumberedName("f", 100 + i); }

void SetModified(const std::string& path, time_t seconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Entries whose modification time changes move to their new places in a pane sorted by it,
// whether a few change at once or many.
TEST(PaneChanges, ChangedEntriesTakeTheirNewPlacesInTheOrder) {
    for (const int changed : {3, 40}) {
        SCOPED_TRACE(changed);
        TempFolder folder;
        for (int i = 0; i < kEntries; ++i) {
            WriteTextFile(folder / EntryName(i), "");
            SetModified(folder / EntryName(i), kFirstTime + i);
        }
        TVirtualExplorerEasyListview pane;
        pane.resize(600, 400);
        pane.show();
        int finished = 0;
        int notified = 0;
        pane.OnEnumFinished = [&](FolderBrowser*) { ++finished; };
        pane.OnShellNotify = [&](FolderBrowser*) { ++notified; };
        pane.BrowseToPath(folder.Path());
        ASSERT_TRUE(WaitUntil([&] { return finished == 1; }));
        pane.Column(2).SetSortDirection(esdAscending);  // Modified

        // The first ones become the newest, the first of all the newest of them.
        FolderChanges changes{folder.Path(), false, {}};
        for (int i = 0; i < changed; ++i) {
            SetModified(folder / EntryName(i), kFirstTime + 1000 - i);
            changes.names.push_back(EntryName(i));
        }
        pane.FolderChanged(changes);
        ASSERT_TRUE(WaitUntil([&] { return notified == 1; }));

        std::vector<std::string> expected;
        for (int i = changed; i < kEntries; ++i) expected.push_back(EntryName(i));
        for (int i = changed - 1; i >= 0; --i) expected.push_back(EntryName(i));
        std::vector<std::string> rows;
        for (int row = 0; row < pane.RowCount(); ++row) rows.push_back(pane.ItemAtRow(row).Caption());
        EXPECT_EQ(rows, expected);
    }
}

}  // namespace
