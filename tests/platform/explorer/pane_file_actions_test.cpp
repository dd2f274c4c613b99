#include "platform/explorer/pane_file_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/explorer/explorer_pane.h"
#include "platform/framework/message_box.h"
#include "platform/shell/file_clipboard.h"
#include "support/temp_folder.h"

namespace {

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
        SCOPED_TRACE(static_cast<int>(c.modifiers) + c.sameFileSystem);
        EXPECT_EQ(DropKindFor(c.modifiers, c.sameFileSystem), c.expected);
    }
}

TEST(DropKind, SameFileSystemComparesEverySourceWithTheFolder) {
    TempFolder folder;
    WriteTextFile(folder / "a", "a");
    EXPECT_TRUE(OnSameFileSystem({folder / "a"}, folder.Path()));
    if (Exists("/dev/shm") && !OnSameFileSystem({"/dev/shm"}, folder.Path())) {
        EXPECT_FALSE(OnSameFileSystem({folder / "a", "/dev/shm"}, folder.Path()));
    }
    EXPECT_FALSE(OnSameFileSystem({folder / "missing"}, folder.Path()));
}

// A shown pane over a folder, with the trash and the file dialogs kept inside the test.
class PaneFiles : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        MakeFolders(folder / "sub");
        WriteTextFile(folder / "a.txt", "a");
        WriteTextFile(folder / "b.txt", "b");
        MakeFolders(other.Path());
        pane.resize(600, 400);
        pane.show();
        pane.OnEnumFinished = [this](FolderBrowser*) { ++finished; };
        Browse(folder.Path());
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            questions.push_back(request.text);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxResponder(nullptr);
        QApplication::clipboard()->clear();
        unsetenv("XDG_DATA_HOME");
    }

    void Browse(const std::string& path) {
        const int before = finished;
        pane.BrowseToPath(path);
        ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
    }

    void Select(std::initializer_list<std::string> names) {
        pane.ClearSelection();
        for (const std::string& name : names) {
            TEasyItem item = pane.ItemForPath(folder / name);
            ASSERT_TRUE(item) << name;
            item.SetSelected(true);
        }
    }

    void SendDrop(const std::vector<std::string>& files, QPoint point, Qt::KeyboardModifiers modifiers) {
        std::unique_ptr<QMimeData> data(MakeFilesMimeData(files, false));
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(pane.viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(pane.viewport(), &move);
        lastDragAccepted = move.isAccepted();
        QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(pane.viewport(), &drop);
    }

    QPoint EmptySpace() const { return QPoint(pane.viewport()->width() - 5, pane.viewport()->height() - 5); }
    QPoint CenterOf(const std::string& name) {
        const TEasyItem item = pane.ItemForPath(folder / name);
        int row = 0;
        while (row < pane.RowCount() && !(pane.ItemAtRow(row) == item)) ++row;
        return pane.Layout().RowRect(row).center() - pane.ScrollOffset();
    }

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
    pane.PasteIntoCurrentFolder();
    ASSERT_TRUE(WaitUntil([&] { return Exists(other / "a.txt") && Exists(other / "sub"); }));
    EXPECT_TRUE(Exists(folder / "a.txt"));  // a copy leaves the source

    Browse(folder.Path());
    Select({"b.txt"});
    QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(ClipboardFilesNow().cut);
    Browse(other.Path());
    pane.PasteIntoCurrentFolder();
    ASSERT_TRUE(WaitUntil([&] { return Exists(other / "b.txt") && !Exists(folder / "b.txt"); }));
    // A cut is pasted once: the clipboard lets go of the moved files.
    ASSERT_TRUE(WaitUntil([] { return !ClipboardHasFiles(); }));
    EXPECT_EQ(ReadTextFile(other / "b.txt"), "b");
}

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
    ProcessEventsFor(100);
    EXPECT_TRUE(Exists(folder / "b.txt"));

    answer = mrYes;
    QTest::keyClick(&pane, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([&] { return !Exists(folder / "b.txt"); }));
    EXPECT_FALSE(Exists(home / "data/Trash/files/b.txt"));
}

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
    EXPECT_FALSE(lastDragAccepted);
    SendDrop({folder / "sub"}, CenterOf("sub"), Qt::NoModifier);
    EXPECT_FALSE(lastDragAccepted);
    ProcessEventsFor(100);
    EXPECT_TRUE(Exists(folder / "a.txt"));
    EXPECT_TRUE(Exists(folder / "sub/into.txt"));
}

TEST_F(PaneFiles, NewFoldersTakeFreeNamesAndOpenForRenaming) {
    pane.NewFolderInPath(folder.Path());
    EXPECT_TRUE(Exists(folder / "New Folder"));
    ASSERT_TRUE(WaitUntil([&] { return pane.Editing(); }));
    EXPECT_EQ(pane.Editor()->text(), "New Folder");
    pane.Editor()->setText("Projects");
    QTest::keyClick(pane.Editor(), Qt::Key_Return);
    EXPECT_TRUE(Exists(folder / "Projects"));

    MakeFolders(folder / "New Folder");
    pane.NewFolderInPath(folder.Path());
    EXPECT_TRUE(Exists(folder / "New Folder (2)"));
    ASSERT_TRUE(WaitUntil([&] { return pane.Editing(); }));
    QTest::keyClick(pane.Editor(), Qt::Key_Escape);

    // Made elsewhere: nothing to rename here.
    pane.NewFolderInPath(other.Path());
    EXPECT_TRUE(Exists(other / "New Folder"));
    ProcessEventsFor(100);
    EXPECT_FALSE(pane.Editing());
}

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
    EXPECT_FALSE(two["Rename"]);
    EXPECT_FALSE(two.count("Open With"));

    QApplication::clipboard()->clear();
    std::map<std::string, bool> intoFolder = menuFor({"sub"});
    ASSERT_TRUE(intoFolder.count("Paste"));
    EXPECT_FALSE(intoFolder["Paste"]);
    PutFilesOnClipboard({folder / "a.txt"}, false);
    EXPECT_TRUE(menuFor({"sub"})["Paste"]);
}

}  // namespace
