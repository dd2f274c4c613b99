#include "platform/shell/change_notifier.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

TEST(PendingChanges, KeepsEachNameOnceInTheOrderFirstSeen) {
    TPendingChanges pending;
    EXPECT_TRUE(pending.Empty());
    pending.AddName("b");
    pending.AddName("a");
    pending.Add({"/folder", false, {"b", "c", "a"}});
    EXPECT_FALSE(pending.Empty());
    EXPECT_EQ(pending.Changes().names, (std::vector<std::string>{"b", "a", "c"}));

    const FolderChanges taken = pending.Take();
    EXPECT_EQ(taken.folder, "/folder");
    EXPECT_FALSE(taken.everything);
    EXPECT_EQ(taken.names.size(), 3u);
    EXPECT_TRUE(pending.Empty());
    pending.AddName("b");  // gathered anew after the hand-over
    EXPECT_EQ(pending.Changes().names, (std::vector<std::string>{"b"}));
}

TEST(PendingChanges, TooManyNamesGiveWayToOneReadingOfTheWholeFolder) {
    TPendingChanges pending;
    for (std::size_t i = 0; i < TPendingChanges::kMostNames; ++i) pending.AddName("name" + std::to_string(i));
    pending.AddName("name0");  // seen already: no new name
    EXPECT_FALSE(pending.Changes().everything);
    EXPECT_EQ(pending.Changes().names.size(), TPendingChanges::kMostNames);

    pending.AddName("one more");
    EXPECT_TRUE(pending.Changes().everything);
    EXPECT_TRUE(pending.Changes().names.empty());
    pending.Add({"/folder", false, {"later"}});
    EXPECT_TRUE(pending.Changes().names.empty());

    const FolderChanges taken = pending.Take();
    EXPECT_TRUE(taken.everything);
    EXPECT_TRUE(pending.Empty());
    pending.AddName("after");
    EXPECT_EQ(pending.Changes().names, (std::vector<std::string>{"after"}));
}

// Every delivery a pane receives.
struct Recorder : ChangeWatcher {
    virtual ~Recorder() = default;
    std::vector<FolderChanges> deliveries;
    void FolderChanged(const FolderChanges& changes) override { deliveries.push_back(changes); }

    std::set<std::string> NamesDelivered() const {
        std::set<std::string> names;
        for (const FolderChanges& changes : deliveries) names.insert(changes.names.begin(), changes.names.end());
        return names;
    }
    bool AnyEverything() const {
        for (const FolderChanges& changes : deliveries) {
            if (changes.everything) return true;
        }
        return false;
    }
};

// The changes are all made before the event loop runs again, so all of them wait in the kernel's
// queue when the notifier first reads it.
class FolderStorm : public testing::Test {
protected:
    void SetUp() override {
        notifier.RegisterControlWatch(&recorder);
        notifier.SetControlWatchFolder(&recorder, folder.Path());
    }
    void TearDown() override { notifier.UnregisterControlWatch(&recorder); }

    TempFolder folder;
    TChangeNotifier notifier;
    Recorder recorder;
};

TEST_F(FolderStorm, MoreNamesThanTheBoundArriveAsOneReadingOfTheWholeFolder) {
    notifier.ChangeDispatchDelay = 1000;  // long enough for the whole queue to be read first
    for (std::size_t i = 0; i <= TPendingChanges::kMostNames; ++i) MakeFolders(folder / NumberedName("f", i));
    ASSERT_TRUE(WaitUntil([&] { return !recorder.deliveries.empty(); }, 10000));
    EXPECT_TRUE(recorder.deliveries.front().everything);
    EXPECT_TRUE(recorder.deliveries.front().names.empty());
    EXPECT_EQ(recorder.deliveries.front().folder, folder.Path());
}

TEST_F(FolderStorm, AnOverflowingKernelQueueArrivesAsOneReadingOfTheWholeFolder) {
    int queueLength = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queueLength;
    if (queueLength <= 0 || queueLength > 200000) GTEST_SKIP() << "the kernel's queue length is " << queueLength;
    notifier.ChangeDispatchDelay = 1000;
    // One name over and over: only the overflow can make this more than one name.
    for (int i = 0; i <= queueLength / 2; ++i) {
        MakeFolders(folder / "again");
        std::filesystem::remove(folder / "again");
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.AnyEverything(); }, 10000));
    EXPECT_TRUE(recorder.deliveries.front().everything);
}

TEST_F(FolderStorm, ALongQueueIsReadOverSeveralTurnsOfTheEventLoop) {
    // Delivered at the next turn: each delivery shows the loop ran between two reads.
    notifier.ChangeDispatchDelay = 0;
    std::set<std::string> made;
    for (int i = 0; i < 1500; ++i) {
        const std::string name = std::to_string(i) + std::string(200, 'n');  // large events: few per read
        MakeFolders(folder / name);
        made.insert(name);
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.NamesDelivered() == made; }, 10000));
    EXPECT_GT(recorder.deliveries.size(), 1u);
    EXPECT_FALSE(recorder.AnyEverything());
}

}  // namespace
