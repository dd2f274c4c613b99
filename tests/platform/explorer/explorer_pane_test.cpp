#include "platform/explorer/explorer_pane.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <QImage>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "platform/shell/desktop_entry.h"
#include "platform/text/shown_text.h"
#include "support/hostile_names.h"
#include "support/painted_texts.h"
#include "support/recorded_messages.h"
#include "support/recorded_starts.h"
#include "support/temp_folder.h"
#include "support/xdg_tree.h"

namespace {

// A shown pane over a small folder.
class ExplorerPane : public testing::Test {
protected:
    void SetUp() override {
        MakeFolders(folder / "sub");
        for (const char* name : {"b.txt", "a.txt", "c10.txt", "c9.txt"}) WriteTextFile(folder / name, name);
        pane.resize(600, 400);
        pane.show();
        pane.OnEnumFinished = [this](FolderBrowser*) { ++finished; };
        Browse(folder.Path());
    }

    void Browse(const std::string& path) {
        const int before = finished;
        pane.BrowseToPath(path);
        ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
    }

    std::vector<std::string> Rows() {
        std::vector<std::string> names;
        for (int row = 0; row < pane.RowCount(); ++row) names.push_back(pane.ItemAtRow(row).Caption());
        return names;
    }

    QPoint CenterOfRow(int row) {
        return pane.Layout().RowRect(row).center() - pane.ScrollOffset();
    }

    int RowOf(const std::string& path) {
        const TEasyItem item = pane.ItemForPath(path);
        for (int row = 0; row < pane.RowCount(); ++row) {
            if (pane.ItemAtRow(row) == item) return row;
        }
        return -1;
    }

    TempFolder folder;
    TVirtualExplorerEasyListview pane;
    int finished = 0;
};

TEST_F(ExplorerPane, PressEventsComeInOrder) {
    std::vector<std::string> events;
    pane.OnMouseDown = [&](auto*, TMouseButton button, TShiftState, int, int) { events.push_back("down " + std::to_string(button)); };
    pane.OnItemMouseDown = [&](auto*, TEasyItem item, TCommonMouseButton) { events.push_back("item " + item.Caption()); };
    pane.OnMouseUp = [&](auto*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };

    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, CenterOfRow(1));
    EXPECT_EQ(events, (std::vector<std::string>{"down 0", "item a.txt", "up"}));
    EXPECT_EQ(pane.FirstSelectedNameInFolder(), "a.txt");

    events.clear();
    QTest::mouseClick(pane.viewport(), Qt::RightButton, {}, QPoint(590, 390));  // empty space
    EXPECT_EQ(events, (std::vector<std::string>{"down 1", "up"}));
}

TEST_F(ExplorerPane, SortsFoldersFirstAndKeepsTheDirectionPerColumn) {
    EXPECT_EQ(Rows(), (std::vector<std::string>{"sub", "a.txt", "b.txt", "c9.txt", "c10.txt"}));
    EXPECT_EQ(pane.Column(0).SortDirection(), esdAscending);
    pane.Column(0).SetSortDirection(esdDescending);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"sub", "c10.txt", "c9.txt", "b.txt", "a.txt"}));
    pane.Column(1).SetSortDirection(esdAscending);  // size: one sort column at a time
    EXPECT_EQ(pane.Column(0).SortDirection(), esdNone);
    EXPECT_EQ(pane.Column(1).SortDirection(), esdAscending);
    EXPECT_EQ(Rows()[1], "a.txt");  // 5 bytes; "c10.txt" has 7
    EXPECT_EQ(Rows()[4], "c10.txt");
    pane.Column(1).SetSortDirection(esdNone);
    EXPECT_EQ(pane.RowCount(), 5);
}

TEST_F(ExplorerPane, GroupsByColumnsAndRefusesUnknownOnes) {
    pane.SetGroupingColumn(3);  // Type
    pane.SetGrouped(true);
    ASSERT_EQ(pane.GroupCount(), 2);
    EXPECT_EQ(pane.Groups()[0].caption, "Folder");
    EXPECT_EQ(pane.Groups()[1].rowCount, 4);
    pane.SetGroupingColumn(42);
    EXPECT_EQ(pane.GroupingColumn(), 3);
    pane.CollapseAllGroups();
    EXPECT_TRUE(pane.Layout().RowRect(0).isEmpty());
    pane.ExpandAllGroups();
    EXPECT_FALSE(pane.Layout().RowRect(0).isEmpty());
    pane.SetGroupingColumn(-1);
    EXPECT_FALSE(pane.Grouped());
    EXPECT_EQ(pane.GroupCount(), 0);
}

// In List view a group's header shows its whole caption, also over a column narrower than it.
TEST_F(ExplorerPane, ListViewGroupHeadersShowTheirWholeCaption) {
    pane.SetView(elsList);
    pane.SetGroupingColumn(2);  // Modified: everything here is from the last day
    pane.SetGrouped(true);
    ASSERT_EQ(pane.GroupCount(), 1);
    ASSERT_EQ(pane.Groups()[0].caption, "Last 24 Hours");
    QFont bold = pane.font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Last 24 Hours (5)"));
    EXPECT_GT(text, pane.Layout().Cell().width());  // wider than the column of names
    EXPECT_GE(pane.Layout().GroupHeaderRect(0).width(), text + 12);  // beside the group's arrow
    pane.SetGrouped(false);
}

TEST_F(ExplorerPane, SelectionWalksInDisplayOrder) {
    int changes = 0;
    pane.OnItemSelectionsChanged = [&](auto*) { ++changes; };
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, CenterOfRow(3));
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ControlModifier, CenterOfRow(1));
    EXPECT_EQ(pane.SelectionCount(), 2);
    EXPECT_GE(changes, 2);
    TEasyItem item = pane.FirstSelectedItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item.Caption(), "a.txt");
    item = pane.NextSelectedItem(item);
    EXPECT_EQ(item.Caption(), "c9.txt");
    EXPECT_FALSE(pane.NextSelectedItem(item));
    EXPECT_EQ(pane.SelectedPathList(), (std::vector<std::string>{folder / "a.txt", folder / "c9.txt"}));

    // From the anchor (a.txt) to c10.txt: what Delete would send to the trash.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, CenterOfRow(4));
    EXPECT_EQ(pane.SelectedPathList(),
              (std::vector<std::string>{folder / "a.txt", folder / "b.txt", folder / "c9.txt", folder / "c10.txt"}));
    pane.ClearSelection();
    EXPECT_EQ(pane.SelectionCount(), 0);
    EXPECT_FALSE(pane.FirstSelectedItem());
    EXPECT_EQ(pane.FirstSelectedParsingName(), "");
}

TEST_F(ExplorerPane, PropertiesReadBackAsSet) {
    pane.SetCursor(TVirtualExplorerEasyListview::crDrag);
    EXPECT_EQ(pane.Cursor(), -12);
    EXPECT_EQ(pane.viewport()->cursor().shape(), Qt::DragMoveCursor);
    pane.SetCursor(TVirtualExplorerEasyListview::crDefault);
    EXPECT_EQ(pane.Cursor(), 0);
    pane.SetColor(QColor(0xDD, 0xDD, 0xDD));
    EXPECT_EQ(pane.Color(), QColor(0xDD, 0xDD, 0xDD));
    pane.SetFontSize(13);
    EXPECT_EQ(pane.FontSize(), 13);
    pane.SetFontSize(0);  // a stored size of 0 must not break the views
    EXPECT_EQ(pane.FontSize(), 1);
    pane.grab();
}

TEST_F(ExplorerPane, FindsItemsByPath) {
    EXPECT_EQ(pane.ItemForPath(folder / "b.txt").Caption(), "b.txt");
    EXPECT_FALSE(pane.ItemForPath(folder / "missing"));
    EXPECT_EQ(pane.ItemNamespace(pane.ItemForPath(folder / "sub"))->IsFolder(), true);
}

TEST_F(ExplorerPane, DoubleClickOpensFoldersUnlessTheHandlerAborts) {
    bool abort = true;
    pane.OnDblClick = [&](auto*, TMouseButton, QPoint) {
        if (abort) Abort();
    };
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, CenterOfRow(0));
    ProcessEventsFor(50);
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), folder.Path());

    abort = false;
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, CenterOfRow(0));
    ASSERT_TRUE(WaitUntil([&] { return pane.CurrentFolder().ParsingName() == folder / "sub"; }));
    ASSERT_TRUE(WaitUntil([&] { return !pane.Enumerating(); }));

    QTest::keyClick(&pane, Qt::Key_Backspace);
    ASSERT_TRUE(WaitUntil([&] { return pane.CurrentFolder().ParsingName() == folder.Path(); }));
}

TEST_F(ExplorerPane, KeysMoveTheFocusAndReachTheProgramFirst) {
    std::vector<int> keys;
    pane.OnKeyAction = [&](auto*, int& key, TShiftState) {
        keys.push_back(key);
        if (key == 40) key = 0;  // the program keeps Down for itself
    };
    pane.setFocus();
    QTest::keyClick(&pane, Qt::Key_Home);
    EXPECT_EQ(pane.FocusItem().Caption(), "sub");
    QTest::keyClick(&pane, Qt::Key_Down);
    EXPECT_EQ(pane.FocusItem().Caption(), "sub");
    QTest::keyClick(&pane, Qt::Key_End);
    EXPECT_EQ(pane.FocusItem().Caption(), "c10.txt");
    EXPECT_EQ(pane.SelectionCount(), 1);
    QTest::keyClick(&pane, Qt::Key_Space);
    EXPECT_EQ(keys, (std::vector<int>{36, 40, 35, 32}));
}

// From b.txt, the middle row: which items the keys leave selected.
TEST_F(ExplorerPane, ShiftArrowsAndCtrlASelectTheRightItems) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        std::vector<Key> keys;
        std::vector<std::string> selected;
    };
    const Case cases[] = {
        {{{Qt::Key_Down, Qt::ShiftModifier}}, {"b.txt", "c9.txt"}},
        {{{Qt::Key_Up, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier}}, {"sub", "a.txt", "b.txt"}},
        {{{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier}},
         {"a.txt", "b.txt"}},
        {{{Qt::Key_End, Qt::ShiftModifier}}, {"b.txt", "c9.txt", "c10.txt"}},
        {{{Qt::Key_Home, Qt::ShiftModifier}}, {"sub", "a.txt", "b.txt"}},
        {{{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::ShiftModifier}}, {"c9.txt", "c10.txt"}},
        {{{Qt::Key_A, Qt::ControlModifier}}, {"sub", "a.txt", "b.txt", "c9.txt", "c10.txt"}},
    };
    pane.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.back() + " after " + std::to_string(c.keys.size()) + " keys");
        pane.ClearSelection();  // a click on the one selected item would start a rename
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, CenterOfRow(2));
        ASSERT_EQ(pane.SelectedPathList(), (std::vector<std::string>{folder / "b.txt"}));
        for (const Key& key : c.keys) QTest::keyClick(&pane, key.key, key.modifiers);
        std::vector<std::string> expected;
        for (const std::string& name : c.selected) expected.push_back(folder / name);
        EXPECT_EQ(pane.SelectedPathList(), expected);
    }
}

// Opening is asked of the desktop, never done by running anything in a test.
TEST_F(ExplorerPane, EnterOpensFoldersHereAndFilesWithTheirApplication) {
    XdgTree xdg;
    xdg.App("system-data/applications/editor.desktop", "text/plain;");
    xdg.App("system-data/applications/reader.desktop", "application/x-pdf;");  // another name of the type
    WriteTextFile(folder / "main.c", "int main(void) { return 0; }\n");  // C source, a kind of plain text
    WriteTextFile(folder / "doc.pdf", "%PDF-1.4\n");
    const int before = finished;
    pane.RefreshFolder();
    ASSERT_TRUE(WaitUntil([&] { return finished > before && pane.ItemForPath(folder / "main.c") && pane.ItemForPath(folder / "doc.pdf"); }));
    RecordedStarts starts;
    RecordedMessages messages;
    pane.setFocus();
    const auto pressEnterOn = [&](const std::string& name) {
        pane.ClearSelection();
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, CenterOfRow(RowOf(folder / name)));
        ASSERT_EQ(pane.FocusItem(), pane.ItemForPath(folder / name));
        QTest::keyClick(&pane, Qt::Key_Return);
    };
    for (const std::string name : {"a.txt", "main.c", "doc.pdf"}) {
        SCOPED_TRACE(name);
        starts.requests.clear();
        pressEnterOn(name);
        ASSERT_EQ(starts.requests.size(), 1u) << (messages.texts.empty() ? "" : messages.texts.back());
        EXPECT_EQ(starts.requests[0].kind, StartRequest::Kind::Document);
        EXPECT_EQ(starts.requests[0].target, folder / name);
    }
    EXPECT_TRUE(messages.texts.empty());

    starts.requests.clear();
    pressEnterOn("sub");
    ASSERT_TRUE(WaitUntil([&] { return pane.CurrentFolder().ParsingName() == folder / "sub"; }));
    EXPECT_TRUE(starts.requests.empty());
}

TEST_F(ExplorerPane, AFileThatNoApplicationOpensIsToldWithItsType) {
    XdgTree xdg;
    xdg.App("system-data/applications/editor.desktop", "text/plain;");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder / "photo.png"), "PNG"));
    const int before = finished;
    pane.RefreshFolder();
    ASSERT_TRUE(WaitUntil([&] { return finished > before && pane.ItemForPath(folder / "photo.png"); }));
    RecordedStarts starts;
    RecordedMessages messages;

    pane.OpenItem(pane.ItemForPath(folder / "photo.png"));
    EXPECT_TRUE(starts.requests.empty());
    ASSERT_EQ(messages.texts.size(), 1u);
    const std::string& told = messages.texts[0];
    EXPECT_NE(told.find("photo.png"), std::string::npos) << told;
    EXPECT_NE(told.find("image/png"), std::string::npos) << told;
    const std::string description = QMimeDatabase().mimeTypeForName("image/png").comment().toStdString();
    EXPECT_NE(told.find(description), std::string::npos) << told;
}

TEST_F(ExplorerPane, EveryViewStyleCanBeShown) {
    for (int view = 0; view < 8; ++view) {
        pane.SetView(view);
        EXPECT_EQ(pane.View(), view);
        EXPECT_EQ(pane.ItemAtRow(pane.Layout().RowAt(pane.Layout().RowRect(2).center())).Caption(), Rows()[2]);
        pane.grab();  // paints without failing
    }
    pane.SetView(9);
    EXPECT_EQ(pane.View(), 7);
}

TEST_F(ExplorerPane, FolderViewStatesComeBackAcrossPanesAndFiles) {
    pane.SetOptions(pane.Options() | eloPerFolderStorage);
    pane.SetView(elsReport);
    pane.Column(2).SetSortDirection(esdDescending);
    Browse(folder / "sub");
    EXPECT_EQ(pane.View(), elsReport);  // a folder without a state keeps the current settings
    pane.SetView(elsIcon);
    Browse(folder.Path());
    EXPECT_EQ(pane.View(), elsReport);
    EXPECT_EQ(pane.Column(2).SortDirection(), esdDescending);

    pane.StoreFolderViewState();
    pane.ViewStateStorage().SaveViewStates(folder / "states1.dat", 4);
    TVirtualExplorerEasyListview other;
    other.SetOptions(other.Options() | eloPerFolderStorage);
    other.ViewStateStorage().LoadViewStates(folder / "states1.dat", 4);
    int done = 0;
    other.OnEnumFinished = [&](FolderBrowser*) { ++done; };
    other.BrowseToPath(folder / "sub");
    ASSERT_TRUE(WaitUntil([&] { return done == 1; }));
    EXPECT_EQ(other.View(), elsIcon);
    other.BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return done == 2; }));
    EXPECT_EQ(other.View(), elsReport);
    EXPECT_EQ(other.Column(2).SortDirection(), esdDescending);
}

TEST_F(ExplorerPane, RenamesInPlaceWithoutReplacingAnything) {
    std::vector<std::string> errors;
    SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        errors.push_back(request.text);
        return mrOk;
    });
    const auto rename = [&](const std::string& from, const QString& to) {
        pane.EditItem(pane.ItemForPath(folder / from));
        ASSERT_TRUE(pane.Editing());
        pane.Editor()->setText(to);
        QTest::keyClick(pane.Editor(), Qt::Key_Return);
        EXPECT_FALSE(pane.Editing());
    };
    rename("a.txt", "renamed.txt");
    EXPECT_TRUE(Exists(folder / "renamed.txt"));
    EXPECT_FALSE(Exists(folder / "a.txt"));
    ASSERT_TRUE(WaitUntil([&] { return pane.ItemForPath(folder / "renamed.txt") && !pane.ItemForPath(folder / "a.txt"); }));

    // Enter ends the rename and stays there: it does not open the renamed folder.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, CenterOfRow(0));  // the focused item
    ASSERT_EQ(pane.FocusItem(), pane.ItemForPath(folder / "sub"));
    rename("sub", "folder");
    ASSERT_TRUE(WaitUntil([&] { return bool(pane.ItemForPath(folder / "folder")); }));
    ProcessEventsFor(50);
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), folder.Path());

    rename("b.txt", "c9.txt");  // taken: refused, nothing replaced
    EXPECT_EQ(ReadTextFile(folder / "c9.txt"), "c9.txt");
    EXPECT_EQ(ReadTextFile(folder / "b.txt"), "b.txt");
    rename("b.txt", "x/y");
    rename("b.txt", "");
    EXPECT_TRUE(Exists(folder / "b.txt"));
    EXPECT_EQ(errors.size(), 3u);

    pane.EditItem(pane.ItemForPath(folder / "b.txt"));
    pane.Editor()->setText("never.txt");
    QTest::keyClick(pane.Editor(), Qt::Key_Escape);
    EXPECT_FALSE(pane.Editing());
    EXPECT_TRUE(Exists(folder / "b.txt"));
    SetMessageBoxResponder(nullptr);
}

// A pane that goes away while an item is being renamed (its window closed) renames nothing, and
// the editor's end does not come back to it.
TEST_F(ExplorerPane, APaneGoneWhileRenamingRenamesNothing) {
    auto gone = std::make_unique<TVirtualExplorerEasyListview>();
    gone->show();
    int listed = 0;
    gone->OnEnumFinished = [&](FolderBrowser*) { ++listed; };
    gone->BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return listed == 1; }));
    gone->EditItem(gone->ItemForPath(folder / "a.txt"));
    ASSERT_TRUE(gone->Editing());
    gone->Editor()->setText("renamed.txt");
    gone.reset();
    ProcessEventsFor(50);
    EXPECT_TRUE(Exists(folder / "a.txt"));
    EXPECT_FALSE(Exists(folder / "renamed.txt"));
}

TEST_F(ExplorerPane, IncrementalSearchAsksTheProgramsComparator) {
    pane.setFocus();
    QTest::keyClicks(&pane, "c1");
    EXPECT_EQ(pane.FirstSelectedNameInFolder(), "c10.txt");  // the pane's own comparison

    // The comparator has the last word over the items whose caption begins with the text.
    std::vector<std::string> asked;
    pane.OnIncrementalSearch = [&](TEasyItem item, const std::string& text) {
        asked.push_back(item.Caption() + " " + text);
        return item.Caption() == "c9.txt" ? 1 : 0;
    };
    pane.IncrementalSearchResetTime = 0;
    QTest::keyClick(&pane, Qt::Key_Escape);  // another key starts a new text
    QTest::keyClick(&pane, 'C');
    EXPECT_EQ(pane.FirstSelectedNameInFolder(), "c10.txt");
    EXPECT_EQ(asked, (std::vector<std::string>{"c9.txt C", "c10.txt C"}));
    QTest::keyClick(&pane, 'z');  // no caption begins with "Cz": nothing to ask, the selection stays
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(pane.FirstSelectedNameInFolder(), "c10.txt");
}

TEST_F(ExplorerPane, BrowsingToAFileSelectsItInItsFolder) {
    pane.BrowseToPath(folder / "sub");
    ASSERT_TRUE(WaitUntil([&] { return finished == 2; }));
    pane.BrowseToPath(folder / "c9.txt", true);
    ASSERT_TRUE(WaitUntil([&] { return finished == 3; }));
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), folder.Path());
    EXPECT_EQ(pane.FirstSelectedNameInFolder(), "c9.txt");
    EXPECT_EQ(pane.FocusItem().Caption(), "c9.txt");
}

// A scroll bar that a smaller pane calls for appears after the item was brought into view, and
// moves the rows when it narrows the viewport.
TEST_F(ExplorerPane, AnItemBroughtIntoViewStaysThereWhenTheScrollBarAppears) {
    for (int i = 0; i < 100; ++i) WriteTextFile(folder / NumberedName("f", 1000 + i), "");
    pane.resize(2000, 2000);
    Browse(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return !pane.horizontalScrollBar()->isVisible(); }));
    const TEasyItem last = pane.ItemForPath(folder / "f1099");
    // Twelve rows to a column until the bar takes its height, eleven afterwards.
    const int frame = pane.height() - pane.viewport()->height();
    pane.resize(300, 12 * pane.Layout().Cell().height() + 1 + frame);
    last.ScrollIntoView();
    ASSERT_TRUE(WaitUntil([&] { return pane.horizontalScrollBar()->isVisible(); }));
    const QRect visible(pane.ScrollOffset(), pane.viewport()->size());
    EXPECT_TRUE(visible.contains(pane.Layout().RowRect(RowOf(folder / "f1099"))));
}

TEST_F(ExplorerPane, HiddenColumnsAreLeftOutOfTheVisibleWalk) {
    TFolderViewState state;
    state.view = elsReport;
    state.columns = {{0, 200, true}, {3, 100, true}, {1, 80, false}, {2, 120, true}, {4, 90, true}};
    pane.SetOptions(pane.Options() | eloPerFolderStorage);
    pane.ViewStateStorage().Store(folder / "sub", state);
    Browse(folder / "sub");
    std::vector<int> visible;
    for (TEasyColumn column = pane.FirstVisibleColumn(); column; column = pane.NextVisibleColumn(column)) {
        visible.push_back(column.Index());
    }
    EXPECT_EQ(visible, (std::vector<int>{0, 3, 2, 4}));
    EXPECT_EQ(pane.Column(3).Caption(), "Type");
    EXPECT_GT(pane.HeaderHeight(), 0);
}

TEST_F(ExplorerPane, AFolderThatCannotBeReadShowsItsMessage) {
    const TNamespace gone = *TNamespace::FromId({ItemKind::File, folder / "sub"});
    std::filesystem::remove(folder / "sub");
    const int before = finished;
    pane.BrowseTo(gone);
    ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
    EXPECT_EQ(pane.RowCount(), 0);
    EXPECT_FALSE(pane.ListingError().empty());
    pane.grab();
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// An empty folder that goes away loses no row: the message must still be painted.
TEST_F(ExplorerPane, AnEmptyFolderRemovedWhileShownPaintsItsMessage) {
    MakeFolders(folder / "empty");
    Browse(folder / "empty");
    GlobalChangeNotifier().RegisterControlWatch(&pane);
    GlobalChangeNotifier().SetControlWatchFolder(&pane, folder / "empty");
    ProcessEventsFor(50);
    PaintCounter counter(pane.viewport());
    std::filesystem::remove(folder / "empty");
    EXPECT_TRUE(WaitUntil([&] { return !pane.ListingError().empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return counter.paints > 0; }));
    GlobalChangeNotifier().UnregisterControlWatch(&pane);
}

// A folder whose names can be read but whose entries cannot be reached (no search permission)
// tells so in the pane, as an unreadable one does, rather than looking like an empty folder.
TEST_F(ExplorerPane, UnprivilegedAFolderThatCannotBeSearchedShowsItsMessage) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    MakeFolders(folder / "empty");
    Browse(folder / "empty");
    const QImage empty = pane.viewport()->grab().toImage();
    namespace fs = std::filesystem;
    WriteTextFile(folder / "sub/inside.txt", "x");
    fs::permissions(folder / "sub", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Browse(folder / "sub");
    EXPECT_EQ(pane.RowCount(), 0);
    EXPECT_EQ(pane.ListingError(), "Cannot reach the items of the folder \"sub\": Permission denied");
    EXPECT_FALSE(pane.viewport()->grab().toImage() == empty) << "the pane looks as an empty folder does";
    fs::permissions(folder / "sub", fs::perms::owner_all);
}

// A picture shows as a thumbnail (made on a worker) in the Thumbnails style; other files keep
// their icon. A picture of one bit per pixel is read whole and scaled afterwards: the image
// library's scaled read gives black and white noise for it.
TEST(ExplorerPaneThumbnails, PicturesShowTheirThumbnails) {
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    QImage oneBit(200, 150, QImage::Format_Mono);
    oneBit.setColorTable({qRgb(200, 30, 30), qRgb(255, 255, 255)});
    oneBit.fill(0);
    const struct {
        const char* name;
        const QImage* picture;
        const char* format;
    } cases[] = {{"red.jpg", &photo, "JPEG"}, {"red.png", &oneBit, "PNG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_TRUE(c.picture->save(QString::fromStdString(folder / c.name), c.format));
        WriteTextFile(folder / "notes.txt", "");
        TVirtualExplorerEasyListview pane;
        pane.resize(500, 300);
        pane.show();
        int finished = 0;
        pane.OnEnumFinished = [&](FolderBrowser*) { ++finished; };
        pane.BrowseToPath(folder.Path());
        ASSERT_TRUE(WaitUntil([&] { return finished == 1; }));
        pane.SetView(elsThumbnail);
        const int row = pane.ItemForPath(folder / c.name).Index() == pane.ItemAtRow(0).Index() ? 0 : 1;
        const QRect cell = pane.Layout().RowRect(row);
        // Across the middle of the picture, where a few sampled points of noise would show.
        const auto allRed = [&] {
            const QImage shown = pane.viewport()->grab().toImage();
            for (const int dx : {-30, -10, 0, 10, 30}) {
                for (const int dy : {-20, 0, 20}) {
                    const QColor color = shown.pixelColor(cell.topLeft() + QPoint(cell.width() / 2 + dx, 4 + 48 + dy));
                    if (color.red() < 150 || color.green() > 80 || color.blue() > 80) return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(WaitUntil(allRed));
    }
}

// Asking again which items to list (what a filter does when applied or cleared) keeps the
// focused item in view wherever the list was scrolled, or shows the top once it is no longer
// listed.
TEST(ExplorerPaneListing, ReadmissionKeepsTheFocusedItemInView) {
    TempFolder folder;
    for (int i = 0; i < 5000; ++i) WriteTextFile(folder / NumberedName("f", i), "");
    TVirtualExplorerEasyListview pane;
    pane.resize(600, 400);
    pane.show();
    int finished = 0;
    pane.OnEnumFinished = [&](FolderBrowser*) { ++finished; };
    char lastDigit = 0;  // 0: every item
    pane.OnEnumFolder = [&](FolderBrowser*, const TNamespace& item, bool& allow) {
        allow = lastDigit == 0 || item.NameInFolder().back() == lastDigit;
    };
    pane.BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return finished == 1; }));

    const std::string focused = folder / "f2500";
    const auto rowShown = [&] {
        const TEasyItem item = pane.ItemForPath(focused);
        for (int row = 0; row < pane.RowCount(); ++row) {
            if (pane.ItemAtRow(row) == item) {
                // A Details row wider than the pane is in view wherever the pane is scrolled sideways.
                const QRect rect = pane.Layout().RowRect(row);
                const QRect visible(pane.ScrollOffset(), pane.viewport()->size());
                const bool across = rect.width() > visible.width() || (visible.left() <= rect.left() && rect.right() <= visible.right());
                return across && visible.top() <= rect.top() && rect.bottom() <= visible.bottom();
            }
        }
        return false;
    };
    const auto atTop = [&] { return pane.ScrollOffset() == QPoint(0, 0); };
    const auto readmit = [&](char digit) {
        lastDigit = digit;
        const int before = finished;
        pane.ReadmitItems();
        ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
    };
    const auto scrollToEnd = [&] {
        for (QScrollBar* bar : {pane.horizontalScrollBar(), pane.verticalScrollBar()}) bar->setValue(bar->maximum());
    };
    for (const TEasyListStyle view : {elsList, elsReport}) {
        SCOPED_TRACE(view);
        pane.SetView(view);
        readmit(0);
        TEasyItem item = pane.ItemForPath(focused);
        ASSERT_TRUE(item);
        item.SetFocused(true);
        item.ScrollIntoView();
        ASSERT_TRUE(WaitUntil(rowShown));
        if (view == elsReport) {  // a row wider than the pane: the columns scrolled to stay
            ASSERT_GT(pane.horizontalScrollBar()->maximum(), 0);
            pane.horizontalScrollBar()->setValue(0);
            pane.verticalScrollBar()->setValue(0);
            item.ScrollIntoView();
            EXPECT_EQ(pane.horizontalScrollBar()->value(), 0);
            EXPECT_TRUE(WaitUntil(rowShown));
        }

        readmit('0');  // the focused item stays listed
        EXPECT_TRUE(WaitUntil(rowShown)) << "filtered";
        readmit(0);
        EXPECT_TRUE(WaitUntil(rowShown)) << "cleared";
        scrollToEnd();  // scrolled away from it by hand
        readmit('0');
        EXPECT_TRUE(WaitUntil(rowShown)) << "filtered after scrolling away";

        scrollToEnd();
        readmit('7');  // the focused item is no longer listed
        ASSERT_FALSE(pane.ItemForPath(focused));
        EXPECT_TRUE(WaitUntil(atTop)) << "focused item gone";
        scrollToEnd();
        readmit(0);
        EXPECT_TRUE(WaitUntil(atTop)) << "cleared without a focused item";
    }
}

// Rows join the order in batches while a folder comes in; whatever the model does meanwhile, the
// rows must end up naming every listed item once.
TEST(ExplorerPaneListing, RowsStayConsistentThroughLargeListingsAndRefreshes) {
    TempFolder folder;
    for (int i = 0; i < 5000; ++i) WriteTextFile(folder / NumberedName("f", i), "");
    TVirtualExplorerEasyListview pane;
    int finished = 0;
    int rowsAtFinish = -1;
    pane.OnEnumFinished = [&](FolderBrowser*) {
        ++finished;
        rowsAtFinish = pane.RowCount();
    };
    bool keepAll = true;
    pane.OnEnumFolder = [&](FolderBrowser*, const TNamespace& item, bool& allow) {
        allow = keepAll || item.NameInFolder().ends_with('7');
    };
    const auto consistent = [&] {
        std::vector<char> seen(static_cast<std::size_t>(pane.ItemCount()), 0);
        for (int row = 0; row < pane.RowCount(); ++row) {
            const int index = pane.ItemAtRow(row).Index();
            if (index < 0 || seen[static_cast<std::size_t>(index)]) return false;
            seen[static_cast<std::size_t>(index)] = 1;
        }
        return pane.RowCount() == pane.ItemCount();
    };
    pane.BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return finished == 1; }));
    EXPECT_EQ(rowsAtFinish, 5000);
    EXPECT_TRUE(consistent());

    keepAll = false;
    pane.RefreshFolder();
    ASSERT_TRUE(WaitUntil([&] { return finished == 2; }));
    EXPECT_EQ(rowsAtFinish, 500);
    EXPECT_TRUE(consistent());
    keepAll = true;
    pane.RefreshFolder();
    ASSERT_TRUE(WaitUntil([&] { return finished == 3; }));
    EXPECT_EQ(rowsAtFinish, 5000);
    EXPECT_TRUE(consistent());
}

// Typing a whole name in a large folder selects that item, with a comparator like the program's
// (the item selected so far never matches) and with the search starting at the top or at the
// focus. A search that looked at every row outlasted the pause that starts a new text, so the
// text began anew at each key and a wrong item ended up selected. The name is typed as a keyboard
// sends it: "_" comes after a press of Shift, which must not start the text anew either.
TEST(ExplorerPaneSearch, TypingAWholeNameInALargeFolderSelectsIt) {
    TempFolder folder;
    for (int i = 0; i < 20000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file_%05d.txt", i);
        WriteTextFile(folder / name, "");
    }
    TVirtualExplorerEasyListview pane;
    pane.resize(600, 400);
    pane.show();
    int finished = 0;
    pane.OnEnumFinished = [&](FolderBrowser*) { ++finished; };
    pane.OnIncrementalSearch = [&](TEasyItem item, const std::string& text) {
        const std::string caption = item.Caption();
        for (const std::string& selected : {pane.FirstSelectedParsingName(), pane.FirstSelectedNameInFolder()}) {
            if (!selected.empty() && caption.find(selected) != std::string::npos) return -1;
        }
        return QString::fromStdString(text).compare(QString::fromStdString(caption).left(static_cast<int>(text.size())),
                                                    Qt::CaseInsensitive);
    };
    pane.BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return finished == 1; }, 60'000));
    ASSERT_EQ(pane.RowCount(), 20000);
    pane.setFocus();

    const struct {
        bool fromFocus;
        int resetTime;
    } cases[] = {{false, 500}, {true, 0}};
    for (const auto& c : cases) {
        pane.IncrementalSearchFromFocus = c.fromFocus;
        pane.IncrementalSearchResetTime = c.resetTime;
        pane.ClearSelection();
        QTest::keyClick(&pane, Qt::Key_Escape);  // a new text
        for (const char typed : std::string("file_19999")) {
            if (typed == '_') {
                QTest::keyPress(&pane, Qt::Key_Shift, Qt::ShiftModifier);
                QTest::keyClick(&pane, typed, Qt::ShiftModifier);
                QTest::keyRelease(&pane, Qt::Key_Shift);
            } else {
                QTest::keyClick(&pane, typed);
            }
        }
        EXPECT_EQ(pane.FirstSelectedNameInFolder(), "file_19999.txt") << "from the focus " << c.fromFocus;
        EXPECT_EQ(pane.FocusItem().Caption(), "file_19999.txt") << "from the focus " << c.fromFocus;
    }
}

// A name that holds control characters or direction marks is drawn with them written out, in
// every view style, so that it can neither turn its extension around nor take two rows; what acts
// on the item keeps the real name.
TEST(ExplorerPaneHostileNames, AreDrawnWrittenOutAndActedOnByTheirRealNames) {
    TempFolder folder;
    for (const HostileName& name : kHostileNames) WriteTextFile(folder / name.real, "x");
    const std::string lookalike = "mark\\u200Fy";  // a real backslash, shown as it is
    WriteTextFile(folder / lookalike, "x");
    const std::string note = "note\xE2\x80\xAEtxt.exe.txt";  // plain text, which an application opens
    WriteTextFile(folder / note, "x");
    TVirtualExplorerEasyListview pane;
    pane.resize(1000, 700);
    pane.show();
    int finished = 0;
    pane.OnEnumFinished = [&](FolderBrowser*) { ++finished; };
    pane.BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return finished == 1; }));
    ASSERT_EQ(pane.RowCount(), static_cast<int>(std::size(kHostileNames)) + 2);

    for (int view = 0; view < 8; ++view) {
        pane.SetView(view);
        const QStringList painted = PaintedTexts(*pane.viewport());
        for (const QString& text : painted) EXPECT_EQ(ShownText(text), text) << "view " << view;
        // A caption wrapped over two lines of an icon comes as two texts, one after the other.
        const QString joined = painted.join(QString());
        for (const HostileName& name : kHostileNames) {
            if (view == elsThumbnail || view == elsFilmStrip) continue;  // cells too narrow for the whole name
            EXPECT_TRUE(joined.contains(QString::fromUtf8(name.shown))) << "view " << view << ": " << name.shown;
        }
    }
    pane.SetView(elsReport);
    pane.SetGroupingColumn(0);
    pane.SetGrouped(true);
    for (const QString& text : PaintedTexts(*pane.viewport())) EXPECT_EQ(ShownText(text), text) << "grouped";
    pane.SetGrouped(false);

    // Typing finds items by their real names: only the lookalike holds a backslash, and typing on
    // after it matches nothing, so the lookalike stays selected.
    pane.IncrementalSearchResetTime = 0;  // a slow machine must not start the text anew
    pane.setFocus();
    QTest::keyClicks(&pane, QString::fromUtf8(kHostileNames[5].shown));
    EXPECT_EQ(pane.FirstSelectedNameInFolder(), lookalike);

    const HostileName& rtl = kHostileNames[0];
    TEasyItem item = pane.ItemForPath(folder / rtl.real);
    ASSERT_TRUE(item);
    EXPECT_EQ(item.Caption(), rtl.real);  // what the program compares and matches
    pane.ClearSelection();
    item.SetSelected(true);
    EXPECT_EQ(pane.SelectedPathList(), std::vector<std::string>{folder / rtl.real});

    XdgTree xdg;
    xdg.App("system-data/applications/editor.desktop", "text/plain;");
    {
        RecordedStarts starts;
        pane.OpenItem(pane.ItemForPath(folder / note));
        ASSERT_EQ(starts.requests.size(), 1u);
        EXPECT_EQ(starts.requests[0].target, folder / note);
    }

    // The editor shows the name written out; what is written out goes back into the real name.
    pane.EditItem(item);
    ASSERT_TRUE(pane.Editing());
    EXPECT_EQ(pane.Editor()->text(), QString::fromUtf8(rtl.shown));
    QTest::keyClick(pane.Editor(), Qt::Key_Return);  // unchanged: nothing is renamed
    EXPECT_TRUE(Exists(folder / rtl.real));
    pane.EditItem(pane.ItemForPath(folder / rtl.real));
    ASSERT_TRUE(pane.Editing());
    pane.Editor()->setText(QString::fromUtf8(rtl.shown) + QStringLiteral("2"));
    QTest::keyClick(pane.Editor(), Qt::Key_Return);
    EXPECT_TRUE(Exists(folder / (std::string(rtl.real) + "2")));
    EXPECT_FALSE(Exists(folder / rtl.real));
}

}  // namespace
