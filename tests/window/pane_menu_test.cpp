#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <map>

#include "app/app_manager.h"
#include "app/group_by_menu.h"
#include "config/hotkeys_file.h"
#include "config/settings_store.h"
#include "platform/shell/file_clipboard.h"
#include "platform/shell/shell_item.h"
#include "platform/shell/trash.h"
#include "support/main_window.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

class PaneMenus : public MainWindowSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        form->FocusBrowser(1, false, false);
        pane = form->Browser1;
        ListAndWait(pane, [&] { pane->BrowseToPath(tree.Path()); });
    }

    void TearDown() override {
        pane->SetView(elsList);
        form->GroupingArrangeByNone();
        for (int i = 0; i < Header()->count(); ++i) {  // every column shown again in its own place
            Header()->moveSection(Header()->visualIndex(i), i);
            Header()->setSectionHidden(i, false);
        }
    }

    // Runs a step and waits until the pane has listed a folder, keeping the window's own handler
    // of the event in place.
    static void ListAndWait(TVirtualExplorerEasyListview* listing, const std::function<void()>& step) {
        int finished = 0;
        auto own = listing->OnEnumFinished;
        listing->OnEnumFinished = [&](FolderBrowser* sender) {
            own(sender);
            ++finished;
        };
        step();
        const bool listed = WaitUntil([&] { return finished > 0; });
        listing->OnEnumFinished = own;
        ASSERT_TRUE(listed);
    }

    QHeaderView* Header() const { return pane->findChild<QHeaderView*>(); }

    // Opens the pane's context menu over empty space, as a right click does.
    void OpenPaneMenu() {
        const QPoint point(pane->viewport()->width() - 3, pane->viewport()->height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, pane->viewport()->mapToGlobal(point));
        QApplication::sendEvent(pane->viewport(), &event);
    }

    // The texts of a shown menu and of its submenus ("Sort/None"), with "[x]" for a tick and "-"
    // for a separator; read while the menu is open and closed afterwards.
    static std::vector<std::string> ReadOpenMenu() {
        std::vector<std::string> texts;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return texts;
        const std::function<void(QMenu*, const std::string&)> read = [&](QMenu* shown, const std::string& prefix) {
            for (QAction* action : shown->actions()) {
                if (action->isSeparator()) {
                    texts.push_back(prefix + "-");
                    continue;
                }
                const std::string text = prefix + action->text().toStdString() + (action->isChecked() ? " [x]" : "");
                texts.push_back(text);
                if (action->menu() != nullptr) read(action->menu(), action->text().toStdString() + "/");
            }
        };
        read(menu, "");
        menu->close();
        return texts;
    }

    static bool Holds(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    void ClickHeader(int column) {
        QTest::mouseClick(Header()->viewport(), Qt::LeftButton, {},
                          QPoint(Header()->sectionViewportPosition(column) + 5, Header()->height() / 2));
    }

    TempFolder tree;
    TVirtualExplorerEasyListview* pane = nullptr;
};

TEST_F(PaneMenus, ThePaneMenuShowsItsItemsInOrderWithTheirKeys) {
    pane->SetView(elsReport);
    std::vector<std::string> shown;
    QTimer::singleShot(0, [&] { shown = ReadOpenMenu(); });
    OpenPaneMenu();

    std::vector<std::string> top;
    for (const std::string& text : shown) {
        if (text.find('/') == std::string::npos) top.push_back(text);
    }
    EXPECT_EQ(top, (std::vector<std::string>{"View", "Sort", "Grouping", "-", "Close Tab\tAlt+C", "Actions", "-",
                                             "Paste\tCtrl+V", "Refresh\tF5", "-", "Folder Properties\tF8"}));
    for (const char* expected :
         {"View/Details [x]", "View/Thumbnail", "View/Grid", "Sort/Ascending [x]", "Sort/None", "Grouping/Name",
          "Grouping/Attributes", "Grouping/None [x]", "Grouping/Expand All", "Actions/New Tab\tAlt+N",
          "Actions/Duplicate Tab\tAlt+D", "Actions/New Folder\tAlt+F", "Actions/Empty Recycle Bin\tCtrl+Alt+E",
          "Actions/Open DOS Prompt\tF10"}) {
        EXPECT_TRUE(Holds(shown, expected)) << expected;
    }
    // Never shown: the grouping holder, Rename Tab, and the group-by items without a column.
    for (const char* hidden : {"Grouping/Toggle Groups", "Actions/Rename Tab\tAlt+R", "Grouping/"}) {
        EXPECT_FALSE(Holds(shown, hidden)) << hidden;
    }
    const auto inView = [](const std::string& text) { return text.rfind("View/", 0) == 0; };
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), inView), 8);
}

TEST_F(PaneMenus, EveryViewComesFromBothMenusAndEachMenuTicksTheViewShown) {
    TMenuItem* const paneItems[] = {form->IconsViewOption, form->SmallIconsViewOption, form->ListViewOpton,
                                    form->ReportViewOption, form->ThumbnailsViewOption, form->TileViewOption,
                                    form->FilmstripViewOption, form->GridViewOption};
    TMenuItem* const buttonItems[] = {form->IconsViewDDOption, form->SmallIconsViewDDOption, form->ListViewDDOption,
                                      form->ReportViewDDOption, form->ThumbnailsViewDDOption, form->TileViewDDOption,
                                      form->FilmStripViewDDOption, form->GridViewDDOption};
    bool handled = false;
    for (int view = 0; view < 8; ++view) {
        SCOPED_TRACE(view);
        pane->SetView(view == 0 ? 7 : 0);
        paneItems[view]->Click();
        EXPECT_EQ(pane->View(), view);
        form->BrowserContextPopup(pane, {}, handled);
        for (int other = 0; other < 8; ++other) EXPECT_EQ(paneItems[other]->Checked, other == view) << other;

        pane->SetView(view == 0 ? 7 : 0);
        buttonItems[view]->Click();
        EXPECT_EQ(pane->View(), view);
        form->ViewBitBtnContextPopup();
        for (int other = 0; other < 8; ++other) EXPECT_EQ(buttonItems[other]->Checked, other == view) << other;
    }
    EXPECT_EQ(paneItems[4]->Caption, "Thumbnail");
    EXPECT_EQ(buttonItems[4]->Caption, "Thumbnails");

    form->Actions.Find("ChangeView")->Execute();  // its Tag 0 gives Icons
    EXPECT_EQ(pane->View(), elsIcon);

    // A right click on the view button opens its menu with the pane's view ticked; a left click
    // still cycles.
    pane->SetView(elsGrid);
    std::vector<std::string> shown;
    QTimer::singleShot(0, [&] { shown = ReadOpenMenu(); });
    emit form->ViewBitBtn->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(shown, (std::vector<std::string>{"Icons", "Small Icons", "List", "Details", "Thumbnails", "Tile",
                                               "Film Strip", "Grid [x]"}));
    EXPECT_EQ(pane->View(), elsGrid);
    form->ViewBitBtn->click();
    EXPECT_EQ(pane->View(), elsIcon);
}

TEST_F(PaneMenus, SortItemsSetTheFocusedColumnOrElseTheFirst) {
    pane->SetView(elsReport);
    struct Step {
        int focusColumn;  // -1: none focused
        TMenuItem* item;
        int expectedColumn;
        TEasySortDirection expected;
    };
    const Step steps[] = {
        {-1, form->SortDescendingMenuItem, 0, esdDescending},
        {-1, form->SortAscendingMenuItem, 0, esdAscending},
        {2, form->SortDescendingMenuItem, 2, esdDescending},  // a header click focused "Modified"
        {2, form->SortNoneMenuItem, 2, esdNone},
        {3, form->SortAscendingMenuItem, 3, esdAscending},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item->Caption + " on " + std::to_string(step.expectedColumn));
        if (step.focusColumn >= 0) ClickHeader(step.focusColumn);
        ASSERT_EQ(pane->FocusedColumnOrFirst().Index(), step.expectedColumn);
        step.item->Click();
        EXPECT_EQ(pane->Column(step.expectedColumn).SortDirection(), step.expected);
        // The menu ticks the direction of the column the sort items act on.
        form->BrowserPopupPopup();
        for (TMenuItem* item : {form->SortAscendingMenuItem, form->SortDescendingMenuItem, form->SortNoneMenuItem}) {
            EXPECT_EQ(item->Checked, item == step.item) << item->Caption;
        }
    }
}

TEST_F(PaneMenus, GroupByItemsFollowTheVisibleColumnsInDisplayOrder) {
    pane->SetView(elsReport);
    bool handled = false;
    const auto shownItems = [] {
        std::vector<std::pair<std::string, int>> items;
        for (const TMenuItem* item : GroupByItems) {
            if (item->Visible) items.emplace_back(item->Caption, item->Tag);
        }
        return items;
    };
    // Three visible columns, "Type" moved to the front.
    Header()->setSectionHidden(1, true);
    Header()->setSectionHidden(4, true);
    Header()->moveSection(Header()->visualIndex(3), 0);
    form->BrowserContextPopup(pane, {}, handled);
    EXPECT_EQ(shownItems(), (std::vector<std::pair<std::string, int>>{{"Type", 3}, {"Name", 0}, {"Modified", 2}}));
    EXPECT_TRUE(form->GroupByNone->Checked);

    // Grouped by a listed column: its item alone is ticked.
    form->GroupingArrangeBy(GroupByItems[2]);
    ASSERT_EQ(pane->GroupingColumn(), 2);
    form->GroupByNone->SetChecked(true);  // as if the ticks were stale
    form->BrowserContextPopup(pane, {}, handled);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GroupByItems[i]->Checked, i == 2) << i;
    EXPECT_FALSE(form->GroupByNone->Checked);

    // Grouped by a column that was then hidden: no item is ticked, neither the one that took the
    // hidden column's place nor "None", since the pane is still grouped.
    const auto noneTicked = [] {
        for (const TMenuItem* item : GroupByItems) {
            if (item->Checked) return false;
        }
        return !form->GroupByNone->Checked;
    };
    Header()->setSectionHidden(2, true);
    form->BrowserContextPopup(pane, {}, handled);
    EXPECT_EQ(shownItems(), (std::vector<std::pair<std::string, int>>{{"Type", 3}, {"Name", 0}}));
    EXPECT_TRUE(noneTicked());
    Header()->setSectionHidden(2, false);
    form->GroupingArrangeBy(GroupByItems[1]);  // Name, in the middle
    ASSERT_EQ(pane->GroupingColumn(), 0);
    Header()->setSectionHidden(0, true);
    form->BrowserContextPopup(pane, {}, handled);
    EXPECT_EQ(shownItems(), (std::vector<std::pair<std::string, int>>{{"Type", 3}, {"Modified", 2}}));
    EXPECT_TRUE(pane->Grouped());
    EXPECT_TRUE(noneTicked());  // not "Modified", which now stands where "Name" stood
}

TEST_F(PaneMenus, AMenuOfTenGroupByItemsTakesTheFirstTenOfTwelveColumns) {
    std::vector<TGroupByColumn> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back({NumberedName("c", i), 11 - i});
    struct Case {
        const char* what;
        bool grouped;
        int groupingColumn;
        int checkedBefore;  // item index, 10 for None
        int checkedAfter;  // -1 for none
    };
    const Case cases[] = {
        {"not grouped", false, 5, 3, 10},
        {"grouped by the third listed", true, 9, 10, 2},
        {"grouped by a column past the tenth", true, 0, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (c.checkedBefore == 10 ? form->GroupByNone : GroupByItems[c.checkedBefore])->SetChecked(true);
        FillGroupByItems(GroupByItems, *form->GroupByNone, twelve, c.grouped, c.groupingColumn);
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(GroupByItems[i]->Visible);
            EXPECT_EQ(GroupByItems[i]->Caption, NumberedName("c", i));
            EXPECT_EQ(GroupByItems[i]->Tag, 11 - i);
            EXPECT_EQ(GroupByItems[i]->Checked, i == c.checkedAfter) << i;
        }
        EXPECT_EQ(form->GroupByNone->Checked, c.checkedAfter == 10);
    }
}

TEST_F(PaneMenus, GroupingCommandsGroupChangeTheColumnStopAndRefuse) {
    for (const char* name : {"b1", "a1", "b2"}) WriteTextFile(tree / name, name);
    ListAndWait(pane, [&] { form->RefreshBrowserExecute(); });
    bool handled = false;
    const auto state = [&] {
        return std::tuple{pane->Grouped(), pane->GroupingColumn(), form->ToggleGroups->Checked,
                          form->ExpandAll->Enabled && form->CollapseAll->Enabled, form->GroupByNone->Checked};
    };
    form->BrowserContextPopup(pane, {}, handled);
    EXPECT_EQ(state(), std::tuple(false, -1, false, false, true));

    form->GroupingArrangeBy(GroupByItems[0]);
    EXPECT_EQ(state(), std::tuple(true, 0, true, true, false));
    EXPECT_TRUE(GroupByItems[0]->Checked);
    EXPECT_EQ(pane->GroupCount(), 2);  // "A", "B"

    form->CollapseAll->Click();
    for (const TGroup& group : pane->Groups()) EXPECT_TRUE(group.collapsed) << group.caption;
    form->ExpandAll->Click();
    for (const TGroup& group : pane->Groups()) EXPECT_FALSE(group.collapsed) << group.caption;

    form->GroupingArrangeBy(GroupByItems[0]);  // the same column changes nothing
    EXPECT_EQ(state(), std::tuple(true, 0, true, true, false));
    form->GroupingArrangeBy(GroupByItems[3]);  // another column only changes the column
    EXPECT_EQ(state(), std::tuple(true, 3, true, true, false));
    EXPECT_TRUE(GroupByItems[3]->Checked);
    EXPECT_FALSE(GroupByItems[0]->Checked);

    // "None" stops grouping and keeps the column; the next menu tells the pane's state.
    form->GroupingArrangeBy(form->GroupByNone);
    EXPECT_FALSE(pane->Grouped());
    EXPECT_TRUE(form->GroupByNone->Checked);
    form->BrowserContextPopup(pane, {}, handled);
    EXPECT_FALSE(form->ToggleGroups->Checked);
    EXPECT_FALSE(form->ExpandAll->Enabled);
    form->EnableGroupingExecute();
    EXPECT_EQ(pane->GroupingColumn(), 3);

    // A column the pane does not have is refused: ungrouped, no column, "None" ticked.
    form->EnableGroupingExecute();
    TMenuItem* beyond = GroupByItems[9];
    const int oldTag = beyond->Tag;
    beyond->Tag = 42;
    form->GroupingArrangeBy(beyond);
    beyond->Tag = oldTag;
    EXPECT_EQ(state(), std::tuple(false, -1, false, false, true));
    EXPECT_FALSE(beyond->Checked);
}

// The keys of the pane menu work while a pane has the focus, and those the items carry of their
// own keep working there after the actions were given other keys through the hotkeys file.
TEST_F(PaneMenus, PaneKeysReachTheirCommandsAndOwnKeysOutliveNewShortcuts) {
    TempFolder hotkeys;
    std::map<std::string, TShortCut> defaults;
    for (int i = 0; i < form->Actions.Count(); ++i) {
        defaults[form->Actions.Item(i).Name] = form->Actions.Item(i).ShortCut;
    }
    WriteTextFile(hotkeys / "hotkeys.xml",
                  "<hotkeys><hotkey name=\"New Tab\" hotkey=\"Ctrl+Shift+1\" />"
                  "<hotkey name=\"Refresh\" hotkey=\"Ctrl+Shift+2\" />"
                  "<hotkey name=\"Folder Properties\" hotkey=\"Ctrl+Shift+3\" />"
                  "<hotkey name=\"Open DOS Prompt\" hotkey=\"Ctrl+Shift+4\" />"
                  "<hotkey name=\"New Folder\" hotkey=\"Ctrl+Shift+5\" /></hotkeys>");
    LoadHotkeys(hotkeys / "hotkeys.xml", form->Actions);
    ASSERT_EQ(form->Actions.Find("RefreshBrowser")->ShortCut, ShortCut('2', scCtrl | scShift));

    TAction* prompt = form->Actions.Find("OpenDOSPrompt");
    const auto promptHandler = prompt->OnExecute;
    int prompts = 0;
    prompt->OnExecute = [&](TAction*) { ++prompts; };
    prompt->Enabled = false;  // the item runs the handler, not the action
    int listings = 0;
    auto own = pane->OnEnumFinished;
    pane->OnEnumFinished = [&](FolderBrowser* sender) {
        own(sender);
        ++listings;
    };
    const auto tabs = [] { return form->TabSet->TabCount(); };
    const auto propertiesShown = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowTitle().endsWith(" Properties") && window->isVisible()) return window;
        }
        return static_cast<QWidget*>(nullptr);
    };

    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
    };
    int tabsBefore = tabs();
    const Key keys[] = {
        {"F5", Qt::Key_F5, {}, [&] { return listings > 0; }},
        {"F10", Qt::Key_F10, {}, [&] { return prompts == 1; }},
        {"Alt+F", Qt::Key_F, Qt::AltModifier, [&] { return Exists(tree / "New Folder"); }},
        {"F8", Qt::Key_F8, {}, [&] { return propertiesShown() != nullptr; }},
        {"Alt+D", Qt::Key_D, Qt::AltModifier, [&] { return tabs() == tabsBefore + 1; }},
        {"Alt+N", Qt::Key_N, Qt::AltModifier, [&] { return tabs() == tabsBefore + 1; }},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        tabsBefore = tabs();
        listings = 0;
        pane->setFocus();
        QTest::keyClick(pane, key.key, key.modifiers);
        EXPECT_TRUE(WaitUntil(key.done));
        if (pane->Editing()) QTest::keyClick(pane->Editor(), Qt::Key_Escape);
    }
    if (QWidget* properties = propertiesShown()) properties->close();

    // Outside the pane the old keys are no longer the actions'.
    tabsBefore = tabs();
    form->PathBox->setFocus();
    QTest::keyClick(form->PathBox->focusProxy(), Qt::Key_N, Qt::AltModifier);  // its edit field
    QTest::keyClick(form->PathBox->focusProxy(), Qt::Key_F10);
    ProcessEventsFor(50);
    EXPECT_EQ(tabs(), tabsBefore);
    EXPECT_EQ(prompts, 1);

    // Alt+R gives the tab its short name though Rename Tab is never shown; Alt+C closes the tab
    // through the action, whose key the item shows.
    pane->setFocus();
    const int renamed = form->TabSet->TabIndex();
    form->TabSet->SetCaption(renamed, "renamed");
    QTest::keyClick(pane, Qt::Key_R, Qt::AltModifier);
    EXPECT_NE(form->TabSet->Caption(renamed), "renamed");
    tabsBefore = tabs();
    QTest::keyClick(pane, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(tabs(), tabsBefore - 1);

    pane->OnEnumFinished = own;
    prompt->OnExecute = promptHandler;
    prompt->Enabled = true;
    for (auto& [name, shortCut] : defaults) form->Actions.Find(name)->ShortCut = shortCut;
}

TEST_F(PaneMenus, EmptyRecycleBinInTheActionsMenuEmptiesTheTrash) {
    const std::string trash = trash::HomeTrashFolder();
    MakeFolders(trash + "/files");
    MakeFolders(trash + "/info");
    WriteTextFile(trash + "/files/old.txt", "old");
    WriteTextFile(trash + "/info/old.txt.trashinfo", "[Trash Info]\n");
    form->EmptyRecycleBin1->Click();
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::is_empty(trash + "/files"); }));
}

// The press point is in the pane's content: in Details the header above the items is taken off,
// so the same press records a y smaller by the header's height.
TEST_F(PaneMenus, ThePressPointLosesTheHeaderHeightOnlyInDetails) {
    for (int view = 0; view < 8; ++view) {
        SCOPED_TRACE(view);
        pane->SetView(view);
        AppManager->SetMouseDownPoint(3, 50);
        EXPECT_EQ(AppManager->GetMouseDownPoint(), QPoint(3, view == elsReport ? 50 - pane->HeaderHeight() : 50));
    }
    pane->SetView(elsReport);
    ASSERT_GT(pane->HeaderHeight(), 0);

    const QPoint onPane(6, 60);  // below the header, in the pane's own coordinates
    std::map<int, int> recorded;
    for (int view : {elsList, elsReport}) {
        pane->SetView(view);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->viewport()->mapFrom(pane, onPane));
        recorded[view] = AppManager->GetMouseDownPoint().y();
    }
    pane->SetView(elsReport);
    EXPECT_EQ(recorded[elsList] - recorded[elsReport], pane->HeaderHeight());
}

TEST_F(PaneMenus, AlwaysOnTopFlipsTheSwitchAndKeepsTheWindowWhereItIs) {
    const QRect geometry = form->geometry();
    TAction* action = form->Actions.Find("AlwaysOnTop");
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop);
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_F1, Qt::ShiftModifier);
        EXPECT_EQ(Settings->GetValue("AlwaysOnTop"), onTop);
        EXPECT_EQ(action->Checked, onTop);
        EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_EQ(form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        ProcessEventsFor(20);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->geometry(), geometry);
    }
    // Applying the switches puts the window and the tick where the switch says.
    Settings->SetValue("AlwaysOnTop", true);
    Settings->Apply();
    EXPECT_TRUE(action->Checked);
    EXPECT_TRUE(form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->geometry(), geometry);
    Settings->SetValue("AlwaysOnTop", false);
    Settings->Apply();
    EXPECT_FALSE(action->Checked);
}

TEST_F(PaneMenus, UpSelectsTheFolderLeftOnceTheParentIsListed) {
    // Enough folders before it that the folder left lies out of sight at first.
    for (int i = 0; i < 400; ++i) MakeFolders(tree / NumberedName("a", 1000 + i));
    MakeFolders(tree / "zz/inner");
    WriteTextFile(tree / "zz/file", "");
    ListAndWait(pane, [&] { pane->BrowseToPath(tree / "zz"); });
    pane->ItemForPath(tree / "zz/file").SetSelected(true);

    ListAndWait(pane, [&] { form->UpDirectoryExecute(); });
    EXPECT_FALSE(AppManager->IsUpDirPending());
    TEasyItem left = pane->ItemForPath(tree / "zz");
    ASSERT_TRUE(left);
    EXPECT_EQ(pane->SelectionCount(), 1);
    EXPECT_TRUE(left.Selected());
    EXPECT_TRUE(left.Focused());
    int row = 0;
    while (row < pane->RowCount() && pane->ItemAtRow(row) != left) ++row;
    ASSERT_EQ(row, 400);
    const QRect visible(pane->ScrollOffset(), pane->viewport()->size());
    EXPECT_TRUE(visible.contains(pane->Layout().RowRect(row)));

    // Another folder chosen before the parent was listed: nothing of the Up is selected there,
    // even in the parent itself.
    ListAndWait(pane, [&] { pane->BrowseToPath(tree / "zz"); });
    ListAndWait(pane, [&] {
        form->UpDirectoryExecute();
        pane->BrowseToPath(tree.Path());
    });
    EXPECT_EQ(pane->SelectionCount(), 0);
    EXPECT_FALSE(AppManager->IsUpDirPending());

    // The other pane's listing leaves the Up alone.
    ListAndWait(pane, [&] { pane->BrowseToPath(tree / "zz"); });
    form->UpDirectoryExecute();
    form->BrowserEnumFinished(form->Browser2);
    EXPECT_TRUE(AppManager->IsUpDirPending());
    ASSERT_TRUE(WaitUntil([&] { return !AppManager->IsUpDirPending(); }));
    EXPECT_TRUE(pane->ItemForPath(tree / "zz").Selected());

    // A folder left that the parent's listing leaves out: nothing is selected and nothing waits.
    MakeFolders(tree / ".hidden");
    const TFileObjects objects = pane->FileObjects();
    ListAndWait(pane, [&] { pane->BrowseToPath(tree / ".hidden"); });
    ListAndWait(pane, [&] { pane->SetFileObjects(foFolders | foNonFolders); });
    ListAndWait(pane, [&] { form->UpDirectoryExecute(); });
    EXPECT_FALSE(AppManager->IsUpDirPending());
    EXPECT_EQ(pane->SelectionCount(), 0);
    ListAndWait(pane, [&] { pane->SetFileObjects(objects); });

    // On the desktop nothing is listed, so nothing waits.
    ListAndWait(pane, [&] { pane->BrowseTo(TNamespace::Desktop()); });
    form->UpDirectoryExecute();
    EXPECT_FALSE(AppManager->IsUpDirPending());
    EXPECT_TRUE(pane->CurrentFolder().IsDesktopFolder());
}

// A folder removed with the one above it: Up, and Backspace in the pane, go to the nearest folder
// above that is still there.
TEST_F(PaneMenus, UpFromAFolderThatIsGoneGoesToTheNearestFolderStillThere) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Up", [] { form->UpDirectoryExecute(); }},
        {"Backspace", [&] { QTest::keyClick(pane, Qt::Key_Backspace); }},
    };
    for (const auto& [name, goUp] : ways) {
        SCOPED_TRACE(name);
        MakeFolders(tree / "vanish/inner");
        ListAndWait(pane, [&] { pane->BrowseToPath(tree / "vanish/inner"); });
        std::filesystem::remove_all(tree / "vanish");
        ListAndWait(pane, goUp);
        EXPECT_EQ(pane->CurrentFolder().ParsingName(), tree.Path());
        EXPECT_TRUE(pane->ListingError().empty());
        EXPECT_FALSE(AppManager->IsUpDirPending());
    }
}

// Closing the selected tab selects the last one without moving the pane, so the selected tab then
// names another folder than the one shown.
TEST_F(PaneMenus, NewFolderIsMadeWhereTheActivePaneIsAfterTheSelectedTabWasClosed) {
    TempFolder other;
    const int shownTab = form->TabSet->TabIndex();
    ASSERT_EQ(form->TabSet->FullPaths()[static_cast<std::size_t>(shownTab)], tree.Path());
    form->TabSet->AddTab(*TNamespace::FromId(*ItemListFromPath(other.Path())));
    form->CloseCurrentTabExecute();
    ProcessEventsFor(50);
    ASSERT_EQ(form->TabSet->FullPaths()[static_cast<std::size_t>(form->TabSet->TabIndex())], other.Path());
    ASSERT_EQ(pane->CurrentFolder().ParsingName(), tree.Path());

    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(Exists(tree / "New Folder"));
    EXPECT_FALSE(Exists(other / "New Folder"));
    if (pane->Editing()) QTest::keyClick(pane->Editor(), Qt::Key_Escape);
}

// The desktop lists its own folder only when there is one: without it, New Folder and Paste would
// write into the home folder behind it, where the pane never shows what they made.
TEST_F(PaneMenus, NewFolderAndPasteOnTheDesktopOnlyWhereTheDesktopListsWhatTheyMake) {
    const std::string desktop = home->Path() + "/Desktop";
    const std::string away = home->Path() + "/Desktop.away";
    TempFolder source;
    WriteTextFile(source / "pasted.txt", "x");
    PutFilesOnClipboard({source / "pasted.txt"}, false);
    const auto atDesktop = [&] {
        ListAndWait(pane, [&] { pane->BrowseTo(TNamespace::Desktop()); });
        ASSERT_TRUE(pane->CurrentFolder().IsDesktopFolder());
    };
    const auto menuState = [&] {
        QTimer::singleShot(0, [] { ReadOpenMenu(); });
        OpenPaneMenu();
        return std::pair{form->NewFolderMenuItem->IsEnabled(), form->PasteMenuItem->IsEnabled()};
    };
    const auto makeAndPaste = [&] {
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_F, Qt::AltModifier);
        if (pane->Editing()) QTest::keyClick(pane->Editor(), Qt::Key_Escape);
        QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
        form->CreateNewFolderExecute();  // the action's road, outside the menu
        if (pane->Editing()) QTest::keyClick(pane->Editor(), Qt::Key_Escape);
    };

    std::filesystem::rename(desktop, away);
    atDesktop();
    EXPECT_EQ(menuState(), std::pair(false, false));
    makeAndPaste();
    std::filesystem::rename(away, desktop);

    atDesktop();
    EXPECT_EQ(menuState(), std::pair(true, true));
    makeAndPaste();
    EXPECT_TRUE(WaitUntil([&] { return Exists(desktop + "/pasted.txt"); }));
    EXPECT_TRUE(Exists(desktop + "/New Folder"));
    // Nothing went to the home folder while the desktop had no folder of its own.
    EXPECT_FALSE(Exists(home->Path() + "/New Folder"));
    EXPECT_FALSE(Exists(home->Path() + "/pasted.txt"));
    std::filesystem::remove_all(desktop);
    MakeFolders(desktop);
}

}  // namespace
