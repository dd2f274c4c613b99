/*
 * Counts bytes, files and folders under a fixture tree through CountSizes, whose links must count
 * as items and never be followed. It also checks cancellation before the walk and part way
 * through, where the progress callback raises the flag. SizeCountJob runs the same count off the
 * main thread, delivers its result once on the main thread, and reports nothing after being
 * cancelled or destroyed.
 */
#include "platform/shell/size_count.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

// root/a.txt (10 bytes), root/sub/b.bin (1000), root/sub/deeper/c (0), and three links: to a
// file inside, to a folder inside, to a large file outside. Links count as items, never as
// what they point to.
struct Fixture {
    // Kept apart from root so that a followed link to its file would add 100000 bytes to the
    // total.
    TempFolder root;
    TempFolder outside;

    Fixture() {
        WriteTextFile(root / "a.txt", std::string(10, 'a'));
        MakeFolders(root / "sub/deeper");
        WriteTextFile(root / "sub/b.bin", std::string(1000, 'b'));
        WriteTextFile(root / "sub/deeper/c", "");
        WriteTextFile(outside / "big", std::string(100000, 'x'));
        ::symlink((root / "sub/b.bin").c_str(), (root / "link-to-file").c_str());
        ::symlink((root / "sub").c_str(), (root / "link-to-folder").c_str());
        ::symlink((outside / "big").c_str(), (root / "link-outside").c_str());
    }
};

// Bytes 10 + 1000 + 0 = 1010. Files are a.txt, b.bin and c plus the three links, 6 in all. Folders
// are sub and deeper, 2 in all, since the given root is not counted.
const SizeTotals kFixtureTotals{.bytes = 1010, .files = 6, .folders = 2, .unreadableFolders = 0};

// The flag never turns true and no progress callback is passed, so the count runs to the end.
SizeTotals Count(const std::vector<std::string>& items) {
    const std::atomic<bool> never{false};
    return CountSizes(items, never, {});
}

TEST(CountSizes, CountsTheTreeWithoutFollowingLinks) {
    Fixture fixture;
    EXPECT_EQ(Count({fixture.root.Path()}), kFixtureTotals);
}

TEST(CountSizes, ItemsThatAreNoFolderCountThemselves) {
    Fixture fixture;
    struct Case {
        const char* name;
        std::vector<std::string> items;
        SizeTotals expected;
    };
    // A link to a folder is one file of no bytes, and a missing item adds nothing. Given a.txt and
    // sub: bytes 10 + 1000, files a.txt, b.bin and c = 3, folders only deeper = 1, because sub
    // itself is one of the given items.
    const std::vector<Case> cases = {
        {"a file", {fixture.root / "a.txt"}, {.bytes = 10, .files = 1}},
        {"a link to a folder", {fixture.root / "link-to-folder"}, {.files = 1}},
        {"a missing item", {fixture.root / "missing"}, {}},
        {"several items",
         {fixture.root / "a.txt", fixture.root / "sub"},
         {.bytes = 1010, .files = 3, .folders = 1}},
    };
    for (const Case& test : cases) EXPECT_EQ(Count(test.items), test.expected) << test.name;
}

TEST(CountSizes, UnprivilegedUnreadableFoldersAreCountedAsSuch) {
    // A privileged user can read a folder whatever its mode, so the test would prove nothing
    // there.
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    Fixture fixture;
    ::chmod((fixture.root / "sub/deeper").c_str(), 0);
    // Counted before the mode is restored, and restored so that the temporary folder can be
    // removed.
    const SizeTotals totals = Count({fixture.root.Path()});
    ::chmod((fixture.root / "sub/deeper").c_str(), 0700);
    // deeper is still counted as a folder but its file c is not, so files drop from 6 to 5 and
    // bytes stay at 1010.
    EXPECT_EQ(totals.folders, 2);
    EXPECT_EQ(totals.unreadableFolders, 1);
    EXPECT_EQ(totals.files, 5);
}

TEST(CountSizes, StopsWhenCancelled) {
    Fixture fixture;
    const std::atomic<bool> cancelled{true};
    // A flag already set before the walk gives all-zero totals.
    EXPECT_EQ(CountSizes({fixture.root.Path()}, cancelled, {}), SizeTotals{});
}

// Cancelled from the third report on: nothing is counted after, and the count is not complete.
TEST(CountSizes, StopsMidWayWhenCancelled) {
    Fixture fixture;
    std::atomic<bool> cancel{false};
    std::vector<SizeTotals> reports;
    const auto report = [&](const SizeTotals& running) {
        reports.push_back(running);
        if (reports.size() == 3) cancel = true;
    };
    // With a zero milliseconds last argument, progress reports arrive often enough that the third
    // comes before the tree is done.
    const SizeTotals totals =
        CountSizes({fixture.root.Path()}, cancel, report, std::chrono::milliseconds(0));
    EXPECT_EQ(reports.size(), 3u);
    // The result equals the last report, so nothing was added after the flag was raised.
    EXPECT_EQ(totals, reports.back());
    EXPECT_NE(totals, kFixtureTotals);
}

TEST(SizeCountJob, DeliversTheFinalTotalsOnceOnTheMainThread) {
    Fixture fixture;
    SizeCountJob job({fixture.root.Path()});
    int finishedCalls = 0;
    SizeTotals finalTotals;
    job.OnFinished = [&](const SizeTotals& totals) {
        // OnFinished must run on the application's thread, not on the worker.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++finishedCalls;
        finalTotals = totals;
    };
    job.Start();
    ASSERT_TRUE(WaitUntil([&] { return job.Finished(); }));
    // Gives any second, queued OnFinished call time to arrive before the calls are counted.
    ProcessEventsFor(50);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(finalTotals, kFixtureTotals);
    EXPECT_EQ(job.Totals(), kFixtureTotals);
}

TEST(SizeCountJob, CancelledOrDestroyedWhileRunningReportsNothingMore) {
    TempFolder root;
    // 50 folders of 40 files each, 2000 files, so that the job is still counting when it is
    // destroyed or cancelled.
    for (int i = 0; i < 50; ++i) {
        // Appended rather than "f" + string: GCC 12 warns falsely (-Wrestrict) on the latter at -O3.
        const std::string folder = root / std::string("f").append(std::to_string(i));
        MakeFolders(folder);
        for (int j = 0; j < 40; ++j) WriteTextFile(folder + "/" + std::to_string(j), "x");
    }
    int reports = 0;
    {
        auto job = std::make_unique<SizeCountJob>(std::vector<std::string>{root.Path()});
        job->OnProgress = [&](const SizeTotals&) { ++reports; };
        job->OnFinished = [&](const SizeTotals&) { ++reports; };
        job->Start();
        // The job is destroyed right after Start; its callbacks refer to reports, which outlives
        // it.
        job.reset();
    }
    SizeCountJob cancelled({root.Path()});
    cancelled.OnProgress = [&](const SizeTotals&) { ++reports; };
    cancelled.OnFinished = [&](const SizeTotals&) { ++reports; };
    cancelled.Start();
    cancelled.Cancel();
    // Queued progress or finish calls would be delivered during this wait if the job still sent
    // any.
    ProcessEventsFor(100);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(cancelled.Finished());
}

}  // namespace
