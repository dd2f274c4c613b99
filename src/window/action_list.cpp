// The window's action list, in its fixed order: the order decides which action wins when two share
// a shortcut, and it is the order of the hotkeys file. The category "kivroCuts" marks the actions
// whose shortcuts the user may change. Buttons bound to an action show its hint and run it.

#include <QToolButton>

#include "window/main_form.h"

namespace {

constexpr const char* kCuts = "kivroCuts";
constexpr int vkTab = 9, vkLeft = 37, vkRight = 39, vkAdd = 107, vkF1 = 112;

// Maps a 1-based function key number to its key code: FKey(1) gives 112 and FKey(12) gives 123.
// The modifiers pass through unchanged, as in FKey(1, scShift) for AlwaysOnTop.
constexpr TShortCut FKey(int number, TShortCut modifiers = 0) { return ShortCut(vkF1 + number - 1, modifiers); }

// One row per action; MakeActions copies each field into the action it adds.
struct ActionRow {
    const char* name;
    const char* caption;
    const char* category;
    // The rows whose shortcut is 0 get no key.
    TShortCut shortCut;
    // Becomes the action's Hint, and the tooltip of any button bound to the action in MakeActions.
    const char* hint;
    void (TForm1::*handler)();  // null: the command arrives with its part of the window
};

// ChangeView is the only row with a null handler, and MakeActions wires it by name after the loop.
// Moving a row changes which action wins a shared shortcut and the order of the hotkeys file.
const ActionRow kActions[] = {
    {"ChangeView", "ChangeView", "", 0, "", nullptr},
    {"CycleFocus", "Cycle Focus", kCuts, FKey(1), "Switch the Browser Pane that has focus.", &TForm1::CycleFocusExecute},
    {"CycleView", "Cycle View", kCuts, FKey(2), "Cycle between all the different directory view types.",
     &TForm1::CycleViewExecute},
    {"CycleTabs", "Cycle Tabs", kCuts, FKey(3), "Cycle between all the currently opened tabs.", &TForm1::CycleTabsExecute},
    {"DuplicateTab", "Duplicate Tab", kCuts, FKey(4),
     "Create a new tab using the currently displayed tab as the directory.", &TForm1::DuplicateTabExecute},
    {"ShowLongPaths", "Show Long Paths", kCuts, FKey(9), "Toggle between long and short directory names on tabs.",
     &TForm1::ShowLongPathsExecute},
    {"FocusPathBox", "Focus Explorer/Path Box", kCuts, FKey(12), "Set cursor focus to the explorer Path box",
     &TForm1::FocusPathBoxExecute},
    {"FocusFilter", "Focus Filter", kCuts, FKey(11), "Set cursor focus to the Filter box.",
     &TForm1::FocusFilterExecute},
    {"CloseCurrentTab", "Close Tab", kCuts, ShortCut('C', scAlt), "Close the currently selected tab.",
     &TForm1::CloseCurrentTabExecute},
    {"ApplicationClose", "Exit", "", 0, "", &TForm1::ApplicationCloseExecute},
    {"RefreshBrowser", "Refresh", kCuts, FKey(5), "Refresh the contents of the active browser window.",
     &TForm1::RefreshBrowserExecute},
    {"MinimizeToTray", "Minimize To Tray", kCuts, ShortCut('M', scAlt), "Minimize the application to the tray.",
     &TForm1::MinimizeToTrayExecute},
    {"PastePathToClipboard", "Paste Path to Clipboard", kCuts, ShortCut('P', scCtrl | scAlt),
     "Copies the currently browsed long path to the Clipboard.", &TForm1::PastePathToClipboardExecute},
    {"OpenDOSPrompt", "Open DOS Prompt", kCuts, FKey(10),
     "Opens a DOS Prompt window in the directory that the active browser is exploring.",
     &TForm1::OpenDOSPromptExecute},
    {"CreateNewFolder", "New Folder", kCuts, ShortCut('F', scAlt),
     "Create a new folder in the directory of the active file browser.", &TForm1::CreateNewFolderExecute},
    {"SpawnNewTab", "New Tab", kCuts, ShortCut('N', scAlt), "Creates a new tab pointing to the default directory.",
     &TForm1::SpawnNewTabExecute},
    {"FolderProperties", "Folder Properties", kCuts, FKey(8),
     "View the folder properties of the active browser directory.", &TForm1::FolderPropertiesExecute},
    {"ClearFilter", "Clear Filter", kCuts, ShortCut('F', scCtrl | scAlt),
     "Clears the filter applied to the active browser window.", &TForm1::ClearFilterExecute},
    {"ClearFilterList", "Clear Filter List", "", 0, "", &TForm1::ClearFilterListExecute},
    {"EnableGrouping", "Use Groups", "", 0, "", &TForm1::EnableGroupingExecute},
    {"GroupingExpandAll", "Expand All", "", 0, "", &TForm1::GroupingExpandAllExecute},
    {"GroupingCollapseAll", "Collapse All", "", 0, "", &TForm1::GroupingCollapseAllExecute},
    {"SaveLayout", "SaveLayout", "", 0, "Save active tab set to a specified layout.", &TForm1::SaveLayoutExecute},
    {"RestoreFromTray", "Restore From Tray", "", 0, "", &TForm1::RestoreFromTrayExecute},
    {"CheckForUpdate", "Check For Update", kCuts, 0, "Check for a new version of kivroFile2.",
     &TForm1::CheckForUpdateExecute},
    {"HistoryForward", "History Forward", kCuts, ShortCut(vkRight, scAlt),
     "Browse \"Forward\" in the history of folders you have browsed.", &TForm1::HistoryForwardExecute},
    {"HistoryBack", "History Back", kCuts, ShortCut(vkLeft, scAlt),
     "Browse \"Back\" in the history of folders you have browsed.", &TForm1::HistoryBackExecute},
    {"AddToFavorites", "Add To Favorites", "", 0, "Add active folder to favorites.", &TForm1::AddToFavoritesExecute},
    {"DeleteFavorite", "DeleteFavorite", "", 0, "Delete selected favorite.", &TForm1::DeleteFavoriteExecute},
    {"DeleteLayout", "DeleteLayout", "", 0, "Delete selected layout.", &TForm1::DeleteLayoutExecute},
    {"AlwaysOnTop", "Always On Top", kCuts, FKey(1, scShift),
     "With this enabled, kivroFile will always be on top of all over windows.", &TForm1::AlwaysOnTopExecute},
    {"DuplicateTabFromTabBar", "Duplicate Tab", "", 0, "", &TForm1::DuplicateTabFromTabBarExecute},
    {"CloseTabFromTabBar", "Close Tab", "", 0, "", &TForm1::CloseTabFromTabBarExecute},
    {"CycleFontSize", "Cycle Font Size", kCuts, ShortCut(vkAdd, scCtrl),
     "Cycle the current font size of the browsing windows.", &TForm1::CycleFontSizeExecute},
    {"EmptyRecycle", "Empty Recycle Bin", kCuts, ShortCut('E', scCtrl | scAlt),
     "Empty the recycle bin.  No confirmation, be careful!", &TForm1::EmptyRecycleExecute},
    {"CycleTabOrientation", "Cycle Tab Orientation", kCuts, ShortCut('O', scCtrl | scAlt),
     "Cycle the orientation of the tabs between top, bottom, left and right.", &TForm1::CycleTabOrientationExecute},
    {"CycleSortOrder", "Cycle Sort Order", kCuts, ShortCut(vkTab, scShift),
     "Cycle the sorting order of the currently active directory.", &TForm1::CycleSortOrderExecute},
    {"ToggleActiveFilter", "Toggle Active Filter", kCuts, ShortCut('T', scCtrl), "Toggle an applied filter.",
     &TForm1::ToggleActiveFilterExecute},
    {"ToggleSecondPane", "Toggle Second Browser", kCuts, ShortCut('B', scCtrl), "Toggle the second kivroFile browser.",
     &TForm1::ToggleSecondPaneExecute},
};

}  // namespace

// Adds every row in table order, then binds the tool buttons and builds the key dispatcher and the
// menus. The buttons must already exist, so this runs after MakeToolbars. It must also run before
// MakeFilterCommands, which looks up ClearFilter and uses keys_.
void TForm1::MakeActions() {
    for (const ActionRow& row : kActions) {
        TAction& action = Actions.Add(row.name, row.caption, row.shortCut, row.category);
        action.Hint = row.hint;
        // The member-function pointer is captured by value and called on this window, so each
        // action runs its own row's handler. A null handler leaves OnExecute unset here.
        if (row.handler != nullptr) action.OnExecute = [this, handler = row.handler](TAction*) { (this->*handler)(); };
    }
    // Hands the action's Tag to ChangeViewExecute, which the table's argument-less handler type
    // cannot carry.
    Actions.Find("ChangeView")->OnExecute = [this](TAction* sender) { ChangeViewExecute(sender->Tag); };
    // Each name here must match a row of kActions, because the action Find returns is used
    // directly.
    const std::pair<QToolButton*, const char*> boundButtons[] = {
        {ViewBitBtn, "CycleView"},           {spawnNewBitBtn, "SpawnNewTab"},     {goForwardBitBtn, "HistoryForward"},
        {goBackBitBtn, "HistoryBack"},       {SaveLayoutsBitBtn, "SaveLayout"},   {SaveFavoritesBitBtn, "AddToFavorites"},
        {DeleteFavoriteBitBtn, "DeleteFavorite"}, {DeleteLayoutBitBtn, "DeleteLayout"},
    };
    for (const auto& [button, name] : boundButtons) {
        TAction* action = Actions.Find(name);
        // The button shows the action's hint, so a button and its action share one text.
        button->setToolTip(QString::fromStdString(action->Hint));
        // A click runs the same Execute as the action's shortcut. The captured pointer stays valid
        // because Actions belongs to this window.
        connect(button, &QToolButton::clicked, this, [action] { action->Execute(); });
    }
    upDirBitBtn->setToolTip(QStringLiteral("Browse to the parent directory of the current active folder."));
    // The up button has no row in kActions, so it gets its own tooltip and handler. GuardedCall
    // reports an error instead of letting it leave the click slot.
    connect(upDirBitBtn, &QToolButton::clicked, this, [this] { GuardedCall([this] { UpDirectoryExecute(); }); });

    // Built only once every action exists, over the same action list.
    keys_ = std::make_unique<TKeyDispatcher>(this, &Actions);
    MakeTabMenu();
    MakePaneMenu();
    MakeMainMenu();
    MakeTrayMenu();
}
