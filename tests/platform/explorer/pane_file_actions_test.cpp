/*
 * Tests the file actions of an explorer pane: the rule that picks move, copy or link for a drop,
 * the clipboard keys and paste, trash and permanent delete, drops, new folders, the item menu and
 * Open With. Most tests use the PaneFiles fixture. It shows a real pane over a temporary folder
 * holding a.txt, b.txt and sub, and points XDG_DATA_HOME at a temporary home so the trash lands
 * there. It also answers message boxes through a responder that records each text and returns the
 * fixture's answer. Tests drive the pane with key, mouse, context-menu and drag events, then wait
 * for the file system to reach the expected state, since operations finish later.
 */
#include "platform/explorer/pane_file_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/explorer/explorer_pane.h"
#include "platform/explorer/file_operation_runner.h"
#include "platform/framework/actions.h"
#include "platform/framework/message_box.h"
#include "platform/shell/file_clipboard.h"
#include "platform/shell/shell_item.h"
#include "platform/shell/trash.h"
#include "support/environment_override.h"
#include "support/hostile_names.h"
#include "support/next_popup.h"
#include "support/recorded_starts.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"
#include "support/xdg_tree.h"

namespace {

// Per the table, with no modifier the file-system test decides: the same file system moves, a
// different one copies. Ctrl alone forces a copy, Shift alone forces a move, and Ctrl+Shift makes
// a link. Alt alone across file systems still copies.
TEST(DropKind, ModifiersWinOverTheFileSystemRule) {
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool sameFileSystem;
        fileops::Kind expected;
    };
    const Case cases[] = {
        {Qt::NoModifier, true, fileops::Kind::Move},
        {Qt::NoModifier, false, fileops::Kind::Copy},
        {Qt::ControlModifier, true, fileops::Kind::Copy},
        {Qt::ShiftModifier, false, fileops::Kind::Move},
        {Qt::ControlModifier | Qt::ShiftModifier, true, fileops::Kind::Link},
        {Qt::AltModifier, false, fileops::Kind::Copy},
    };
    for (const Case& c : cases) {
        // The trace adds the modifier bits and the flag into one number only to label a failing
        // case; it is not a unique key for the case.
        SCOPED_TRACE(static_cast<int>(c.modifiers) + c.sameFileSystem);
        EXPECT_EQ(DropKindFor(c.modifiers, c.sameFileSystem), c.expected);
    }
}

// OnSameFileSystem takes a list of sources and one folder, so a mixed list must answer for all of
// its sources.
TEST(DropKind, SameFileSystemComparesEverySourceWithTheFolder) {
    TempFolder folder;
    WriteTextFile(folder / "a", "a");
    EXPECT_TRUE(OnSameFileSystem({folder / "a"}, folder.Path()));
    // The mixed check runs only where /dev/shm exists and lies on a different file system from the
    // temporary folder; one such source makes the whole list count as not on the same file system.
    if (Exists("/dev/shm") && !OnSameFileSystem({"/dev/shm"}, folder.Path())) {
        EXPECT_FALSE(OnSameFileSystem({folder / "a", "/dev/shm"}, folder.Path()));
    }
    // A source that does not exist counts as not on the same file system.
    EXPECT_FALSE(OnSameFileSystem({folder / "missing"}, folder.Path()));
}

// Acts on the next modal box once it shows.
void OnNextMessageBox(std::function<void(QMessageBox*)> action) {
    // The timer polls every 10 ms because the box is modal. Showing it runs a nested event loop,
    // so the action must run from a timer inside that loop, not after the call that shows the box
    // returns.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        // Stopping and deleting the timer before running the action makes it act on the first box
        // found only, even if the action opens another box.
        poll->stop();
        poll->deleteLater();
        action(box);
    });
    poll->start(10);
}

// A shown pane over a folder, with the trash and the file dialogs kept inside the test.
class PaneFiles : public testing::Test {
protected:
    // XDG_DATA_HOME is set before the pane is shown, so trashing goes under home/data;
    // DeleteGoesToTheTrashAndShiftDeleteAsksFirst checks the file arrives in
    // home/data/Trash/files.
    void SetUp() override {
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        MakeFolders(folder / "sub");
        WriteTextFile(folder / "a.txt", "a");
        WriteTextFile(folder / "b.txt", "b");
        MakeFolders(other.Path());
        pane.resize(600, 400);
        pane.show();
        pane.OnEnumFinished = [this](FolderBrowser*) { ++finished; };
        // Browse waits for the first enumeration, so every test starts with the three entries
        // listed.
        Browse(folder.Path());
        // Message boxes are answered without showing: each text is kept in questions and answer is
        // returned, which tests set to mrNo to refuse.
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            questions.push_back(request.text);
            return answer;
        });
    }
    // Undoes the global state set up here: the message box responder, the system clipboard and the
    // environment variable, so the next test does not inherit them.
    void TearDown() override {
        SetMessageBoxResponder(nullptr);
        QApplication::clipboard()->clear();
        unsetenv("XDG_DATA_HOME");
    }

    // Compares against a count taken before the call, because enumerations finished earlier must
    // not end the wait; only one finishing after this call does.
    void Browse(const std::string& path) {
        const int before = finished;
        pane.BrowseToPath(path);
        ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
    }

    // Clears first so the selection is exactly the named entries; a name not listed fails the test
    // at once.
    void Select(std::initializer_list<std::string> names) {
        pane.ClearSelection();
        for (const std::string& name : names) {
            TEasyItem item = pane.ItemForPath(folder / name);
            ASSERT_TRUE(item) << name;
            item.SetSelected(true);
        }
    }

    // Sends the enter, move and drop events a real drop brings, in that order, offering copy, move
    // and link so the pane chooses. The move event's acceptance is kept because a refused drop
    // shows there, not in any file change.
    void SendDrop(const std::vector<std::string>& files, QPoint point, Qt::KeyboardModifiers modifiers) {
        // The mime data outlives all three events, which only borrow its pointer.
        std::unique_ptr<QMimeData> data(MakeFilesMimeData(files, false));
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(pane.viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(pane.viewport(), &move);
        lastDragAccepted = move.isAccepted();
        QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(pane.viewport(), &drop);
    }

    // Whether a file operation was started (it lives until its end has been handled).
    bool OperationRunning() const { return !pane.findChildren<TFileOperation*>().empty(); }

    // Five pixels in from the viewport's bottom-right corner, below the few listed rows, so a drop
    // or menu there concerns the folder shown rather than an item.
    QPoint EmptySpace() const { return QPoint(pane.viewport()->width() - 5, pane.viewport()->height() - 5); }
    // The item's cell in viewport coordinates.
    QRect CellOf(const std::string& name) {
        // Finds the item's row by comparing items one by one; a name not listed leaves row at
        // RowCount.
        const TEasyItem item = pane.ItemForPath(folder / name);
        int row = 0;
        while (row < pane.RowCount() && !(pane.ItemAtRow(row) == item)) ++row;
        // The layout's rect is in content coordinates; subtracting the scroll offset gives
        // viewport coordinates for mouse events.
        return pane.Layout().RowRect(row).translated(-pane.ScrollOffset());
    }
    QPoint CenterOf(const std::string& name) { return CellOf(name).center(); }

    // home takes the trash data, folder is the one listed, and other is the source or destination
    // of pastes and drops.
    TempFolder home, folder, other;
    TVirtualExplorerEasyListview pane;
    int finished = 0;
    std::vector<std::string> questions;
    TModalResult answer = mrYes;
    bool lastDragAccepted = false;
};

TEST_F(PaneFiles, CopyAndCutKeysPutTheSelectionOnTheClipboardAndPasteCarriesThemOut) {
    Select({"a.txt", "sub"});
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    ClipboardFiles held = ClipboardFilesNow();
    EXPECT_FALSE(held.cut);
    EXPECT_EQ(held.paths, (std::vector<std::string>{folder / "sub", folder / "a.txt"}));  // display order

    Browse(other.Path());
    // Paste takes the pane's current folder as destination, hence the Browse to other first; the
    // copy runs later, so the test waits for both entries.
    pane.PasteIntoCurrentFolder();
    ASSERT_TRUE(WaitUntil([&] { return Exists(other / "a.txt") && Exists(other / "sub"); }));
    EXPECT_TRUE(Exists(folder / "a.txt"));  // a copy leaves the source

    Browse(folder.Path());
    Select({"b.txt"});
    // Ctrl+X marks the clipboard content as cut; pasting it then moves b.txt out of folder.
    QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(ClipboardFilesNow().cut);
    Browse(other.Path());
    pane.PasteIntoCurrentFolder();
    ASSERT_TRUE(WaitUntil([&] { return Exists(other / "b.txt") && !Exists(folder / "b.txt"); }));
    // A cut is pasted once: the clipboard lets go of the moved files.
    ASSERT_TRUE(WaitUntil([] { return !ClipboardHasFiles(); }));
    // The moved file keeps its contents.
    EXPECT_EQ(ReadTextFile(other / "b.txt"), "b");
}

// Plain Delete sends to the trash without asking; Shift+Delete asks once, naming the file, and
// deletes only on mrYes.
TEST_F(PaneFiles, DeleteGoesToTheTrashAndShiftDeleteAsksFirst) {
    Select({"a.txt"});
    QTest::keyClick(&pane, Qt::Key_Delete);
    ASSERT_TRUE(WaitUntil([&] { return !Exists(folder / "a.txt"); }));
    EXPECT_TRUE(Exists(home / "data/Trash/files/a.txt"));
    EXPECT_TRUE(questions.empty());

    Select({"b.txt"});
    answer = mrNo;
    QTest::keyClick(&pane, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("b.txt"), std::string::npos);
    // Gives a refused delete 100 ms to act before checking the file is still there, as nothing
    // else would signal that it did nothing.
    ProcessEventsFor(100);
    EXPECT_TRUE(Exists(folder / "b.txt"));

    answer = mrYes;
    QTest::keyClick(&pane, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([&] { return !Exists(folder / "b.txt"); }));
    // A permanent delete leaves no copy in the trash.
    EXPECT_FALSE(Exists(home / "data/Trash/files/b.txt"));
}

// A reflex Enter in the question before a permanent delete must not destroy anything: the real
// box, answered by the key as a person would.
TEST_F(PaneFiles, EnterInTheQuestionBeforeDeletingForGoodKeepsTheFiles) {
    // Without the fixture's responder the real QMessageBox shows, and OnNextMessageBox answers it
    // with the Return key.
    SetMessageBoxResponder(nullptr);
    Select({"a.txt", "b.txt"});
    std::string asked;
    OnNextMessageBox([&](QMessageBox* box) {
        asked = box->text().toStdString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(&pane, Qt::Key_Delete, Qt::ShiftModifier);
    // With two entries selected, the question counts them instead of naming one.
    EXPECT_NE(asked.find("2 items"), std::string::npos) << asked;
    // The checks follow at once, with no wait: a refused delete must not have started an operation
    // at all.
    EXPECT_FALSE(OperationRunning());
    EXPECT_TRUE(Exists(folder / "a.txt"));
    EXPECT_TRUE(Exists(folder / "b.txt"));
}

// Delete, Shift+Delete and Ctrl+X on the volumes of My Computer and on the desktop's virtual
// items: nothing moves, nothing is asked, the clipboard keeps what it held.
TEST_F(PaneFiles, VolumesAndVirtualItemsAreNeitherTrashedDeletedNorCut) {
    // TempHome keeps the desktop's items away from the real home, and the trash is given no volume
    // roots to look into.
    TempHome tempHome;
    trash::SetVolumeRootsSource([] { return std::vector<std::string>(); });
    answer = mrNo;  // should a question come after all, nothing is destroyed
    // A copy of a.txt is on the clipboard beforehand, so a Ctrl+X that acted would show as a set
    // cut flag or a changed path list.
    PutFilesOnClipboard({folder / "a.txt"}, false);
    // With all set, every entry is selected; otherwise only the My Computer item, found by its
    // parsing name. The assert ensures the keys always act on a non-empty selection.
    const auto showAndSelect = [&](const TNamespace& shown, bool all) {
        const int before = finished;
        pane.BrowseTo(shown);
        ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
        pane.ClearSelection();
        if (all) {
            pane.SelectAll();
        } else {
            TEasyItem computer = pane.ItemForPath(std::string(kComputerParsingName));
            ASSERT_TRUE(computer);
            computer.SetSelected(true);
        }
        ASSERT_GT(pane.SelectionCount(), 0);
    };
    struct Place {
        const char* name;
        TNamespace folder;
        bool selectAll;
    };
    const Place places[] = {{"My Computer", TNamespace::Computer(), true}, {"Desktop", TNamespace::Desktop(), false}};
    for (const Place& place : places) {
        showAndSelect(place.folder, place.selectAll);
        // Both plain Delete and Shift+Delete are pressed; questions staying empty shows that not
        // even the confirmation was asked.
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            SCOPED_TRACE(std::string(place.name) + (modifiers.testFlag(Qt::ShiftModifier) ? " Shift+Delete" : " Delete"));
            QTest::keyClick(&pane, Qt::Key_Delete, modifiers);
            EXPECT_FALSE(OperationRunning());
            EXPECT_TRUE(questions.empty());
        }
        QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
        const ClipboardFiles held = ClipboardFilesNow();
        EXPECT_FALSE(held.cut) << place.name;
        EXPECT_EQ(held.paths, (std::vector<std::string>{folder / "a.txt"})) << place.name;
    }
    // Restores the default volume-roots source, which TearDown leaves alone.
    trash::SetVolumeRootsSource(nullptr);
}

// b.txt is removed after the cut but before the paste, so only a.txt can move. The failure comes
// back through the responder, and the clipboard keeps both paths with the cut flag.
TEST_F(PaneFiles, ACutPasteThatPartlyFailsKeepsTheCutOnTheClipboard) {
    Select({"a.txt", "b.txt"});
    QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
    std::filesystem::remove(folder / "b.txt");  // gone before the paste: that item fails
    Browse(other.Path());
    pane.PasteIntoCurrentFolder();
    ASSERT_TRUE(WaitUntil([&] { return !questions.empty(); }));  // the failure report
    // Waits for the operation object to go, as it lives until its end has been handled, and the
    // clipboard is checked only after that.
    ASSERT_TRUE(WaitUntil([&] { return !OperationRunning(); }));
    EXPECT_NE(questions[0].find("b.txt"), std::string::npos) << questions[0];
    EXPECT_TRUE(Exists(other / "a.txt"));
    const ClipboardFiles held = ClipboardFilesNow();
    EXPECT_TRUE(held.cut);
    EXPECT_EQ(held.paths, (std::vector<std::string>{folder / "a.txt", folder / "b.txt"}));
}

// A right-button press selects the folder item, so the menu shown there is sub's item menu, whose
// Paste must target sub and not the folder listed.
TEST_F(PaneFiles, PasteFromTheMenuOfAFolderItemLandsInThatFolder) {
    WriteTextFile(other / "x.txt", "x");
    PutFilesOnClipboard({other / "x.txt"}, false);
    const QPoint onSub = CenterOf("sub");
    QTest::mousePress(pane.viewport(), Qt::RightButton, {}, onSub);  // selects the folder item
    QTest::mouseRelease(pane.viewport(), Qt::RightButton, {}, onSub);
    ASSERT_EQ(pane.SelectedPathList(), (std::vector<std::string>{folder / "sub"}));
    bool chosen = false;
    // The menu is closed on both paths so the popup's loop ends; when no Paste is found, chosen
    // stays false and the assert below fails.
    OnNextPopup([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() != "Paste") continue;
            menu->close();
            action->trigger();
            chosen = true;
            return;
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, onSub, pane.viewport()->mapToGlobal(onSub));
    QApplication::sendEvent(pane.viewport(), &event);
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(WaitUntil([&] { return Exists(folder / "sub/x.txt"); }));
    // The file lands only in sub, and the source stays in other, since the clipboard held a copy
    // rather than a cut.
    EXPECT_FALSE(Exists(folder / "x.txt"));
    EXPECT_EQ(ReadTextFile(other / "x.txt"), "x");
}

// The Menu key's event carries the pointer's place (here the far corner); the menus open at the
// focused item, or at the pane's top left corner when nothing is focused.
TEST_F(PaneFiles, TheMenuKeyOpensTheMenusAtTheFocusedItem) {
    // A pane menu with one Refresh item is attached, so there is a menu to show when nothing is
    // focused.
    TPopupMenu paneMenu;
    paneMenu.Items.Add("Refresh");
    pane.PopupMenu = &paneMenu;
    const auto menuShownByTheMenuKey = [&] {
        QPoint shown(-1, -1);
        OnNextPopup([&](QMenu* menu) {
            shown = menu->pos();
            menu->close();
        });
        // The event's position points at empty space away from the item, so a menu opening inside
        // the item's cell shows the keyboard event's position was not used.
        const QPoint pointer = EmptySpace();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, pointer, pane.viewport()->mapToGlobal(pointer));
        // Sent to the pane itself, not its viewport, as a keyboard context-menu event goes to the
        // focused widget.
        QApplication::sendEvent(&pane, &event);
        return shown;
    };
    // Moves a viewport rect into screen coordinates, keeping its size, to compare with the menu's
    // global position.
    const auto globalRect = [&](const QRect& viewportRect) {
        return QRect(pane.viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
    };

    pane.setFocus();
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, CenterOf("b.txt"));
    ASSERT_EQ(pane.FocusItem(), pane.ItemForPath(folder / "b.txt"));
    const QPoint itemMenu = menuShownByTheMenuKey();
    EXPECT_TRUE(globalRect(CellOf("b.txt")).contains(itemMenu)) << itemMenu.x() << "," << itemMenu.y();

    Browse(other.Path());  // nothing focused or selected: the pane's own menu
    const QPoint paneMenuAt = menuShownByTheMenuKey();
    // The menu must open within 20 pixels right and down of the viewport's top-left corner.
    EXPECT_TRUE(globalRect(QRect(0, 0, 20, 20)).contains(paneMenuAt)) << paneMenuAt.x() << "," << paneMenuAt.y();
    // Detached because paneMenu is a local and is destroyed when the test returns.
    pane.PopupMenu = nullptr;
}

// A drop on EmptySpace targets the listed folder and one on sub's centre targets sub; the plain
// drop is expected to move, so other and folder share a file system here.
TEST_F(PaneFiles, DropsMoveOnOneFileSystemCopyWithCtrlAndGoIntoFolderItems) {
    WriteTextFile(other / "moved.txt", "m");
    WriteTextFile(other / "copied.txt", "c");
    WriteTextFile(other / "into.txt", "i");

    SendDrop({other / "moved.txt"}, EmptySpace(), Qt::NoModifier);
    ASSERT_TRUE(WaitUntil([&] { return Exists(folder / "moved.txt") && !Exists(other / "moved.txt"); }));

    SendDrop({other / "copied.txt"}, EmptySpace(), Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Exists(folder / "copied.txt"); }));
    EXPECT_TRUE(Exists(other / "copied.txt"));

    SendDrop({other / "into.txt"}, CenterOf("sub"), Qt::NoModifier);
    ASSERT_TRUE(WaitUntil([&] { return Exists(folder / "sub/into.txt"); }));

    // Back into the folder it comes from, or onto itself: refused.
    SendDrop({folder / "a.txt"}, EmptySpace(), Qt::NoModifier);
    // Dropping a.txt into its own folder is refused already at the move event.
    EXPECT_FALSE(lastDragAccepted);
    // sub dropped onto its own cell is refused too.
    SendDrop({folder / "sub"}, CenterOf("sub"), Qt::NoModifier);
    EXPECT_FALSE(lastDragAccepted);
    // Gives a wrongly accepted drop time to run before checking that nothing moved.
    ProcessEventsFor(100);
    EXPECT_TRUE(Exists(folder / "a.txt"));
    EXPECT_TRUE(Exists(folder / "sub/into.txt"));
}

// The folder exists right after the call, with no wait; the editor opens later, once the listing
// shows it, holding the folder's name.
TEST_F(PaneFiles, NewFoldersTakeFreeNamesAndOpenForRenaming) {
    pane.NewFolderInPath(folder.Path());
    EXPECT_TRUE(Exists(folder / "New Folder"));
    ASSERT_TRUE(WaitUntil([&] { return pane.Editing(); }));
    EXPECT_EQ(pane.Editor()->text(), "New Folder");
    pane.Editor()->setText("Projects");
    QTest::keyClick(pane.Editor(), Qt::Key_Return);
    EXPECT_TRUE(Exists(folder / "Projects"));

    // With New Folder taken, the next free name gets a number in brackets, starting at 2.
    MakeFolders(folder / "New Folder");
    pane.NewFolderInPath(folder.Path());
    EXPECT_TRUE(Exists(folder / "New Folder (2)"));
    ASSERT_TRUE(WaitUntil([&] { return pane.Editing(); }));
    QTest::keyClick(pane.Editor(), Qt::Key_Escape);

    // Made elsewhere: nothing to rename here.
    pane.NewFolderInPath(other.Path());
    EXPECT_TRUE(Exists(other / "New Folder"));
    // Waits 100 ms so a late editor would have had time to open.
    ProcessEventsFor(100);
    EXPECT_FALSE(pane.Editing());
}

// My Computer holds no folders of its own: New Folder there is refused, and nothing appears where
// a wrong reading of its name could put one (the home and desktop folders, the working folder, the
// file-system root, a relative folder named like it).
TEST_F(PaneFiles, NewFolderOnMyComputerMakesNothingAnywhere) {
    // TempHome gives HomePath and DesktopPath temporary places, so a wrong New Folder would not
    // reach the user's own folders.
    TempHome tempHome;
    const TNamespace computer = TNamespace::Computer();
    const int before = finished;
    pane.BrowseTo(computer);
    ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
    const std::string cwd = std::filesystem::current_path().string();
    // The empty string stands for the file-system root once "/New Folder" is appended. Each
    // place's earlier state is recorded because a place such as the working folder may already
    // hold a New Folder.
    const std::vector<std::string> places{HomePath(), DesktopPath(), cwd, "", cwd + "/" + computer.ParsingName()};
    std::vector<bool> existedBefore;
    for (const std::string& place : places) existedBefore.push_back(Exists(place + "/New Folder"));

    // Both the parsing name and what FileSystemFolder returns for My Computer are passed, as
    // either could be read as a path.
    for (const std::string& asked : {computer.ParsingName(), computer.FileSystemFolder()}) {
        pane.NewFolderInPath(asked);
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(Exists(places[i] + "/New Folder"), existedBefore[i]) << places[i];
    }
    // A folder named like My Computer's parsing name must not appear in the working folder either,
    // where a relative path would start.
    EXPECT_FALSE(Exists(cwd + "/" + computer.ParsingName()));
    EXPECT_FALSE(pane.Editing());
    EXPECT_TRUE(questions.empty());
}

// entries is captured by reference, so the 50 ms timer must fire while ShowItemMenu is still
// showing the menu. It records each non-separator caption with its enabled state, then closes the
// menu so the call returns.
TEST_F(PaneFiles, TheItemMenuOffersWhatTheSelectionAllows) {
    const auto menuFor = [&](std::initializer_list<std::string> names) {
        Select(names);
        std::map<std::string, bool> entries;  // caption → enabled
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) {
                    if (!action->isSeparator()) entries[action->text().toStdString()] = action->isEnabled();
                }
                menu->close();
            }
        });
        pane.FileActions().ShowItemMenu(pane.mapToGlobal(QPoint(10, 10)));
        return entries;
    };
    std::map<std::string, bool> one = menuFor({"a.txt"});
    EXPECT_TRUE(one["Open"]);
    EXPECT_TRUE(one.count("Open With"));
    EXPECT_TRUE(one["Cut"] && one["Copy"] && one["Move to Trash"] && one["Delete"] && one["Rename"] && one["Properties"]);
    EXPECT_FALSE(one.count("Paste"));  // only into a folder item

    std::map<std::string, bool> two = menuFor({"a.txt", "b.txt"});
    // For two items Rename is listed but disabled, while Open With is left out.
    EXPECT_FALSE(two["Rename"]);
    EXPECT_FALSE(two.count("Open With"));

    // With an empty clipboard, Paste is listed for a folder item but disabled; putting a file on
    // the clipboard enables it.
    QApplication::clipboard()->clear();
    std::map<std::string, bool> intoFolder = menuFor({"sub"});
    ASSERT_TRUE(intoFolder.count("Paste"));
    EXPECT_FALSE(intoFolder["Paste"]);
    PutFilesOnClipboard({folder / "a.txt"}, false);
    EXPECT_TRUE(menuFor({"sub"})["Paste"]);
}

// Open With > an application of the file's type, from the item menu; an application that runs in
// a terminal is handed to the user's terminal, and without one the user is told.
TEST_F(PaneFiles, OpenWithRunsTerminalProgramsInTheUsersTerminal) {
    // The desktop entry marks Vim as a terminal program for text/plain. PATH is narrowed to a
    // folder holding only an executable x-terminal-emulator script, so the lookup finds that one
    // or, once it is removed, none.
    XdgTree xdg;
    xdg.Write("system-data/applications/vim.desktop",
              "[Desktop Entry]\nType=Application\nName=Vim\nExec=vim %F\nTerminal=true\nMimeType=text/plain;\n");
    TempFolder bin;
    WriteTextFile(bin / "x-terminal-emulator", "#!/bin/sh\n");
    // owner_all gives the script the execute bit it needs to be found on PATH.
    std::filesystem::permissions(bin / "x-terminal-emulator", std::filesystem::perms::owner_all);
    EnvironmentOverride environment;
    environment.Set("PATH", bin.Path());
    // The name holds a space, a semicolon, quotes and $HOME, so any shell expansion would change
    // it; the expected arguments carry it unchanged as one path.
    const std::string name = "note 1; \"$HOME\" 'x'.txt";
    WriteTextFile(folder / name, "text");
    Browse(folder.Path());
    // RecordedStarts keeps each program start request for the checks below.
    RecordedStarts starts;

    std::string seen;  // what the menus offered, for a failure's message
    const auto openWithVim = [&] {
        Select({name});
        bool chosen = false;
        seen.clear();
        OnNextPopup([&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                seen += action->text().toStdString() + ";";
                if (action->text() != "Open With" || action->menu() == nullptr) continue;
                emit action->menu()->aboutToShow();  // fills it
                for (QAction* application : action->menu()->actions()) {
                    seen += "[" + application->text().toStdString() + "]";
                    if (application->text() != "Vim") continue;
                    menu->close();
                    application->trigger();
                    chosen = true;
                    return;
                }
            }
            menu->close();
        });
        pane.FileActions().ShowItemMenu(pane.mapToGlobal(QPoint(10, 10)));
        return chosen;
    };

    ASSERT_TRUE(openWithVim()) << seen;
    ASSERT_EQ(starts.requests.size(), 1u);
    EXPECT_EQ(starts.requests[0].target, bin / "x-terminal-emulator");
    // The terminal gets -e, the command from Exec, and the file's full path in place of %F.
    EXPECT_EQ(starts.requests[0].args, (std::vector<std::string>{"-e", "vim", folder / name}));
    EXPECT_TRUE(questions.empty());

    // With the script removed, PATH holds no terminal, so the same choice starts nothing and gives
    // one message naming the application.
    std::filesystem::remove(bin / "x-terminal-emulator");
    starts.requests.clear();
    ASSERT_TRUE(openWithVim()) << seen;
    EXPECT_TRUE(starts.requests.empty());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("\"Vim\" runs in a terminal, and no terminal"), std::string::npos) << questions[0];
}

// An application whose name (from its own desktop file) holds a direction override is offered
// written out, and runs on the real file.
TEST_F(PaneFiles, OpenWithShowsApplicationNamesWrittenOut) {
    // The desktop entry's Name is the real form of the first hostile name, and the file takes the
    // real form of another, so both the caption and the argument are tested.
    XdgTree xdg;
    xdg.Write("system-data/applications/odd.desktop", std::string("[Desktop Entry]\nType=Application\nName=") +
                                                          kHostileNames[0].real + "\nExec=odd %F\nMimeType=text/plain;\n");
    const std::string file = std::string(kHostileNames[5].real) + ".txt";
    WriteTextFile(folder / file, "text");
    Browse(folder.Path());
    RecordedStarts starts;
    Select({file});
    QStringList offered;
    OnNextPopup([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() != "Open With" || action->menu() == nullptr) continue;
            emit action->menu()->aboutToShow();  // fills it
            for (QAction* application : action->menu()->actions()) {
                offered << application->text();
                // Actions are matched by the written-out form; if the menu showed the raw name,
                // nothing is triggered and the assert on starts fails, printing what was offered.
                if (application->text() != QString::fromUtf8(kHostileNames[0].shown)) continue;
                menu->close();
                application->trigger();
                return;
            }
        }
        menu->close();
    });
    pane.FileActions().ShowItemMenu(pane.mapToGlobal(QPoint(10, 10)));
    ASSERT_EQ(starts.requests.size(), 1u) << offered.join('|').toStdString();
    // Exec runs no terminal, so the file's path is the only argument, kept intact despite its
    // name.
    EXPECT_EQ(starts.requests[0].args, std::vector<std::string>{folder / file});
}

}  // namespace
