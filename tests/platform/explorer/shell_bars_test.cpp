/*
 * Tests the drive bar, the launcher file format and the launcher bar of the explorer shell. Most
 * drive bar tests give TVirtualDriveToolbar a DriveSource from Machine, which is an in-memory
 * mount table plus a fake sysfs tree. They check which buttons appear, their captions, layout and
 * clicks, and what happens after an unmount. Launcher file tests round-trip texts through
 * LauncherFileText and ParseLauncherFile and check which ones are refused. The Launcher fixture
 * adds one button per target kind, then checks saving, loading, clicks, drops, context deletion
 * and sizing, while RecordedStarts captures what would be launched.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "platform/explorer/drive_toolbar.h"
#include "platform/explorer/folder_browser.h"
#include "platform/explorer/launcher_file.h"
#include "platform/explorer/shell_toolbar.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/file_clipboard.h"
#include "platform/shell/shell_item.h"
#include "support/fixture_mounts.h"
#include "support/hostile_names.h"
#include "support/recorded_starts.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"

namespace {

// ---- the drive bar ----

// A mount table of a machine with a fixed disk (two partitions, one mounted read-only), a USB
// stick, a network share and pseudo file systems; mount points are folders of a temporary tree.
class Machine {
public:
    // The mount points and sysfs folders are made first, so every table line names a folder that
    // exists. The two "removable" files mark sda as a fixed disk and sdb as a removable one, which
    // the bar looks up under sysBlockFolder.
    Machine() {
        for (const char* folder : {"mnt/disk", "mnt/my disk", "mnt/usb", "mnt/share", "mnt/ro", "mnt/proc"}) {
            MakeFolders(root_ / folder);
        }
        for (const char* folder : {"sys/sda/sda2", "sys/sda/sda3", "sys/sda/sda4", "sys/sdb/sdb1"}) MakeFolders(root_ / folder);
        WriteTextFile(root_ / "sys/sda/removable", "0\n");
        WriteTextFile(root_ / "sys/sdb/removable", "1\n");
        // The kernel writes a blank in a mount point as "\040".
        std::string m;
        // A blank anywhere in the temporary root is escaped as well, so the parsed mount points
        // still match the folders made above.
        for (const char c : root_ / "mnt") m += c == ' ' ? std::string("\\040") : std::string(1, c);
        // There are seven lines. proc and overlay are pseudo file systems. The rest are sda2, sda4
        // with an escaped blank, sda3 mounted read-only, the stick sdb1 and an nfs4 share. The
        // tests expect only those five to reach the bar.
        mountInfo_ = "22 1 0:21 / " + m + "/proc rw,nosuid - proc proc rw\n" +
                     "25 1 8:2 / " + m + "/disk rw,relatime shared:1 - ext4 /dev/sda2 rw\n" +
                     "26 1 8:4 / " + m + "/my\\040disk rw,relatime shared:2 - ext4 /dev/sda4 rw\n" +
                     "27 1 8:17 / " + m + "/usb rw,relatime shared:3 - vfat /dev/sdb1 rw\n" +
                     "28 1 0:50 / " + m + "/share rw - nfs4 server:/export rw\n" +
                     "29 1 8:3 / " + m + "/ro ro,relatime shared:4 - ext4 /dev/sda3 ro\n" +
                     "30 1 0:60 / " + m + "/overlay rw - overlay overlay rw\n";
    }

    // What the bar reads; the read-only flag comes from the table's own options, as the kernel's would.
    DriveSource Source() const {
        DriveSource source;
        // Parses mountInfo_ again on every call. Unmount followed by RebuildButtons is therefore
        // seen, because the lambda captures this Machine.
        source.volumes = [this] {
            std::vector<MountedVolume> volumes;
            for (const MountedVolume& volume : ParseMountInfo(mountInfo_)) {
                if (IsUserVolume(volume)) volumes.push_back(volume);
            }
            return volumes;
        };
        // Only the "ro" mount point reports read-only, whatever the options in the table say.
        source.isReadOnly = [this](const std::string& mountPoint) { return mountPoint == Mount("ro"); };
        source.sysBlockFolder = root_ / "sys";
        return source;
    }

    std::string Mount(const std::string& name) const { return root_ / ("mnt/" + name); }
    // Removes the whole line whose mount point ends in /mnt/<name> followed by a blank. If there
    // is no earlier newline, rfind gives npos, and npos + 1 wraps to 0, the start of the text. The
    // erase then runs through the line's own newline.
    void Unmount(const std::string& name) {
        const auto at = mountInfo_.find("/mnt/" + name + " ");
        const auto start = mountInfo_.rfind('\n', at) + 1;
        mountInfo_.erase(start, mountInfo_.find('\n', at) + 1 - start);
    }
    const std::string& SysBlock() const { return sysBlock_; }

private:
    TempFolder root_;
    std::string mountInfo_;
    // Members are initialised in declaration order, so root_ already exists when this path is
    // built from it.
    std::string sysBlock_ = root_ / "sys";
};

// Collects each button's target path in bar order, which is the form most drive tests compare.
std::vector<std::string> Targets(const TVirtualDriveToolbar& bar) {
    std::vector<std::string> targets;
    for (int i = 0; i < bar.ButtonCount(); ++i) targets.push_back(bar.ButtonTarget(i));
    return targets;
}

TEST(DriveBar, VolumeKindsFromDeviceFileSystemAndMountFlags) {
    const Machine machine;
    struct Case {
        MountedVolume volume;
        bool readOnly;
        DriveKind expected;
    };
    // sdb is removable both as a partition (sdb1) and as the whole disk. The read-only flag gives
    // ReadOnly only for a local fixed disk. Network file systems stay Network whatever the flag
    // says. An unknown device counts as Fixed.
    const std::vector<Case> cases = {
        {{"/d", "ext4", "/dev/sda2"}, false, DriveKind::Fixed},
        {{"/u", "vfat", "/dev/sdb1"}, false, DriveKind::Removable},  // a partition of a removable disk
        {{"/u", "vfat", "/dev/sdb"}, false, DriveKind::Removable},   // the whole disk
        {{"/u", "vfat", "/dev/sdb1"}, true, DriveKind::Removable},
        {{"/r", "ext4", "/dev/sda3"}, true, DriveKind::ReadOnly},
        {{"/n", "nfs4", "server:/export"}, false, DriveKind::Network},
        {{"/n", "cifs", "//server/share"}, true, DriveKind::Network},
        {{"/x", "ext4", "/dev/unknown9"}, false, DriveKind::Fixed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindOfVolume(c.volume, c.readOnly, machine.SysBlock()), c.expected) << c.volume.source;
    }
}

TEST(DriveBar, ButtonsForTheChosenFoldersAndKinds) {
    const TempHome home;
    const Machine machine;
    const std::string desktop = TNamespace::Desktop().ParsingName();
    const std::string computer(kComputerParsingName);
    struct Case {
        TSpecialDriveFolders folders;
        std::vector<std::string> expected;
    };
    // Buttons keep one order: desktop, computer, then the mounts in table order. Each flag adds
    // only its own group, and 0 leaves the bar empty.
    const std::vector<Case> cases = {
        {sdfAll,
         {desktop, computer, machine.Mount("disk"), machine.Mount("my disk"), machine.Mount("usb"), machine.Mount("share"),
          machine.Mount("ro")}},
        {sdfFixed, {machine.Mount("disk"), machine.Mount("my disk")}},
        {sdfRemovable | sdfNetwork, {machine.Mount("usb"), machine.Mount("share")}},
        {sdfDesktop | sdfReadOnly, {desktop, machine.Mount("ro")}},
        {sdfMyComputer, {computer}},
        {0, {}},
    };
    // One bar is reused for every case, so each SetSpecialDriveFolders must replace the list
    // rather than add to it.
    TVirtualDriveToolbar bar(nullptr, machine.Source());
    for (const Case& c : cases) {
        bar.SetSpecialDriveFolders(c.folders);
        EXPECT_EQ(Targets(bar), c.expected) << c.folders;
    }
}

TEST(DriveBar, CaptionsAreShortNamesOrNothing) {
    const TempHome home;
    const Machine machine;
    TVirtualDriveToolbar bar(nullptr, machine.Source());
    // Short captions are the special folders' names and the last part of each mount point, with
    // the blank in "my disk" kept. The full path goes to the tooltip.
    bar.SetButtonCaptionOptions(coDriveLetterOnly);
    std::vector<std::string> captions;
    for (int i = 0; i < bar.ButtonCount(); ++i) captions.push_back(bar.ButtonCaption(i));
    EXPECT_EQ(captions, (std::vector<std::string>{"Desktop", "Computer", "disk", "my disk", "usb", "share", "ro"}));
    EXPECT_NE(bar.Button(3)->toolTip().toStdString().find(machine.Mount("my disk")), std::string::npos);

    // With no caption option, every caption is empty and every button is icon-only.
    bar.SetButtonCaptionOptions(0);
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        EXPECT_EQ(bar.ButtonCaption(i), "");
        EXPECT_EQ(bar.Button(i)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
}

// The window sizes the bar from its last button right after changing the alignment and captions.
TEST(DriveBar, ButtonsFollowTheAlignmentAtOnce) {
    const TempHome home;
    const Machine machine;
    TVirtualDriveToolbar bar(nullptr, machine.Source());
    ASSERT_GT(bar.ButtonCount(), 2);

    bar.SetAlign(alLeft);
    bar.SetButtonCaptionOptions(0);
    // In a side dock the buttons stack with no gap: each one starts at x 0 and is 22 wide. Its top
    // is the previous bottom + 1, because a QRect's bottom is inclusive.
    for (int i = 1; i < bar.ButtonCount(); ++i) {
        EXPECT_EQ(bar.ButtonGeometry(i).left(), 0);
        EXPECT_EQ(bar.ButtonGeometry(i).width(), 22);  // they fit the 22 wide bar of a side dock
        EXPECT_EQ(bar.ButtonGeometry(i).top(), bar.ButtonGeometry(i - 1).bottom() + 1);
    }
    const QRect lastInColumn = bar.LastButtonGeometry();
    // Three spare pixels go under the last button. If the last bottom is 131, Height must report
    // 135.
    bar.SetHeight(lastInColumn.bottom() + 1 + 3);
    bar.SetWidth(22);
    EXPECT_EQ(bar.Height(), lastInColumn.bottom() + 4);
    EXPECT_EQ(bar.Width(), 22);

    bar.SetAlign(alBottom);
    // Measured after the switch to the bottom dock but before captions come back, as the icon-only
    // baseline for the check below.
    const int iconOnlyRight = bar.LastButtonGeometry().right();
    bar.SetButtonCaptionOptions(coDriveLetterOnly);
    // Along the bottom the layout turns to a row: tops at 0, height 22, and each left is the
    // previous right + 1.
    for (int i = 1; i < bar.ButtonCount(); ++i) {
        EXPECT_EQ(bar.ButtonGeometry(i).top(), 0);
        EXPECT_EQ(bar.ButtonGeometry(i).height(), 22);
        EXPECT_EQ(bar.ButtonGeometry(i).left(), bar.ButtonGeometry(i - 1).right() + 1);
    }
    EXPECT_GT(bar.LastButtonGeometry().right(), iconOnlyRight);  // captions take room
    EXPECT_EQ(bar.LastButtonGeometry().top(), 0);
    // Asking for the geometry one past the last button gives an empty rectangle.
    EXPECT_EQ(bar.ButtonGeometry(bar.ButtonCount()).isEmpty(), true);
}

TEST(DriveBar, FollowsVolumesGoingAway) {
    const TempHome home;
    Machine machine;
    TVirtualDriveToolbar bar(nullptr, machine.Source());
    int changes = 0;
    // Counts rebuilds. One unmount plus one RebuildButtons must fire the hook exactly once and
    // remove exactly the stick's button.
    bar.OnButtonsChanged = [&] { ++changes; };
    const int before = bar.ButtonCount();

    machine.Unmount("usb");
    bar.RebuildButtons();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar.ButtonCount(), before - 1);
    const std::vector<std::string> targets = Targets(bar);
    EXPECT_EQ(std::find(targets.begin(), targets.end(), machine.Mount("usb")), targets.end());
}

// The mount table told of a change: the bar and a pane showing My Computer follow it by
// themselves, without a refresh.
TEST(DriveBar, TheBarAndMyComputerFollowTheMountTableUnasked) {
    const TempHome home;
    FixtureMounts mounts;
    // No DriveSource is given, so the bar reads the system's mount table. Changes made through
    // FixtureMounts must reach both the bar and the My Computer pane without any call to rebuild.
    const TVirtualDriveToolbar bar;
    FolderBrowser computer;
    computer.SetActive(true);
    // Waits for the pane's first listing, so the "not shown" check below is not just an unfinished
    // enumeration.
    ASSERT_TRUE(WaitUntil([&] { return !computer.Enumerating(); }));
    const TempFolder stick;
    // Pairs presence on the bar with presence in the pane, so one check covers both at every step.
    const auto shown = [&] {
        const std::vector<std::string> targets = Targets(bar);
        const bool onTheBar = std::find(targets.begin(), targets.end(), stick.Path()) != targets.end();
        const bool inMyComputer = computer.Model().IndexOf(stick.Path()) >= 0;
        return std::make_pair(onTheBar, inMyComputer);
    };
    ASSERT_EQ(shown(), std::make_pair(false, false));
    mounts.MountDisk(stick.Path());
    EXPECT_TRUE(WaitUntil([&] { return shown() == std::make_pair(true, true); }));
    mounts.UnmountDisk(stick.Path());
    EXPECT_TRUE(WaitUntil([&] { return shown() == std::make_pair(false, false); }));
}

TEST(DriveBar, TheLiveMountTableGivesAtLeastTheRoot) {
    const TempHome home;
    const TVirtualDriveToolbar bar;
    const std::vector<std::string> targets = Targets(bar);
    // Only the root is asserted, since the rest of the live table depends on the machine.
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/"), targets.end());
}

TEST(DriveBar, AClickBrowsesThePane) {
    const TempHome home;
    const Machine machine;
    TVirtualDriveToolbar bar(nullptr, machine.Source());
    // Button 0 is the desktop. No pane is set yet, so the click has nowhere to go.
    bar.Button(0)->click();  // no pane yet: nothing happens

    FolderBrowser pane;
    bar.VirtualExplorerTree = &pane;
    bar.Button(0)->click();
    EXPECT_TRUE(pane.CurrentFolder().IsDesktopFolder());
    // In sdfAll order, index 1 is My Computer and index 3 is the "my disk" mount with its blank.
    bar.Button(1)->click();
    EXPECT_EQ(pane.CurrentFolder().Kind(), ItemKind::Computer);
    bar.Button(3)->click();
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), machine.Mount("my disk"));
}

// A mount point whose name holds control characters or direction marks is shown written out on
// its button and in its tip; a click goes to the real folder.
TEST(DriveBar, HostileMountPointsShowWrittenOutAndLeadToTheRealFolder) {
    const TempHome home;
    const TempFolder root;
    DriveSource source;
    source.volumes = [&root] {
        std::vector<MountedVolume> volumes;
        // Each volume's mount point is a name's real form. The bar must show the written-out form
        // in caption and tip, but keep the real path as target and click destination.
        for (const HostileName& name : kHostileNames) volumes.push_back({root / name.real, "ext4", "/dev/sda2"});
        return volumes;
    };
    source.isReadOnly = [](const std::string&) { return false; };
    source.sysBlockFolder = root / "sys";
    for (const HostileName& name : kHostileNames) MakeFolders(root / name.real);
    TVirtualDriveToolbar bar(nullptr, source);
    bar.SetSpecialDriveFolders(sdfFixed);
    bar.SetButtonCaptionOptions(coDriveLetterOnly);
    ASSERT_EQ(bar.ButtonCount(), static_cast<int>(std::size(kHostileNames)));
    FolderBrowser pane;
    bar.VirtualExplorerTree = &pane;
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        const HostileName& name = kHostileNames[i];
        EXPECT_EQ(bar.ButtonCaption(i), name.shown);
        // The tip is the shown name, then the shown full path in parentheses.
        EXPECT_EQ(bar.Button(i)->toolTip().toStdString(), std::string(name.shown) + " (" + (root / name.shown) + ")");
        EXPECT_EQ(bar.ButtonTarget(i), root / name.real);
        bar.Button(i)->click();
        EXPECT_EQ(pane.CurrentFolder().ParsingName(), root / name.real);
    }
}

// ---- the launcher file ----

TEST(LauncherFile, AnyPathComesBackInOrder) {
    // Tabs, newlines, carriage returns, backslashes, control bytes and invalid byte sequences must
    // all come back unchanged and in order.
    const std::vector<std::string> paths = {
        "/home/ann/plain.txt",
        "/home/ann/with blanks/and\ttab",
        "/home/ann/new\nline\r",
        "/home/ann/back\\slash\\n",
        "/home/ann/caf\xc3\xa9 \xe2\x82\xac",
        "/home/ann/bad\xff\xc3(\x80",
        "/home/ann/\x01\x7f",
        "/",
    };
    const std::string text = LauncherFileText(paths);
    EXPECT_EQ(ParseLauncherFile(text, "launcher.dat"), paths);
    // After the header line, a newline is written as \n and a backslash is doubled. A byte such as
    // 0xFF becomes \x with two uppercase hex digits.
    EXPECT_EQ(LauncherFileText({"/a\nb", "/c\\d", "/e\xff"}),
              "kivroFile launcher 1\n/a\\nb\n/c\\\\d\n/e\\xFF\n");
}

TEST(LauncherFile, ToleratedVariants) {
    // Tolerated inputs are a header without a final newline, CRLF endings, blank lines and hex
    // escapes. A relative line is dropped. A line kept only because an escape unescapes to a
    // leading slash still counts as absolute.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"kivroFile launcher 1\n", {}},
        {"kivroFile launcher 1", {}},
        {"kivroFile launcher 1\r\n/a\r\n\r\n/b\\x41\n", {"/a", "/bA"}},
        {"kivroFile launcher 1\nrelative/path\n/kept\n\\x2Fescaped-slash\n", {"/kept", "/escaped-slash"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseLauncherFile(text, "f"), expected) << text;
}

TEST(LauncherFile, MalformedFilesAreRefusedNamingTheFile) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "is not a launcher file"},
        {"kivroFile launcher 2\n/a\n", "is not a launcher file"},
        {"/a\n/b\n", "is not a launcher file"},
        {"kivroFile launcher 1\n/a\n/b\\q\n", "Line 3"},
        {"kivroFile launcher 1\n/b\\x4\n", "Line 2"},
        {"kivroFile launcher 1\n/b\\xZZ\n", "Line 2"},
        {"kivroFile launcher 1\n/b\\\n", "Line 2"},
        {"kivroFile launcher 1\n/b\\x00c\n", "Line 2"},
        {"kivroFile launcher 1\n/raw\xff\n", "Line 2"},
    };
    for (const auto& [text, expected] : cases) {
        // ADD_FAILURE runs only when nothing was thrown. A thrown Exception must carry both pieces
        // of text.
        try {
            ParseLauncherFile(text, "/data/launcher.dat");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception& error) {
            EXPECT_NE(error.Message().find(expected), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find("/data/launcher.dat"), std::string::npos) << error.Message();
        }
    }
}

// ---- the launcher bar ----

// A folder with one target of each kind, and a launcher bar with their buttons in that order.
class Launcher : public ::testing::Test {
protected:
    // One target per kind in a fixed order (folder, text document, executable script, desktop
    // entry), so buttons 0 to 3 mean the same in every test. created is reset after setup, so a
    // test counts only its own rebuilds.
    Launcher() {
        MakeFolders(folder / "dir");
        WriteTextFile(folder / "doc.txt", "text");
        WriteTextFile(folder / "tool", "#!/bin/sh\n");
        ::chmod((folder / "tool").c_str(), 0755);
        WriteTextFile(folder / "ed.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor --new %F\n");
        bar.OnCreateButtons = [this] { ++created; };
        for (const char* name : {"dir", "doc.txt", "tool", "ed.desktop"}) bar.AddButton(folder / name);
        created = 0;
    }

    std::vector<std::string> Paths(std::initializer_list<const char*> names) const {
        std::vector<std::string> paths;
        for (const char* name : names) paths.push_back(folder / name);
        return paths;
    }

    // A point at a fraction of a button's width, on its vertical centre. 0.1 and 0.9 aim at the
    // edges and 0.5 at the middle.
    QPoint AlongButton(int index, double fraction) const {
        const QRect button = bar.ButtonGeometry(index);
        return {button.left() + static_cast<int>(button.width() * fraction), button.center().y()};
    }

    // Returns whether the bar took the drop.
    bool Drop(const std::vector<std::string>& files, QPoint point, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
        std::unique_ptr<QMimeData> data(MakeFilesMimeData(files, false));
        return DropData(data.get(), point, actions);
    }
    // Sends enter, move and drop in the order a real drag would, and stops as soon as the bar
    // refuses one. lastDropAction keeps the action the bar settled on.
    bool DropData(QMimeData* data, QPoint point, Qt::DropActions actions) {
        QDragEnterEvent enter(point, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(point, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        if (!move.isAccepted()) return false;
        QDropEvent drop(point, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &drop);
        lastDropAction = drop.dropAction();
        return drop.isAccepted();
    }

    TempHome home;
    TempFolder folder;
    TempFolder other;
    TVirtualShellToolbar bar;
    RecordedStarts starts;
    int created = 0;
    Qt::DropAction lastDropAction = Qt::IgnoreAction;
};

TEST_F(Launcher, SavedButtonsComeBackInOrderMissingOnesIncluded) {
    // "gone" is never written, so its button stands for a missing target. The other names carry a
    // blank, a newline and an invalid byte.
    const std::vector<std::string> odd = {folder / "with blanks", folder / "new\nline", folder / "bad\xff", folder / "gone"};
    for (const std::string& path : odd) {
        if (!path.ends_with("gone")) WriteTextFile(path, "");
        bar.AddButton(path, 1);
    }
    ASSERT_EQ(bar.ButtonCount(), 8);
    const std::vector<std::string> saved = bar.ButtonPaths();
    bar.SaveButtonsToFile(other / "launcher.dat");

    TVirtualShellToolbar loaded;
    int loadedCreated = 0;
    loaded.OnCreateButtons = [&] { ++loadedCreated; };
    loaded.LoadButtonsFromFile(other / "launcher.dat");
    // Loading replaces all buttons with one OnCreateButtons call. Order and odd paths survive, and
    // only the missing target's button is disabled.
    EXPECT_EQ(loadedCreated, 1);
    EXPECT_EQ(loaded.ButtonPaths(), saved);
    for (int i = 0; i < loaded.ButtonCount(); ++i) {
        EXPECT_EQ(loaded.Button(i)->isEnabled(), !saved[static_cast<std::size_t>(i)].ends_with("gone")) << i;
    }

    // The missing target is checked again when the bar rebuilds.
    WriteTextFile(folder / "gone", "");
    // Adding a button rebuilds the bar, and the rebuild checks every target again.
    loaded.AddButton(folder / "doc.txt");
    EXPECT_TRUE(loaded.Button(1)->isEnabled());
    ::unlink((folder / "bad\xff").c_str());  // the temporary folder's clean-up cannot name it
}

// The tip names the target on one line and its path on the next: a newline or a direction mark in
// the name is written out and cannot add a line or turn the tip around.
TEST_F(Launcher, TipsShowHostileNamesWrittenOut) {
    for (const HostileName& name : kHostileNames) {
        WriteTextFile(folder / name.real, "");
        bar.AddButton(folder / name.real);
        // The newest button is the last one, so its tip belongs to the name just added.
        const QString tip = bar.Button(bar.ButtonCount() - 1)->toolTip();
        EXPECT_EQ(tip.toStdString(), std::string(name.shown) + "\n" + (folder / name.shown));
    }
}

TEST_F(Launcher, AMalformedOrMissingFileLeavesTheButtons) {
    const std::vector<std::string> before = bar.ButtonPaths();
    WriteTextFile(other / "bad.dat", "kivroFile launcher 1\n/a\n/b\\q\n");
    WriteTextFile(other / "foreign.dat", "something else\n");
    for (const std::string& file : {other / "bad.dat", other / "foreign.dat", other / "missing.dat"}) {
        try {
            bar.LoadButtonsFromFile(file);
            ADD_FAILURE() << "loaded " << file;
        } catch (const Exception& error) {
            EXPECT_NE(error.Message().find(file), std::string::npos) << error.Message();
        }
        // After each failure the paths and the count must be unchanged, and at the end no rebuild
        // may have fired.
        EXPECT_EQ(bar.ButtonPaths(), before);
        EXPECT_EQ(bar.ButtonCount(), static_cast<int>(before.size()));
    }
    EXPECT_EQ(created, 0);
    // Saving into a folder that does not exist throws as well.
    EXPECT_THROW(bar.SaveButtonsToFile(other / "no-such-folder/launcher.dat"), Exception);
}

TEST_F(Launcher, ClicksBrowseRunOrOpen) {
    FolderBrowser pane;
    bar.VirtualExplorerTree = &pane;
    // Clicks in button order. The folder moves the pane, and each of the other three adds one
    // start request.
    for (int i = 0; i < bar.ButtonCount(); ++i) bar.Button(i)->click();

    EXPECT_EQ(pane.CurrentFolder().ParsingName(), folder / "dir");
    ASSERT_EQ(starts.requests.size(), 3u);
    EXPECT_EQ(starts.requests[0].kind, StartRequest::Kind::Document);
    EXPECT_EQ(starts.requests[0].target, folder / "doc.txt");
    EXPECT_EQ(starts.requests[1].kind, StartRequest::Kind::Program);
    EXPECT_EQ(starts.requests[1].target, folder / "tool");
    EXPECT_TRUE(starts.requests[1].args.empty());
    // The script starts with no arguments, in the folder that holds it.
    EXPECT_EQ(starts.requests[1].workingDir, folder.Path());
    EXPECT_EQ(starts.requests[2].kind, StartRequest::Kind::Program);
    // The desktop entry's Exec is split into program and arguments. %F with no files expands to
    // nothing.
    EXPECT_EQ(starts.requests[2].target, "editor");
    EXPECT_EQ(starts.requests[2].args, (std::vector<std::string>{"--new"}));

    // A target that went after the bar was built: nothing starts, the button greys.
    ASSERT_EQ(::unlink((folder / "tool").c_str()), 0);
    bar.Button(2)->click();
    EXPECT_EQ(starts.requests.size(), 3u);
    EXPECT_FALSE(bar.Button(2)->isEnabled());
}

TEST_F(Launcher, ABrokenDesktopEntryIsReportedWhenClicked) {
    // The Exec line wraps a field code in a shell command. Clicking must start nothing and give
    // exactly one message naming the entry file.
    WriteTextFile(folder / "bad.desktop", "[Desktop Entry]\nType=Application\nName=Bad\nExec=sh -c \"rm %f\"\n");
    bar.AddButton(folder / "bad.desktop");
    std::vector<std::string> messages;
    // Answers the message box at once so the click does not wait. It is cleared right after so it
    // does not reach later tests.
    SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        messages.push_back(request.text);
        return mrOk;
    });
    bar.Button(bar.ButtonCount() - 1)->click();
    SetMessageBoxResponder({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("bad.desktop"), std::string::npos) << messages[0];
    EXPECT_TRUE(starts.requests.empty());
}

TEST_F(Launcher, DroppedFilesBecomeButtonsWhereTheyFall) {
    const std::vector<std::string> dropped = {other / "one", other / "two words"};
    for (const std::string& file : dropped) WriteTextFile(file, "");
    const std::vector<std::string> original = bar.ButtonPaths();
    struct Case {
        const char* where;
        std::function<QPoint()> point;
        int insertedAt;
    };
    // A drop on a button's left part inserts before it, and on its right part after it. A drop in
    // the document's middle inserts after it, and empty space after the last button appends. Both
    // files go in together, keeping their order.
    const std::vector<Case> cases = {
        {"left edge of the first", [&] { return AlongButton(0, 0.1); }, 0},
        {"right edge of the folder", [&] { return AlongButton(0, 0.9); }, 1},
        {"middle of the document", [&] { return AlongButton(1, 0.5); }, 1},
        {"left edge of the program", [&] { return AlongButton(2, 0.1); }, 2},
        {"empty space after the last", [&] { return bar.LastButtonGeometry().topRight() + QPoint(5, 2); }, 4},
    };
    for (const Case& c : cases) {
        // Each case starts again from the original four buttons by loading a saved copy. Turning
        // off autosize and setting width 400 leaves empty room after the last button.
        bar.LoadButtonsFromFile([&] {
            WriteTextFile(other / "start.dat", LauncherFileText(original));
            return other / "start.dat";
        }());
        bar.SetAutoSize(false);
        bar.SetWidth(400);
        // Loading fired OnCreateButtons, so the count restarts here and the drop alone must add
        // one.
        created = 0;
        ASSERT_TRUE(Drop(dropped, c.point())) << c.where;
        // The files stay where they are: a source told they moved might delete them.
        EXPECT_NE(lastDropAction, Qt::MoveAction) << c.where;
        std::vector<std::string> expected = original;
        expected.insert(expected.begin() + c.insertedAt, dropped.begin(), dropped.end());
        EXPECT_EQ(bar.ButtonPaths(), expected) << c.where;
        EXPECT_EQ(created, 1) << c.where;
        bar.SetAutoSize(true);
    }
}

TEST_F(Launcher, FilesDroppedOnATargetGoToIt) {
    // The names hold a blank and shell characters, and each must reach its target as one whole
    // argument.
    const std::vector<std::string> dropped = {other / "a b.txt", other / "$(x);y"};
    for (const std::string& file : dropped) WriteTextFile(file, "");
    std::vector<std::string> handedFiles;
    std::string handedFolder;
    Qt::DropAction handedAction = Qt::IgnoreAction;
    bar.OnDropOnFolder = [&](const std::vector<std::string>& files, const std::string& target, Qt::DropAction action) {
        handedFiles = files;
        handedFolder = target;
        handedAction = action;
    };
    const std::vector<std::string> before = bar.ButtonPaths();

    // Only move is offered over the folder. The files, the folder path and the move action are
    // handed to OnDropOnFolder unchanged.
    ASSERT_TRUE(Drop(dropped, AlongButton(0, 0.5), Qt::MoveAction));
    EXPECT_EQ(handedFiles, dropped);
    EXPECT_EQ(handedFolder, folder / "dir");
    EXPECT_EQ(handedAction, Qt::MoveAction);

    // Over the script, the files become its arguments. Over the desktop entry, they follow --new
    // where %F stood. Neither drop changes the buttons or rebuilds.
    ASSERT_TRUE(Drop(dropped, AlongButton(2, 0.5)));
    ASSERT_TRUE(Drop(dropped, AlongButton(3, 0.5)));
    ASSERT_EQ(starts.requests.size(), 2u);
    EXPECT_EQ(starts.requests[0].target, folder / "tool");
    EXPECT_EQ(starts.requests[0].args, dropped);
    EXPECT_EQ(starts.requests[1].target, "editor");
    EXPECT_EQ(starts.requests[1].args, (std::vector<std::string>{"--new", dropped[0], dropped[1]}));
    EXPECT_EQ(bar.ButtonPaths(), before);
    EXPECT_EQ(created, 0);
}

TEST_F(Launcher, DropsThatWouldDoNothingOrHarmAreRefused) {
    const std::vector<std::string> before = bar.ButtonPaths();
    QMimeData web;
    web.setUrls({QUrl("https://example.org/file.txt")});
    // A web URL is not a local file, so the drag is refused.
    EXPECT_FALSE(DropData(&web, AlongButton(1, 0.1), Qt::CopyAction));
    // Only moving is offered: taking it would make the source delete what now has a button.
    EXPECT_FALSE(Drop({other.Path()}, AlongButton(1, 0.1), Qt::MoveAction));
    // With toLaunchDropable as the only option, a folder dropped on the document's left edge is
    // refused too.
    bar.SetOptions(toLaunchDropable);
    EXPECT_FALSE(Drop({other.Path()}, AlongButton(1, 0.1)));
    EXPECT_EQ(bar.ButtonPaths(), before);
    EXPECT_TRUE(starts.requests.empty());
}

TEST_F(Launcher, ContextButtonUnderThePointerCanBeDeleted) {
    bar.show();
    ASSERT_TRUE(WaitUntil([&] { return bar.isVisible(); }));
    std::vector<QPoint> menus;
    bar.OnContextMenu = [&](QPoint screenPoint) { menus.push_back(screenPoint); };

    // A point 30 pixels below the last button hits none, so LauncherButtonAt gives -1 and no
    // context button is set. Deleting then removes nothing and does not rebuild.
    EXPECT_EQ(bar.LauncherButtonAt(bar.mapToGlobal(bar.LastButtonGeometry().bottomRight() + QPoint(0, 30))), -1);
    EXPECT_FALSE(bar.HasContextButton());
    bar.DeleteLauncherButton();
    EXPECT_EQ(bar.ButtonCount(), 4);
    EXPECT_EQ(created, 0);

    const QPoint overDocument = bar.mapToGlobal(bar.ButtonGeometry(1).center());
    // The menu event passes its global point to OnContextMenu. After that, LauncherButtonAt over
    // the document makes it the context button that DeleteLauncherButton removes, with one
    // rebuild.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, bar.ButtonGeometry(1).center(), overDocument);
    QApplication::sendEvent(&bar, &menu);
    EXPECT_EQ(menus, (std::vector<QPoint>{overDocument}));

    EXPECT_EQ(bar.LauncherButtonAt(overDocument), 1);
    EXPECT_TRUE(bar.HasContextButton());
    bar.DeleteLauncherButton();
    EXPECT_EQ(bar.ButtonPaths(), Paths({"dir", "tool", "ed.desktop"}));
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(bar.HasContextButton());
}

TEST_F(Launcher, SizesItselfToItsButtonsUntilToldNot) {
    TVirtualShellToolbar empty;
    // An empty bar keeps the smallest size, 22 by 22.
    EXPECT_EQ(empty.size(), QSize(22, 22));

    // With autosize on, the width ends just past the last button.
    EXPECT_EQ(bar.Width(), bar.LastButtonGeometry().right() + 1);
    EXPECT_GE(bar.Height(), 22);

    // The window's layout for a side dock.
    bar.SetAutoSize(false);
    bar.SetAlign(alLeft);
    bar.SetWidth(23);
    // Sets every button to 23 wide for the column, which is what the window does for a side dock.
    for (int i = 0; i < bar.ButtonCount(); ++i) bar.SetButtonWidth(i, 23);
    bar.SetHeight(bar.LastButtonGeometry().bottom() + 1 + 22);
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        EXPECT_EQ(bar.ButtonGeometry(i).width(), 23);
        EXPECT_EQ(bar.ButtonGeometry(i).left(), 0);
        if (i > 0) {
            EXPECT_EQ(bar.ButtonGeometry(i).top(), bar.ButtonGeometry(i - 1).bottom() + 1);
        }
    }
    EXPECT_EQ(bar.Width(), 23);
    // Height was set to last bottom + 1 + 22, so it reads as last bottom + 23.
    EXPECT_EQ(bar.Height(), bar.LastButtonGeometry().bottom() + 23);

    bar.SetWidth(5);  // never below 22
    EXPECT_EQ(bar.Width(), 22);
}

}  // namespace
