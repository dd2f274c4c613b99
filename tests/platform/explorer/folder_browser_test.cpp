#include "platform/explorer/folder_browser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/explorer/drive_toolbar.h"
#include "platform/framework/message_box.h"
#include "platform/shell/mount_watcher.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// The mounts of these tests live in a mount namespace of their own, made before any thread
// starts, so that no other program sees them and a crash leaves none of them behind.
const bool kPrivateMounts = [] {
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// A browser with its events recorded.
struct Probe {
    FolderBrowser browser;
    std::vector<std::string> admitted;  // parsing names, in order
    int finished = 0;
    int notified = 0;
    int rootRebuilt = 0;
    int itemsAtFinish = -1;
    std::function<bool(const TNamespace&)> rule = [](const TNamespace&) { return true; };
    std::function<void()> beforeFirstAdmission;

    Probe() {
        browser.OnEnumFolder = [this](FolderBrowser*, const TNamespace& item, bool& allow) {
            admitted.push_back(item.ParsingName());
            if (beforeFirstAdmission) std::exchange(beforeFirstAdmission, {})();
            allow = rule(item);
        };
        browser.OnEnumFinished = [this](FolderBrowser* sender) {
            ++finished;
            itemsAtFinish = sender->ItemCount();
        };
        browser.OnShellNotify = [this](FolderBrowser*) { ++notified; };
        browser.OnRootRebuild = [this](FolderBrowser*) { ++rootRebuilt; };
    }

    bool Browse(const std::string& path) {
        const int before = finished;
        browser.BrowseToPath(path);
        return WaitUntil([&] { return finished > before; });
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (int i = 0; i < browser.ItemCount(); ++i) names.insert(browser.Model().At(i).NameInFolder());
        return names;
    }
    bool Lists(const std::string& name) const { return browser.Model().IndexOf(name) >= 0; }
    std::set<std::string> HeldBackNames() const {
        std::set<std::string> names;
        for (const TNamespace& item : browser.HeldBack()) names.insert(item.NameInFolder());
        return names;
    }
    // Admits again with a new rule and waits until the listing shows the answers.
    bool Readmit(std::function<bool(const TNamespace&)> newRule) {
        rule = std::move(newRule);
        const int before = finished;
        browser.ReadmitItems();
        return WaitUntil([&] { return finished > before; });
    }
};

bool StartsWithH(const TNamespace& item) { return item.NameInFolder().starts_with('h'); }
bool NotStartingWithH(const TNamespace& item) { return !StartsWithH(item); }
bool Everything(const TNamespace&) { return true; }

TEST(FolderBrowser, EveryItemIsAdmittedOnceBeforeTheListingFinishes) {
    TempFolder folder;
    for (int i = 0; i < 3000; ++i) WriteTextFile(folder / ("file" + std::to_string(i)), "x");
    MakeFolders(folder / "sub");
    Probe probe;
    probe.rule = [](const TNamespace& item) { return item.NameInFolder().ends_with('0') || item.IsFolder(); };
    ASSERT_TRUE(probe.Browse(folder.Path()));

    EXPECT_EQ(probe.admitted.size(), 3001u);
    EXPECT_EQ(std::set<std::string>(probe.admitted.begin(), probe.admitted.end()).size(), 3001u);
    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(probe.rootRebuilt, 1);
    EXPECT_EQ(probe.itemsAtFinish, 301);
    EXPECT_TRUE(probe.Lists("sub"));
    EXPECT_TRUE(probe.browser.Model().At(probe.browser.Model().IndexOf("sub")).IsFolder());
    EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), folder.Path());
    EXPECT_TRUE(probe.browser.ListingError().empty());
}

TEST(FolderBrowser, HiddenItemsAreListedOnlyWithFoHidden) {
    TempFolder folder;
    WriteTextFile(folder / "shown", "");
    WriteTextFile(folder / ".dotted", "");
    WriteTextFile(folder / "listed-in-hidden-file", "");
    WriteTextFile(folder / ".hidden", "listed-in-hidden-file\n");
    Probe probe;
    ASSERT_TRUE(probe.Browse(folder.Path()));
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"shown"}));

    probe.browser.SetFileObjects(foFolders | foNonFolders | foHidden);
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 2; }));
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"shown", ".dotted", ".hidden", "listed-in-hidden-file"}));

    probe.browser.SetFileObjects(foFolders);
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 3; }));
    EXPECT_TRUE(probe.Names().empty());
}

// Anyone who may write a folder may put a pipe under the name ".hidden": the listing goes on
// without waiting for a writer that never comes.
TEST(FolderBrowser, AHiddenListThatIsAPipeIsPassedOver) {
    TempFolder folder;
    WriteTextFile(folder / "shown", "");
    ASSERT_EQ(::mkfifo((folder / ".hidden").c_str(), 0600), 0);
    Probe probe;
    ASSERT_TRUE(probe.Browse(folder.Path()));
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"shown"}));
    EXPECT_TRUE(probe.browser.ListingError().empty());
}

TEST(FolderBrowser, ListsLinksAndNamesOfEveryKind) {
    TempFolder folder;
    MakeFolders(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "link to folder");
    fs::create_symlink(folder / "nowhere", folder / "broken link");
    const std::vector<std::string> names = {"with blanks  ", "line\nbreak", "bad\xFF\xFEutf8", "tab\there"};
    for (const auto& name : names) WriteTextFile(folder / name, "12345");
    Probe probe;
    ASSERT_TRUE(probe.Browse(folder.Path()));

    const TFolderModel& model = probe.browser.Model();
    ASSERT_TRUE(probe.Lists("link to folder"));
    EXPECT_TRUE(model.At(model.IndexOf("link to folder")).IsFolder());
    ASSERT_TRUE(probe.Lists("broken link"));
    EXPECT_FALSE(model.At(model.IndexOf("broken link")).IsFolder());
    EXPECT_TRUE(model.At(model.IndexOf("broken link")).Facts().isBrokenLink);
    for (const auto& name : names) {
        ASSERT_TRUE(probe.Lists(name)) << name;
        const TNamespace& item = model.At(model.IndexOf(name));
        EXPECT_EQ(item.ParsingName(), folder / name);  // the real bytes, for later file operations
        EXPECT_EQ(item.FileSize(), 5);
    }
    EXPECT_EQ(model.At(model.IndexOf("bad\xFF\xFEutf8")).DisplayName(), "bad\xEF\xBF\xBD\xEF\xBF\xBDutf8");
}

TEST(FolderBrowser, AFolderThatCannotBeReadShowsEmptyWithAMessage) {
    TempFolder folder;
    MakeFolders(folder / "gone");
    const TNamespace gone = *TNamespace::FromId({ItemKind::File, folder / "gone"});
    fs::remove(folder / "gone");
    Probe probe;
    probe.browser.BrowseTo(gone);
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 1; }));
    EXPECT_EQ(probe.browser.ItemCount(), 0);
    EXPECT_EQ(probe.browser.ListingError(), "Cannot read the folder \"gone\": No such file or directory");
}

TEST(FolderBrowser, UnprivilegedAFolderWithoutReadPermissionShowsEmptyWithAMessage) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    TempFolder folder;
    Probe probe;
    MakeFolders(folder / "locked");
    WriteTextFile(folder / "locked/secret", "");
    fs::permissions(folder / "locked", fs::perms::none);
    ASSERT_TRUE(probe.Browse(folder / "locked"));
    EXPECT_EQ(probe.browser.ItemCount(), 0);
    EXPECT_NE(probe.browser.ListingError().find("Permission denied"), std::string::npos);
    fs::permissions(folder / "locked", fs::perms::owner_all);
}

// Read permission gives the names, but without search permission none of the entries can be
// looked at or opened: the listing says so instead of showing an empty folder, also when the
// folder stops being searchable while shown. An empty folder of that kind hides nothing.
TEST(FolderBrowser, UnprivilegedAFolderThatCanBeReadButNotSearchedShowsEmptyWithAMessage) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    TempFolder folder;
    Probe probe;
    MakeFolders(folder / "names only/inner");
    WriteTextFile(folder / "names only/file", "x");
    MakeFolders(folder / "empty");
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(folder / "names only", readOnly | fs::perms::owner_write);
    fs::permissions(folder / "empty", readOnly);
    ASSERT_TRUE(probe.Browse(folder / "names only"));
    EXPECT_EQ(probe.browser.ItemCount(), 0);
    EXPECT_EQ(probe.browser.ListingError(), "Cannot reach the items of the folder \"names only\": Permission denied");

    ASSERT_TRUE(probe.Browse(folder / "empty"));
    EXPECT_EQ(probe.browser.ListingError(), "");

    fs::permissions(folder / "names only", fs::perms::owner_all);
    ASSERT_TRUE(probe.Browse(folder / "names only"));
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"file", "inner"}));
    const int before = probe.notified;
    fs::permissions(folder / "names only", readOnly | fs::perms::owner_write);
    probe.browser.FolderChanged(FolderChanges{.folder = folder / "names only", .everything = true, .names = {}});
    ASSERT_TRUE(WaitUntil([&] { return probe.notified > before; }));
    EXPECT_EQ(probe.browser.ItemCount(), 0);
    EXPECT_NE(probe.browser.ListingError().find("Cannot reach the items"), std::string::npos);
    fs::permissions(folder / "names only", fs::perms::owner_all);
    fs::permissions(folder / "empty", fs::perms::owner_all);
}

// As the program does just after start-up: the kinds of items listed change while the first
// listing of a folder still comes in. The folder is listed afresh with the new kinds, once.
TEST(FolderBrowser, ChangingTheKindsWhileAFolderComesInListsItAfresh) {
    TempFolder folder;
    for (int i = 0; i < 3000; ++i) WriteTextFile(folder / NumberedName("f", i), "");
    WriteTextFile(folder / ".dotted", "");
    Probe probe;
    probe.browser.SetFileObjects(foFolders | foNonFolders | foHidden);
    probe.browser.BrowseToPath(folder.Path());
    probe.browser.SetFileObjects(foFolders | foNonFolders);
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 1; }));
    EXPECT_EQ(probe.itemsAtFinish, 3000);
    EXPECT_EQ(probe.Names().size(), 3000u);
    EXPECT_FALSE(probe.Lists(".dotted"));
}

// Whatever the readers of a cancelled listing still had to post has arrived once they ended.
void DeliverWhatTheReadersPosted() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(FolderBrowser, BrowsingAwayCancelsTheListingInProgress) {
    TempFolder big;
    TempFolder small;
    for (int i = 0; i < 20000; ++i) WriteTextFile(big / NumberedName("b", i), "");
    WriteTextFile(small / "only", "");
    Probe probe;
    probe.browser.BrowseToPath(big.Path());
    ASSERT_TRUE(WaitUntil([&] { return !probe.admitted.empty(); }));
    const std::size_t admittedBefore = probe.admitted.size();
    probe.browser.BrowseToPath(small.Path());
    ASSERT_TRUE(WaitUntil([&] { return probe.finished >= 1; }));
    DeliverWhatTheReadersPosted();

    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"only"}));
    for (std::size_t i = admittedBefore; i < probe.admitted.size(); ++i) {
        EXPECT_EQ(probe.admitted[i], small / "only");
    }
}

// The handler may browse elsewhere while a batch is being admitted: the rest of that batch, and
// what was admitted of it, belong to the folder left.
TEST(FolderBrowser, BrowsingAwayFromTheAdmissionHandlerDropsTheRestOfTheBatch) {
    TempFolder big;
    TempFolder small;
    for (int i = 0; i < 3000; ++i) WriteTextFile(big / NumberedName("b", i), "");
    WriteTextFile(small / "only", "");
    Probe probe;
    bool browsedAway = false;
    probe.rule = [&](const TNamespace&) {
        if (!browsedAway) {
            browsedAway = true;
            probe.browser.BrowseToPath(small.Path());
        }
        return true;
    };
    probe.browser.BrowseToPath(big.Path());
    ASSERT_TRUE(WaitUntil([&] { return probe.finished >= 1; }));
    DeliverWhatTheReadersPosted();

    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), small.Path());
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"only"}));
}

// Refused items are kept aside; asking again lists exactly what is admitted now, from what was
// read: an entry made on disk since (unwatched here) does not appear.
TEST(FolderBrowser, ReadmissionListsWhatIsAdmittedNowWithoutReadingTheDisk) {
    TempFolder folder;
    for (const char* name : {"h1", "h2", "k1", "k2"}) WriteTextFile(folder / name, name);
    MakeFolders(folder / "hdir");
    Probe probe;
    probe.rule = NotStartingWithH;
    ASSERT_TRUE(probe.Browse(folder.Path()));
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"k1", "k2"}));
    EXPECT_EQ(probe.HeldBackNames(), (std::set<std::string>{"h1", "h2", "hdir"}));
    WriteTextFile(folder / "h3", "");

    struct Step {
        bool (*rule)(const TNamespace&);
        std::set<std::string> listed, heldBack;
    };
    const Step steps[] = {
        {StartsWithH, {"h1", "h2", "hdir"}, {"k1", "k2"}},
        {Everything, {"h1", "h2", "hdir", "k1", "k2"}, {}},
        {NotStartingWithH, {"k1", "k2"}, {"h1", "h2", "hdir"}},
    };
    for (const Step& step : steps) {
        probe.admitted.clear();
        ASSERT_TRUE(probe.Readmit(step.rule));
        EXPECT_EQ(probe.Names(), step.listed);
        EXPECT_EQ(probe.HeldBackNames(), step.heldBack);
        EXPECT_EQ(probe.admitted.size(), 5u);  // each item asked once
        EXPECT_EQ(probe.itemsAtFinish, static_cast<int>(step.listed.size()));
    }
    EXPECT_TRUE(probe.browser.Model().At(probe.browser.Model().IndexOf("k1")).Facts().size == 2);
}

// What came in so far was judged by the old answers: the folder is read again instead.
TEST(FolderBrowser, ReadmissionAskedWhileAFolderComesInListsItAgain) {
    TempFolder folder;
    for (int i = 0; i < 3000; ++i) WriteTextFile(folder / NumberedName(i % 2 == 0 ? "h" : "k", i), "");
    Probe probe;
    // Asked from the first admission, the listing is surely still coming in; the first listing
    // is dropped for the new one, so the one end seen is the readmission's.
    probe.rule = StartsWithH;
    probe.beforeFirstAdmission = [&] {
        probe.rule = NotStartingWithH;
        probe.browser.ReadmitItems();
    };
    probe.browser.BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return probe.finished >= 1; }));
    DeliverWhatTheReadersPosted();

    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(probe.Names().size(), 1500u);
    EXPECT_EQ(probe.HeldBackNames().size(), 1500u);
    for (const std::string& name : probe.Names()) EXPECT_EQ(name[0], 'k') << name;
}

TEST(FolderBrowser, UpAndPathsThatDoNotParse) {
    TempFolder folder;
    MakeFolders(folder / "child");
    WriteTextFile(folder / "child/file.txt", "");
    Probe probe;
    ASSERT_TRUE(probe.Browse(folder / "child/file.txt"));  // a file: its folder is shown
    EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), folder / "child");

    probe.browser.BrowseToPath(folder / "missing");
    EXPECT_FALSE(probe.browser.Enumerating());
    EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), folder / "child");

    probe.browser.BrowseUpOneLevel();
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 2; }));
    EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), folder.Path());
    EXPECT_TRUE(probe.Lists("child"));
}

TEST(FolderBrowser, MyComputerListsTheVolumesAndTheDesktopItsFixedItems) {
    TempFolder home;
    MakeFolders(home / "Desktop");
    WriteTextFile(home / "Desktop/note.txt", "");
    const std::string previousHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    Probe probe;
    probe.browser.SetActive(true);  // starts at My Computer
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 1; }));
    EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), std::string(kComputerParsingName));
    ASSERT_GT(probe.browser.ItemCount(), 0);
    bool haveRoot = false;
    for (int i = 0; i < probe.browser.ItemCount(); ++i) {
        const TNamespace& volume = probe.browser.Model().At(i);
        EXPECT_TRUE(volume.ParsingName().ends_with('/')) << volume.ParsingName();
        EXPECT_TRUE(volume.IsFolder());
        haveRoot = haveRoot || volume.ParsingName() == "/";
        EXPECT_FALSE(volume.ParsingName().starts_with("/proc")) << volume.ParsingName();
        EXPECT_FALSE(volume.ParsingName().starts_with("/sys")) << volume.ParsingName();
    }
    EXPECT_TRUE(haveRoot);

    probe.browser.BrowseUpOneLevel();
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 2; }));
    EXPECT_TRUE(probe.browser.CurrentFolder().IsDesktopFolder());
    EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), home / "Desktop");
    EXPECT_TRUE(probe.Lists(std::string(kComputerParsingName)));
    EXPECT_TRUE(probe.Lists(fs::path(home.Path()).filename().string()));
    EXPECT_TRUE(probe.Lists("note.txt"));
    probe.browser.BrowseUpOneLevel();  // nothing above the desktop
    EXPECT_FALSE(probe.browser.Enumerating());
    EXPECT_EQ(probe.finished, 2);

    setenv("HOME", previousHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}

class ChangeTracking : public testing::Test {
protected:
    void SetUp() override {
        GlobalChangeNotifier().ChangeDispatchDelay = 100;
        GlobalChangeNotifier().RegisterControlWatch(&probe.browser);
        ASSERT_TRUE(probe.Browse(folder.Path()));
        GlobalChangeNotifier().SetControlWatchFolder(&probe.browser, folder.Path());
    }
    void TearDown() override { GlobalChangeNotifier().UnregisterControlWatch(&probe.browser); }

    bool ChangeArrives(const std::function<bool()>& condition) {
        const int before = probe.notified;
        return WaitUntil([&] { return probe.notified > before && condition(); }, 3000);
    }

    TempFolder folder;
    Probe probe;
};

TEST_F(ChangeTracking, CreatedDeletedAndRenamedItemsReachTheListing) {
    WriteTextFile(folder / "new.txt", "");
    ASSERT_TRUE(ChangeArrives([&] { return probe.Lists("new.txt"); }));
    EXPECT_EQ(probe.admitted.back(), folder / "new.txt");

    fs::rename(folder / "new.txt", folder / "renamed.txt");
    ASSERT_TRUE(ChangeArrives([&] { return probe.Lists("renamed.txt") && !probe.Lists("new.txt"); }));

    WriteTextFile(folder / "renamed.txt", "now longer");
    ASSERT_TRUE(ChangeArrives([&] {
        const int index = probe.browser.Model().IndexOf("renamed.txt");
        return index >= 0 && probe.browser.Model().At(index).FileSize() == 10;
    }));

    fs::remove(folder / "renamed.txt");
    ASSERT_TRUE(ChangeArrives([&] { return probe.browser.ItemCount() == 0; }));
    EXPECT_EQ(probe.finished, 1);  // changes raise OnShellNotify, not OnEnumFinished
}

TEST_F(ChangeTracking, ChangesPassTheAdmission) {
    probe.rule = [](const TNamespace& item) { return !item.NameInFolder().starts_with("skip"); };
    WriteTextFile(folder / "skip.txt", "");
    WriteTextFile(folder / "keep.txt", "");
    ASSERT_TRUE(ChangeArrives([&] { return probe.Lists("keep.txt"); }));
    EXPECT_FALSE(probe.Lists("skip.txt"));
    EXPECT_NE(std::find(probe.admitted.begin(), probe.admitted.end(), folder / "skip.txt"), probe.admitted.end());
}

TEST_F(ChangeTracking, ChangesWithinOneDelayArriveTogether) {
    // Written before the event loop runs again: all of them wait for the notifier's first read.
    for (int i = 0; i < 50; ++i) WriteTextFile(folder / NumberedName("f", i), "");
    ASSERT_TRUE(ChangeArrives([] { return true; }));
    EXPECT_EQ(probe.browser.ItemCount(), 50);

    // A later change comes in a delivery of its own, so nothing was left over from the first.
    WriteTextFile(folder / "later", "");
    const int before = probe.notified;
    ASSERT_TRUE(ChangeArrives([&] { return probe.Lists("later"); }));
    EXPECT_EQ(probe.notified, before + 1);
}

TEST_F(ChangeTracking, RefreshAdmitsEveryItemAgain) {
    WriteTextFile(folder / "a", "");
    WriteTextFile(folder / "b", "");
    ASSERT_TRUE(ChangeArrives([&] { return probe.browser.ItemCount() == 2; }));
    probe.rule = [](const TNamespace& item) { return item.NameInFolder() == "a"; };
    probe.browser.RefreshFolder();
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 2; }));
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"a"}));
}

// Items held back follow the disk as listed ones do, so that clearing the rule later shows the
// folder as it is then: changed, removed, renamed and new entries, and entries whose rename makes
// them refused.
TEST_F(ChangeTracking, HeldBackItemsFollowChangesOnDisk) {
    for (const char* name : {"h-grows", "h-removed", "h-renamed", "keep", "k-becomes-h"}) WriteTextFile(folder / name, "");
    ASSERT_TRUE(ChangeArrives([&] { return probe.browser.ItemCount() == 5; }));
    ASSERT_TRUE(probe.Readmit(NotStartingWithH));
    ASSERT_EQ(probe.HeldBackNames(), (std::set<std::string>{"h-grows", "h-removed", "h-renamed"}));

    WriteTextFile(folder / "h-grows", "12345");
    fs::remove(folder / "h-removed");
    fs::rename(folder / "h-renamed", folder / "k-was-h");
    fs::rename(folder / "k-becomes-h", folder / "h-was-k");
    WriteTextFile(folder / "h-new", "");
    const std::set<std::string> onDisk{"h-grows", "k-was-h", "h-was-k", "h-new", "keep"};
    ASSERT_TRUE(ChangeArrives([&] {
        std::set<std::string> all = probe.Names();
        all.merge(probe.HeldBackNames());
        return all == onDisk;
    }));
    EXPECT_EQ(probe.Names(), (std::set<std::string>{"k-was-h", "keep"}));
    EXPECT_EQ(probe.HeldBackNames(), (std::set<std::string>{"h-grows", "h-was-k", "h-new"}));

    ASSERT_TRUE(probe.Readmit(Everything));
    EXPECT_EQ(probe.Names(), onDisk);
    EXPECT_TRUE(probe.browser.HeldBack().empty());
    EXPECT_EQ(probe.browser.Model().At(probe.browser.Model().IndexOf("h-grows")).FileSize(), 5);

    // A whole listing again replaces what was held back rather than adding to it.
    probe.rule = StartsWithH;
    probe.browser.RefreshFolder();
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 4; }));
    EXPECT_EQ(probe.HeldBackNames(), (std::set<std::string>{"k-was-h", "keep"}));
    EXPECT_EQ(probe.browser.HeldBack().size(), 2u);
}

// Watches the folder the pane shows from each root rebuild on, as the window does.
void WatchAsTheWindowDoes(Probe& probe) {
    GlobalChangeNotifier().RegisterControlWatch(&probe.browser);
    probe.browser.OnRootRebuild = [&probe](FolderBrowser* sender) {
        ++probe.rootRebuilt;
        GlobalChangeNotifier().SetControlWatchFolder(sender, sender->CurrentFolder().ParsingName());
    };
}

// A folder removed and made again under its name is another folder to the kernel: the watch of
// the old one went with it. Shown again (refreshed, browsed to anew, or listed whole by the
// change that told of its removal when it was made again at once), the new one is followed.
TEST(RemovedFolderTracking, AFolderMadeAgainIsFollowedOnceShownAgain) {
    struct Case {
        const char* name;
        bool madeAgainAtOnce;
        std::function<bool(Probe&, const fs::path& shown)> showAgain;
    };
    const Case cases[] = {
        {"refreshed", false,
         [](Probe& probe, const fs::path&) {
             const int before = probe.finished;
             probe.browser.RefreshFolder();
             return WaitUntil([&] { return probe.finished > before; });
         }},
        {"browsed away and back", false,
         [](Probe& probe, const fs::path& shown) {
             return probe.Browse(shown.parent_path()) && probe.Browse(shown);
         }},
        {"made again before the change came", true, [](Probe&, const fs::path&) { return true; }},
    };
    GlobalChangeNotifier().ChangeDispatchDelay = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path shown = folder / "shown";
        MakeFolders(shown);
        WriteTextFile(shown / "old", "");
        Probe probe;
        WatchAsTheWindowDoes(probe);
        ASSERT_TRUE(probe.Browse(shown));
        ASSERT_TRUE(probe.Lists("old"));

        fs::remove_all(shown);
        if (c.madeAgainAtOnce) {
            MakeFolders(shown);
            WriteTextFile(shown / "first", "");
            ASSERT_TRUE(WaitUntil([&] { return probe.Lists("first") && !probe.Lists("old"); }));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !probe.browser.ListingError().empty(); }));
            MakeFolders(shown);
            ASSERT_TRUE(c.showAgain(probe, shown));
            EXPECT_TRUE(probe.browser.ListingError().empty()) << probe.browser.ListingError();
        }
        WriteTextFile(shown / "later", "");
        EXPECT_TRUE(WaitUntil([&] { return probe.Lists("later"); }, 3000));
        GlobalChangeNotifier().UnregisterControlWatch(&probe.browser);
    }
}

// Needs the right to mount (root in a mount namespace of its own, as in the test sandbox).
TEST(MountTracking, MyComputerFollowsMountsAndUnmounts) {
    TempFolder point;
    Probe probe;
    GlobalChangeNotifier().ChangeDispatchDelay = 100;
    GlobalChangeNotifier().RegisterControlWatch(&probe.browser);
    probe.browser.SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 1; }));
    GlobalChangeNotifier().SetControlWatchFolder(&probe.browser, std::string(kComputerParsingName));
    // A tmpfs named like a device passes for a real volume.
    if (::mount("/dev/kivro-test", point.Path().c_str(), "tmpfs", 0, "size=64k") != 0) {
        GlobalChangeNotifier().UnregisterControlWatch(&probe.browser);
        GTEST_SKIP() << "mounting is not allowed here";
    }
    const bool appeared = WaitUntil([&] { return probe.Lists(point.Path()); }, 3000);
    ::umount(point.Path().c_str());
    const bool disappeared = WaitUntil([&] { return !probe.Lists(point.Path()); }, 3000);
    GlobalChangeNotifier().UnregisterControlWatch(&probe.browser);
    EXPECT_TRUE(appeared);
    EXPECT_TRUE(disappeared);
    EXPECT_GE(probe.notified, 2);
}

// A folder removed and made again under the same name is still the folder shown: a change of
// the mounts leaves it listed.
TEST(MountTracking, AFolderMadeAnewIsNotTakenForAVolumeGone) {
    TempFolder folder;
    MakeFolders(folder / "again");
    Probe probe;
    GlobalChangeNotifier().ChangeDispatchDelay = 100;
    GlobalChangeNotifier().RegisterControlWatch(&probe.browser);
    ASSERT_TRUE(probe.Browse(folder / "again"));
    GlobalChangeNotifier().SetControlWatchFolder(&probe.browser, folder / "again");
    // Made before the old one goes, so that it cannot take over its inode.
    MakeFolders(folder / "made anew");
    WriteTextFile(folder / "made anew/new", "");
    fs::remove(folder / "again");
    fs::rename(folder / "made anew", folder / "again");
    ASSERT_TRUE(WaitUntil([&] { return probe.Lists("new"); }));
    const int notified = probe.notified;

    GlobalMountWatcher().TableChanged();
    ProcessEventsFor(300);  // the lookup of the path, and what would follow it
    EXPECT_TRUE(probe.browser.ListingError().empty()) << probe.browser.ListingError();
    EXPECT_TRUE(probe.Lists("new"));
    EXPECT_EQ(probe.notified, notified);
    GlobalChangeNotifier().UnregisterControlWatch(&probe.browser);
}

// A small file system on a temporary folder, mounted for the life of the object (unless
// unmounted before); a tmpfs named like a device passes for a real volume.
class TestVolume {
public:
    TestVolume() {
        mounted_ = kPrivateMounts && ::mount("/dev/kivro-test", point_.Path().c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TestVolume() { Unmount(0); }
    TestVolume(const TestVolume&) = delete;
    TestVolume& operator=(const TestVolume&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Point() const { return point_.Path(); }
    // MNT_DETACH unmounts lazily: whoever holds the volume open keeps it.
    bool Unmount(int flags) {
        if (!std::exchange(mounted_, false)) return true;
        return ::umount2(point_.Path().c_str(), flags) == 0;
    }

private:
    TempFolder point_;
    bool mounted_ = false;
};

bool BarShows(const TVirtualDriveToolbar& bar, const std::string& target) {
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        if (bar.ButtonTarget(i) == target) return true;
    }
    return false;
}

// A pane that shows My Computer from its start was never told what to watch: it follows the
// mounts on its own, as the drive bar does.
TEST(MountTracking, MyComputerAndTheDriveBarFollowMountsUnasked) {
    if (!kPrivateMounts) GTEST_SKIP() << "needs the right to mount in a mount namespace of its own";
    const TempHome home;
    Probe probe;
    probe.browser.SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return probe.finished == 1; }));
    const TVirtualDriveToolbar bar;
    auto volume = std::make_unique<TestVolume>();
    ASSERT_TRUE(volume->Mounted());
    const std::string point = volume->Point();
    EXPECT_TRUE(WaitUntil([&] { return probe.Lists(point); }));
    EXPECT_TRUE(WaitUntil([&] { return BarShows(bar, point); }));
    volume.reset();
    EXPECT_TRUE(WaitUntil([&] { return !probe.Lists(point); }));
    EXPECT_TRUE(WaitUntil([&] { return !BarShows(bar, point); }));
    EXPECT_EQ(probe.browser.CurrentFolder().Kind(), ItemKind::Computer);
}

// A lazy unmount leaves the volume alive for whoever holds it open, so the folder's own watch
// may never hear of it: only its path tells that the folder shown is gone.
TEST(MountTracking, APaneInAVolumeThatGoesAwayShowsTheFolderAsRemoved) {
    if (!kPrivateMounts) GTEST_SKIP() << "needs the right to mount in a mount namespace of its own";
    struct Case {
        const char* name;
        std::string shown;  // below the mount point
        int flags;
    };
    const Case cases[] = {
        {"the volume itself, unmounted", "", 0},
        {"a folder in it, unmounted", "/sub", 0},
        {"the volume itself, detached while held open", "", MNT_DETACH},
        {"a folder in it, detached while held open", "/sub", MNT_DETACH},
    };
    GlobalChangeNotifier().ChangeDispatchDelay = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVolume volume;
        ASSERT_TRUE(volume.Mounted());
        MakeFolders(volume.Point() + "/sub");
        WriteTextFile(volume.Point() + "/sub/file", "x");
        WriteTextFile(volume.Point() + "/file", "x");
        const std::string shown = volume.Point() + c.shown;
        Probe probe;
        GlobalChangeNotifier().RegisterControlWatch(&probe.browser);
        ASSERT_TRUE(probe.Browse(shown));
        GlobalChangeNotifier().SetControlWatchFolder(&probe.browser, shown);
        ASSERT_TRUE(probe.Lists("file"));
        // A program working in the folder, as a shell in it would.
        const int held = c.flags == MNT_DETACH ? ::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;

        ASSERT_TRUE(volume.Unmount(c.flags));
        const std::string removed =
            "Cannot read the folder \"" + fs::path(shown).filename().string() + "\": No such file or directory";
        EXPECT_TRUE(WaitUntil([&] { return probe.browser.ListingError() == removed; }))
            << probe.browser.ListingError();
        EXPECT_EQ(probe.browser.ItemCount(), 0);
        EXPECT_EQ(probe.browser.CurrentFolder().ParsingName(), shown);
        if (held >= 0) ::close(held);
        GlobalChangeNotifier().UnregisterControlWatch(&probe.browser);
    }
}

// A volume mounted onto the folder shown covers it, but the folder is still there: the pane lists
// and follows what its path leads to now. Once that volume goes, so did the folder shown.
TEST(MountTracking, AVolumeMountedOntoTheFolderShownIsListedInItsPlace) {
    if (!kPrivateMounts) GTEST_SKIP() << "needs the right to mount in a mount namespace of its own";
    TempFolder point;
    WriteTextFile(point / "covered", "");
    GlobalChangeNotifier().ChangeDispatchDelay = 100;
    Probe probe;
    WatchAsTheWindowDoes(probe);
    ASSERT_TRUE(probe.Browse(point.Path()));
    ASSERT_TRUE(probe.Lists("covered"));

    ASSERT_EQ(::mount("/dev/kivro-test", point.Path().c_str(), "tmpfs", 0, "size=64k"), 0);
    WriteTextFile(point / "on the volume", "");
    EXPECT_TRUE(WaitUntil([&] { return probe.Lists("on the volume") && !probe.Lists("covered"); }))
        << probe.browser.ListingError();
    EXPECT_TRUE(probe.browser.ListingError().empty()) << probe.browser.ListingError();
    WriteTextFile(point / "later", "");
    EXPECT_TRUE(WaitUntil([&] { return probe.Lists("later"); }, 3000));

    // Nothing above returns early: the volume is unmounted whatever was found.
    ASSERT_EQ(::umount(point.Path().c_str()), 0);
    const std::string removed =
        "Cannot read the folder \"" + fs::path(point.Path()).filename().string() + "\": No such file or directory";
    EXPECT_TRUE(WaitUntil([&] { return probe.browser.ListingError() == removed; })) << probe.browser.ListingError();
    EXPECT_EQ(probe.browser.ItemCount(), 0);
    GlobalChangeNotifier().UnregisterControlWatch(&probe.browser);
}

}  // namespace
