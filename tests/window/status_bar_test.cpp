/*
 * Tests of the main window's status bar: the totals, path and free-space captions, the drop-shadow
 * glow, and the command-prompt action. Each test drives the active pane through the fixture's Show
 * and Select helpers, then reads captions straight from the form's three label items. Free space
 * comes from a stub installed with SetDiskFreeSource, and TearDown clears it. Answers arrive on
 * other threads, so checks that depend on them poll with WaitUntil. Process starts and messages
 * are captured by RecordedStarts and RecordedMessages instead of reaching the desktop.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QTest>
#include <QLineEdit>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/explorer/path_box.h"
#include "platform/shell/disk_free.h"
#include "support/environment_override.h"
#include "support/hostile_names.h"
#include "support/main_window.h"
#include "support/recorded_messages.h"
#include "support/recorded_starts.h"
#include "window/main_form.h"
#include "window/mask_info.h"
#include "window/status_info.h"
#include "window/tab_strip.h"

namespace {

namespace fs = std::filesystem;

class StatusBar : public MainWindowSuite {
protected:
    // Every test waits for the shared main form to be visible first, because captions and clicks
    // on a hidden form would not reflect a shown folder.
    void SetUp() override { ASSERT_TRUE(WaitUntil([] { return form->isVisible(); })); }
    // Passing an empty source after each test keeps one test's stub, and any counter it captured,
    // from answering in the next test.
    void TearDown() override { SetDiskFreeSource({}); }

    // The status bar follows this pane, chosen by ActiveBrowserIdx, so every caption check
    // concerns it.
    static TVirtualExplorerEasyListview* Active() { return Browsers[ActiveBrowserIdx]; }
    static QString DiskFreeCaption() { return form->SpTBXLabelItem3->Caption(); }
    static QString PathCaption() { return form->SpTBXLabelItem2->Caption(); }
    static QString TotalsCaption() { return form->SpTBXLabelItem1->Caption(); }

    // Shows the folder in the pane and waits until it is listed (the status bar follows).
    static void Show(TVirtualExplorerEasyListview* pane, const TNamespace& folder) {
        pane->BrowseTo(folder);
        ASSERT_TRUE(WaitUntil([&] { return !pane->Enumerating(); }));
    }
    // Enumerating() can already be false before browsing starts, so the wait also requires the
    // pane's parsing name to equal the requested path; otherwise the check could pass on the old
    // folder.
    static void Show(TVirtualExplorerEasyListview* pane, const std::string& path) {
        pane->BrowseToPath(path);
        ASSERT_TRUE(WaitUntil([&] { return pane->CurrentFolder().ParsingName() == path && !pane->Enumerating(); }));
    }
    // Selecting does not clear other items, so two calls in a row leave both items selected.
    static void Select(TVirtualExplorerEasyListview* pane, const std::string& path) {
        TEasyItem item = pane->ItemForPath(path);
        ASSERT_TRUE(item) << path;
        item.SetSelected(true);
    }
    // Any other effect, colour, or a zero or negative offset counts as no glow, as does having no
    // effect at all.
    static bool Glows() {
        const auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(form->SpTBXLabelItem3->graphicsEffect());
        return glow != nullptr && glow->color() == QColor(Qt::red) && glow->xOffset() > 0 && glow->yOffset() > 0;
    }
};

// An empty file resized with resize_file gets an exact byte count without any content being
// written.
void MakeFile(const std::string& fileName, std::uintmax_t size) {
    WriteTextFile(fileName, "");
    fs::resize_file(fileName, size);
}

// A file of 1023 bytes, one of 1 byte, and a folder whose own contents do not count.
void MakeKilobyteFolder(const TempFolder& folder) {
    // Listed sizes are 1023 + 1 = 1024 bytes, shown as 1.00kb; the 2048 bytes inside sub are not
    // listed in this folder, so they never enter its totals.
    MakeFile(folder / "a", 1023);
    MakeFile(folder / "b", 1);
    MakeFolders(folder / "sub");
    MakeFile(folder / "sub/inner", 2048);
}

TEST_F(StatusBar, TotalsWeighTheListedEntriesAndTheSelectionLeadsThem) {
    TempFolder folder;
    MakeKilobyteFolder(folder);
    Show(Active(), folder.Path());
    // The three entries a, b and sub count as objects, while the size covers only the two files.
    EXPECT_EQ(TotalsCaption(), "3 objects (1.00kb)");
    EXPECT_EQ(form->AppStatusBar->toolTip(), "3 objects (1.00kb)");
    EXPECT_EQ(PathCaption(), QString::fromStdString(folder.Path()));

    struct Case {
        const char* name;
        std::function<void()> select;
        const char* expected;
    };
    // Each case starts from an empty selection. A selected folder adds no size, so "a folder"
    // shows no bracket and "two" shows only a's 1023 bytes; at 1023 the size stays in bytes,
    // whereas 1024 became 1.00kb.
    const Case cases[] = {
        {"all", [] { Active()->SelectAll(); }, "3 selected (1.00kb) of 3 objects (1.00kb)"},
        {"one byte", [&] { Select(Active(), folder / "b"); }, "1 selected (1b) of 3 objects (1.00kb)"},
        {"a folder", [&] { Select(Active(), folder / "sub"); }, "1 selected of 3 objects (1.00kb)"},
        {"two", [&] { Select(Active(), folder / "sub"), Select(Active(), folder / "a"); },
         "2 selected (1023b) of 3 objects (1.00kb)"},
        {"none", [] {}, "3 objects (1.00kb)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first keeps one case's selection from adding to the next.
        Active()->ClearSelection();
        c.select();
        EXPECT_EQ(TotalsCaption(), c.expected);
        EXPECT_EQ(form->AppStatusBar->toolTip(), c.expected);
    }
    Active()->ClearSelection();

    // The name filter shortens the count, not the size of the folder's entries.
    ASSERT_TRUE(MaskInfo->ApplyMask("a", false));
    // The mask "a" leaves only the file a listed, yet the size stays 1.00kb: the filter cuts the
    // count but the size still covers both files.
    ASSERT_TRUE(WaitUntil([] { return Active()->ItemCount() == 1 && !Active()->Enumerating(); }));
    EXPECT_EQ(TotalsCaption(), "1 objects (1.00kb)");
    MaskInfo->ClearMask();
    ASSERT_TRUE(WaitUntil([] { return Active()->ItemCount() == 3 && !Active()->Enumerating(); }));
    EXPECT_EQ(TotalsCaption(), "3 objects (1.00kb)");
}

TEST_F(StatusBar, NumbersUseTheDecimalSeparatorOfTheUsersLocale) {
    const QLocale before;
    // 1536 / 1024 = 1.5, so a German default locale must print "1,50kb". Only EXPECTs follow, so
    // the old locale is restored at the end even when a check fails.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TempFolder folder;
    MakeFile(folder / "a", 1536);
    Show(Active(), folder.Path());
    Active()->SelectAll();
    EXPECT_EQ(TotalsCaption(), "1 selected (1,50kb) of 1 objects (1,50kb)");
    Active()->ClearSelection();
    QLocale::setDefault(before);
}

TEST_F(StatusBar, GroupedPanesCountTheirGroups) {
    struct Case {
        std::vector<const char*> files;
        int groups;
        const char* expected;
    };
    const Case cases[] = {
        {{"apple", "avocado"}, 1, "2 objects in 1 group"},
        {{"apple", "banana", "cherry"}, 3, "3 objects in 3 groups"},
        {{}, 0, "0 objects in 0 groups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TempFolder folder;
        for (const char* name : c.files) WriteTextFile(folder / name, "");
        Show(Active(), folder.Path());
        // With grouping on column 0, the cases expect apple and avocado to share one group, while
        // apple, banana and cherry form three, and an empty folder has none.
        Active()->SetGroupingColumn(0);
        Active()->SetGrouped(true);
        // UpdateStatus is called directly so the caption and GroupCount are recomputed after
        // grouping changes, without waiting for another trigger.
        StatusInfo->UpdateStatus(false, -1);
        EXPECT_EQ(TotalsCaption(), c.expected);
        EXPECT_EQ(StatusInfo->GroupCount, c.groups);
        // Ungrouping here lets the next case, and later tests, start from a plain listing.
        Active()->SetGrouped(false);
    }
}

TEST_F(StatusBar, FreeSpaceNamesTheVolumeAndGlowsRedWhenLow) {
    // Shared with the asking threads, which may outlive the test.
    const auto freeBytes = std::make_shared<std::atomic<std::int64_t>>(0);
    SetDiskFreeSource([freeBytes](const std::string&) { return freeBytes->load(); });
    // The volume is named by the last component of the fixture disk's mount path, which prefixes
    // every free-space caption.
    const std::string diskName = fs::path(mounts->Disk()).filename().string();
    const std::string folder = mounts->Disk() + "/folder";
    MakeFolders(folder);
    Show(Active(), folder);

    struct Case {
        std::int64_t bytes;
        std::string expected;
        bool glows;
    };
    // Each text differs from the one before, so that waiting for it waits for the new answer.
    const Case cases[] = {
        {0, diskName + " full", true},
        {1048576, diskName + " 1.00mb free", false},
        {-1, "", false},  // the volume cannot be read: no free space is known, none is low
        {1048575, diskName + " 1024.00kb free", true},
        {3LL * 1073741824LL, diskName + " 3.00gb free", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        *freeBytes = c.bytes;
        StatusInfo->UpdateStatus(false, -1);
        // The answer comes back from another thread, so the caption is polled instead of read
        // once.
        EXPECT_TRUE(WaitUntil([&] { return DiskFreeCaption() == QString::fromStdString(c.expected); }))
            << DiskFreeCaption().toStdString();
        EXPECT_EQ(Glows(), c.glows);
    }

    // The stub still returns the last case's 3 GiB, so the folder outside the fixture disk must
    // show the root volume "/" with that figure.
    TempFolder onTheRoot;  // outside the fixture's disk
    Show(Active(), onTheRoot.Path());
    EXPECT_TRUE(WaitUntil([] { return DiskFreeCaption() == "/ 3.00gb free"; })) << DiskFreeCaption().toStdString();
}

// The free space of a folder that is gone cannot be read: the bar says nothing of it rather
// than calling a disk with room to spare full.
TEST_F(StatusBar, AFolderThatIsGoneShowsNoFreeSpace) {
    TempFolder work;
    MakeFolders(work / "vanish/inner");
    Show(Active(), work / "vanish/inner");
    // Waiting for a real answer first ensures that the empty caption later comes from the removal,
    // not from a label that was never filled.
    ASSERT_TRUE(WaitUntil([] { return DiskFreeCaption().endsWith(" free"); })) << DiskFreeCaption().toStdString();
    fs::remove_all(work / "vanish");
    StatusInfo->UpdateStatus(false, -1);
    EXPECT_TRUE(WaitUntil([] { return DiskFreeCaption().isEmpty(); })) << DiskFreeCaption().toStdString();
    EXPECT_FALSE(Glows());
}

TEST_F(StatusBar, AFreeSpaceAnswerForAFolderNoLongerShownIsDropped) {
    const auto release = std::make_shared<std::atomic<bool>>(false);
    // Lookups for paths ending in /slow spin until release is set, standing in for a volume that
    // does not answer. All other paths get 5 MiB.
    SetDiskFreeSource([release](const std::string& path) -> std::int64_t {
        if (path.ends_with("/slow")) {
            while (!*release) std::this_thread::yield();  // a volume that does not answer
        }
        return 5 * 1048576;
    });
    const std::string slow = mounts->Disk() + "/slow";
    const std::string fast = mounts->Disk() + "/fast";
    MakeFolders(slow);
    MakeFolders(fast);
    Show(Active(), slow);  // returns although the answer hangs
    // While the answer is pending the label shows "Ready", not a guess.
    EXPECT_EQ(DiskFreeCaption(), "Ready");
    Show(Active(), fast);
    EXPECT_TRUE(WaitUntil([] { return DiskFreeCaption().endsWith(" 5.00mb free"); }));
    // This hands StatusInfo an answer for the slow folder after the fast one is shown; the caption
    // keeps the fast folder's 5.00mb and does not glow.
    StatusInfo->TakeAnswer({slow, "slow", 0});  // the late answer arrives
    EXPECT_TRUE(DiskFreeCaption().endsWith(" 5.00mb free"));
    EXPECT_FALSE(Glows());
    *release = true;
}

TEST_F(StatusBar, VirtualFoldersShowReadyTheirNameAndOpenNoTerminal) {
    // A stub answering 0 would read "full" and glow, so "Ready" with no glow shows that virtual
    // folders are never asked about.
    SetDiskFreeSource([](const std::string&) -> std::int64_t { return 0; });  // would glow if asked
    for (const TNamespace& folder : {TNamespace::Computer(), TNamespace::Desktop()}) {
        SCOPED_TRACE(folder.DisplayName());
        Show(Active(), folder);
        EXPECT_EQ(DiskFreeCaption(), "Ready");
        EXPECT_FALSE(Glows());
        EXPECT_EQ(PathCaption(), QString::fromStdString(folder.DisplayName()));
        // Opening a prompt for a virtual folder must neither start a process nor show a message.
        const RecordedStarts starts;
        const RecordedMessages messages;
        form->OpenDOSPromptExecute();
        EXPECT_TRUE(starts.requests.empty());
        EXPECT_TRUE(messages.texts.empty());
    }
}

TEST_F(StatusBar, TheShownPathGoesToTheClipboardByClickAndByShortcut) {
    TempFolder folder;
    Show(Active(), folder.Path());
    const QString path = QString::fromStdString(folder.Path());
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Seeding the clipboard with other text makes each check prove a fresh copy.
    clipboard->setText("before");
    QTest::mouseClick(form->SpTBXLabelItem2, Qt::LeftButton);
    EXPECT_EQ(clipboard->text(), path);

    clipboard->setText("before");
    // Ctrl+Alt+P, sent to the pane, must copy the same path as clicking the path label.
    QTest::keyClick(Active(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(clipboard->text(), path);

    Show(Active(), TNamespace::Computer());  // as shown: the display name
    form->PastePathToClipboardExecute();
    EXPECT_EQ(clipboard->text(), "My Computer");
}

// A folder whose name holds control characters or direction marks is shown written out in the
// status bar, on its tab and in the path box alike; the path copied and the folder of the command
// prompt are the real ones.
TEST_F(StatusBar, HostileFolderNamesShowWrittenOutAndThePathCopiedIsTheRealOne) {
    TempFolder parent;
    for (const HostileName& name : kHostileNames) {
        SCOPED_TRACE(name.shown);
        MakeFolders(parent / name.real);
        Show(Active(), parent / name.real);
        // The caption shows the written-out form of the name, while the folder created and browsed
        // uses the real characters.
        EXPECT_EQ(PathCaption().toStdString(), parent / name.shown);
        EXPECT_EQ(form->TabSet->Caption(form->TabSet->TabIndex()), name.shown);
        EXPECT_EQ(form->PathBox->LineEdit()->text().toStdString(), name.shown);  // the name alone, by default

        form->PastePathToClipboardExecute();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), parent / name.real);
        // The tab strip stores the real full path behind the written-out caption.
        EXPECT_EQ(form->TabSet->FullPaths()[static_cast<std::size_t>(form->TabSet->TabIndex())], parent / name.real);
    }

    // A volume mounted on such a folder is named written out by the free space.
    SetDiskFreeSource([](const std::string&) -> std::int64_t { return 0; });
    const HostileName& rtl = kHostileNames[0];
    // With the stub answering 0, a volume mounted on the hostile folder must read as its
    // written-out name followed by "full".
    mounts->MountDisk(parent / rtl.real);
    Show(Active(), parent / rtl.real);
    EXPECT_TRUE(WaitUntil([&] { return DiskFreeCaption().toStdString() == std::string(rtl.shown) + " full"; }))
        << DiskFreeCaption().toStdString();
    mounts->UnmountDisk(parent / rtl.real);
}

TEST_F(StatusBar, ThePaneMadeActiveAndChangesInItsFolderUpdateTheBar) {
    TempFolder one;
    TempFolder two;
    WriteTextFile(one / "x", "");
    Show(form->Browser1, one.Path());
    Show(form->Browser2, two.Path());
    // Focusing pane 1 and then pane 2 makes the switch to pane 2 a real change of active pane.
    form->FocusBrowser(1, false, false);
    form->FocusBrowser(2, false, false);
    // An empty folder, like one holding only the zero-byte x, shows a count with no size bracket.
    EXPECT_EQ(TotalsCaption(), "0 objects");
    EXPECT_EQ(PathCaption(), QString::fromStdString(two.Path()));
    form->FocusBrowser(1, false, false);
    EXPECT_EQ(TotalsCaption(), "1 objects");
    EXPECT_EQ(PathCaption(), QString::fromStdString(one.Path()));

    WriteTextFile(one / "y", "12345");  // told by the change notifier
    // The 5-byte y arrives through the change notifier on its own schedule, so the caption is
    // polled.
    EXPECT_TRUE(WaitUntil([] { return TotalsCaption() == "2 objects (5b)"; })) << TotalsCaption().toStdString();
}

// A stand-in terminal that writes down where it was started and with which arguments.
void MakeRecordingTerminal(const std::string& fileName, const std::string& record) {
    // The script writes pwd -P (the resolved directory), the argument count and each argument to a
    // .part file, then renames it. A waiter that sees the record therefore never sees it half
    // written.
    WriteTextFile(fileName, "#!/bin/sh\n{ pwd -P; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" + record +
                                ".part' && mv '" + record + ".part' '" + record + "'\n");
    // Owner read, write and execute bits make the script runnable by exec.
    fs::permissions(fileName, fs::perms::owner_all);
}

TEST_F(StatusBar, TheCommandPromptIsTheTerminalStartedInTheFolder) {
    TempFolder bin;
    TempFolder records;
    TempFolder folder;
    const std::string record = records / "started";
    MakeRecordingTerminal(bin / "x-terminal-emulator", record);
    EnvironmentOverride env;
    env.Set("PATH", bin.Path() + ":/usr/bin:/bin");  // the stand-in first; its own tools after it
    Show(Active(), folder.Path());
    QTest::keyClick(Active(), Qt::Key_F10);
    ASSERT_TRUE(WaitUntil([&] { return Exists(record); }, 20000));
    // pwd -P resolves symlinks, so the expected folder is canonicalised. The "0" line shows the
    // terminal received no arguments.
    EXPECT_EQ(ReadTextFile(record), fs::canonical(folder.Path()).string() + "\n0\n");  // no argument names it
}

TEST_F(StatusBar, TheTerminalComesOnlyFromAbsoluteFoldersOfTheSearchPath) {
    TempFolder bin;
    TempFolder empty;
    TempFolder folder;
    MakeRecordingTerminal(bin / "xterm", bin / "unused");
    // Copies planted in the browsed folder and its bin, with the working directory moved into that
    // folder, would be reached by any lookup of empty, dot or relative search entries.
    MakeRecordingTerminal(folder / "x-terminal-emulator", folder / "unused");  // planted in the browsed folder
    MakeFolders(folder / "bin");
    MakeRecordingTerminal(folder / "bin/x-terminal-emulator", folder / "unused");
    Show(Active(), folder.Path());
    const fs::path before = fs::current_path();
    fs::current_path(folder.Path());

    struct Case {
        const char* name;
        std::string searchPath;
        std::string started;  // empty: none, and a message says so
    };
    // bin holds only xterm, so the first case expects the search to pass an empty folder and then
    // find xterm there. Each other case would reach only a planted copy, so it must start nothing
    // and report "No terminal".
    const Case cases[] = {
        {"a later terminal of the list", empty.Path() + ":" + bin.Path(), bin / "xterm"},
        {"none", empty.Path(), ""},
        {"empty and dot entries", "::.:" + empty.Path(), ""},
        {"a relative entry", "bin", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentOverride env;
        env.Set("PATH", c.searchPath);
        const RecordedStarts starts;
        const RecordedMessages messages;
        form->DosPromptBitBtn->click();
        if (c.started.empty()) {
            EXPECT_TRUE(starts.requests.empty());
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_NE(messages.texts[0].find("No terminal"), std::string::npos);
        } else {
            ASSERT_EQ(starts.requests.size(), 1u);
            EXPECT_EQ(starts.requests[0].target, c.started);
            EXPECT_TRUE(starts.requests[0].args.empty());
            // The working directory handed to the start is the browsed folder's path as shown, not
            // canonicalised.
            EXPECT_EQ(starts.requests[0].workingDir, folder.Path());
            EXPECT_TRUE(messages.texts.empty());
        }
    }
    fs::current_path(before);
}

}  // namespace
