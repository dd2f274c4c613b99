#pragma once

// The main window: tool bars with the path box, the buttons and the filter box, the tab strip
// holding the two panes with a splitter between them, the status bar, and the three timers that
// run the second start-up stage, the working-set trim and the foreground tick.

#include <QMainWindow>
#include <memory>

#include "app/max_instance.h"
#include "platform/docking/dock_rules.h"
#include "platform/explorer/drive_toolbar.h"
#include "platform/explorer/explorer_pane.h"
#include "platform/explorer/folder_history.h"
#include "platform/explorer/path_box.h"
#include "platform/explorer/shell_new_menu.h"
#include "platform/explorer/shell_toolbar.h"
#include "platform/framework/actions.h"
#include "platform/framework/drop_file_target.h"
#include "platform/framework/key_dispatch.h"
#include "platform/framework/label_item.h"
#include "platform/framework/session_end.h"
#include "platform/net/http_get.h"
#include "window/tab_strip.h"
#include "window/thread_timer.h"
#include "window/tiny_images.h"

class QComboBox;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TResizeTB;
class TStoresWindow;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    TForm1();
    ~TForm1() override;

    QToolBar* MainMenuToolbar = nullptr;
    QToolBar* FilterToolbar = nullptr;
    QToolBar* PathToolbar = nullptr;
    QToolBar* ButtonsToolbar = nullptr;
    QToolBar* FavoritesToolbar = nullptr;
    QToolBar* LayoutsToolbar = nullptr;
    QToolBar* DrivesToolbar = nullptr;
    QToolBar* LauncherToolbar = nullptr;

    QToolButton* PathToolbarCaption = nullptr;  // a caption with an image, not pressable
    TVirtualExplorerCombobox* PathBox = nullptr;
    TVirtualShellHistory* History = nullptr;
    QComboBox* FilterBox = nullptr;
    QComboBox* LayoutsList = nullptr;
    QComboBox* FavoritesList = nullptr;
    QToolButton* upDirBitBtn = nullptr;
    QToolButton* goBackBitBtn = nullptr;
    QToolButton* goForwardBitBtn = nullptr;
    QToolButton* spawnNewBitBtn = nullptr;
    QToolButton* ViewBitBtn = nullptr;
    QToolButton* SaveLayoutsBitBtn = nullptr;
    QToolButton* SaveFavoritesBitBtn = nullptr;
    QToolButton* DeleteLayoutBitBtn = nullptr;
    QToolButton* DeleteFavoriteBitBtn = nullptr;
    QToolButton* ApplyFilterBitBtn = nullptr;
    QToolButton* DosPromptBitBtn = nullptr;

    QWidget* AppFrame = nullptr;
    TDblClickTabControl* TabSet = nullptr;
    QSplitter* Split = nullptr;
    QWidget* LeftFrame = nullptr;
    QWidget* RightFrame = nullptr;
    TVirtualExplorerEasyListview* Browser1 = nullptr;
    TVirtualExplorerEasyListview* Browser2 = nullptr;
    QStatusBar* AppStatusBar = nullptr;
    TSpTBXLabelItem* SpTBXLabelItem3 = nullptr;  // free space
    QWidget* DosPromptPanel = nullptr;
    TSpTBXLabelItem* SpTBXLabelItem2 = nullptr;  // path
    TSpTBXLabelItem* SpTBXLabelItem1 = nullptr;  // selection and objects

    TThreadTimer* FirstTimeTimer = nullptr;
    TThreadTimer* WorkTimer = nullptr;
    TThreadTimer* ForegroundTimer = nullptr;
    // Keeps a second copy from running on the same data folder while the switch OneInstance is on.
    TMaxInstance LimitInstances;

    // The first start-up stage, run by the entry once the window's parts exist.
    void FormCreate();
    void FirstTimeTimerTimer(QObject* sender);
    void WorkTimerTimer(QObject* sender);
    void ForegroundTimerTimer(QObject* sender);
    // May cancel the close with a silent abort.
    void FormCloseQuery(bool& canClose);
    void FormClose();
    // Runs before any part of the window is destroyed.
    void FormDestroy();
    void ApplicationCloseExecute();
    void AlwaysOnTopExecute();
    // The desktop session ends: the exit save runs and the program quits, whatever else the
    // switches say about closing. Boxes and dialogs open at that moment close unanswered. During
    // start-up the ending waits for the step under way, and start-up goes no further. Once
    // ending, a further request changes nothing but closing what may have opened since.
    void SessionEnding();
    // Whether the session's end was asked for; picks up a signal that came while no event loop
    // ran. Start-up stops where this is true.
    bool SessionEndAsked();

    // Tab commands.
    void TabSetChanging(TTabControl* sender, bool& allowChange);
    void TabSetChange(TTabControl* sender);
    void PathBoxPathChange(TVirtualExplorerCombobox* sender, const TNamespace& folder);
    // Sends the active pane to the selected tab's folder; when that folder is not there, the
    // pane stays and the tab follows it.
    void ShowSelectedTabFolder();
    // Sends a pane to a folder while the selected tab keeps its own, also when that pane is the
    // active one, which the tabs otherwise follow.
    void BrowseKeepingTab(TVirtualExplorerEasyListview* pane, const std::string& path);
    void SpawnNewTabExecute();
    void AppFrameDblClick();
    void DuplicateTabExecute();
    void TabSetDblClick(TDblClickTabControl* sender);
    void CloseCurrentTabExecute();
    void CloseAllTabsClick();
    void CycleTabsExecute();
    void RenameTabExecute();
    void ShowLongPathsExecute();
    void CycleTabOrientationExecute();
    void TabSetMouseDown(TTabControl* sender, TMouseButton button, TShiftState shift, int x, int y);
    void TabSetMouseUp(TTabControl* sender, TMouseButton button, TShiftState shift, int x, int y);
    void DuplicateTabFromTabBarExecute();
    void CloseTabFromTabBarExecute();
    void ArrangeTabsClick();
    void TabSetStartDrag(int x, int y, bool& cancel);
    void TabSetDragOver(QObject* source, int x, int y, bool& accept);
    void TabSetDragDrop(int x, int y);
    void DropFileTargetDragOver(TShiftState shift, QPoint point);

    TActionList Actions;
    TPopupMenu TabSetPopupMenu;
    TImageList TinyImages;
    TMenuItem* ArrangeTabs = nullptr;
    TDropFileTarget* DropFileTarget = nullptr;

    // Pane events, shared by both panes (told apart by their Tag), and the pane commands.
    void BrowserMouseDown(TVirtualExplorerEasyListview* sender, TMouseButton button, TShiftState shift, int x, int y);
    void BrowserItemMouseDown(TVirtualExplorerEasyListview* sender, TEasyItem item, TCommonMouseButton button);
    void BrowserMouseUp(TVirtualExplorerEasyListview* sender, TMouseButton button, TShiftState shift, int x, int y);
    void BrowserDblClick(TVirtualExplorerEasyListview* sender, TMouseButton button, QPoint point);
    void BrowserKeyAction(TVirtualExplorerEasyListview* sender, int& key, TShiftState shift);
    int BrowserIncrementalSearch(TEasyItem item, const std::string& text);
    void BrowserContextPopup(TVirtualExplorerEasyListview* sender, QPoint point, bool& handled);
    void BrowserEnumFinished(FolderBrowser* sender);
    void BrowserRootRebuild(FolderBrowser* sender);
    void Browser1OLEDragEnter(TVirtualExplorerEasyListview* sender);
    void Browser1OLEDragEnd(TVirtualExplorerEasyListview* sender);
    void PathBoxInvalidEntry(TVirtualExplorerCombobox* sender, const std::string& text);
    void CycleFocusExecute();
    void ToggleSecondPaneExecute();

    // The status bar.
    void BrowserItemSelectionsChanged(TVirtualExplorerEasyListview* sender);
    void BrowserShellNotify(FolderBrowser* sender);
    void OpenDOSPromptExecute();
    void PastePathToClipboardExecute();
    void SpTBXLabelItem2Click();

    // The menu bar and the tool bars' visibility and lock.
    void ToggleToolbarClick(TMenuItem* item);
    void ToolbarClose(QToolBar* toolbar);
    void LockToolbarsClick();
    // Options > Hotkeys: the hotkeys dialog, modal, above other windows while AlwaysOnTop is on.
    void HotKeysMenuItemClick();
    // Options > Switches: the switches dialog, opened as the hotkeys dialog is.
    void SettingsMenuItemClick();
    // Options > Preferences: the preferences dialog, opened as the hotkeys dialog is.
    void PreferencesMenuItemClick();
    // Help > About...: the about box, opened as the hotkeys dialog is.
    void AboutMenuItemClick();
    // Help > Online Help: the help page in the desktop's web browser.
    void HelpMenuItemClick();
    void CheckForUpdateExecute();
    // Ticks each Options > Toolbars item by its tool bar's visibility.
    void ShowToolbarTicks();
    int TagOf(const QToolBar* toolbar) const;
    // The bottom and side docks hold one line of bars: lines that bars were put into are merged.
    void KeepOneLineDocks();

    TPopupMenu FileMenu;
    TPopupMenu OptionsMenu;
    TPopupMenu HelpMenu;
    TMenuItem* HotKeysMenuItem = nullptr;
    TMenuItem* SettingsMenuItem = nullptr;
    TMenuItem* PreferencesMenuItem = nullptr;
    TMenuItem* HelpMenuItem = nullptr;
    TMenuItem* AboutMenuItem = nullptr;
    // The update check's downloads.
    THttpGet GetUpdate;
    TMenuItem* ViewMenuItem = nullptr;  // Options > Toolbars
    TMenuItem* ToggleItems[9] = {};     // by tool bar Tag, 1 to 8
    TMenuItem* LockToolbars = nullptr;

    // The drive and launcher bars.
    void ToolbarDockChanged(QToolBar* toolbar);
    void LauncherCreateButtons();
    // May cancel the menu with a silent abort.
    void LauncherPopupPopup();
    void DeleteLaunchItemClick();

    // The width command of the path, filter, favourites and layouts toolbars.
    void ToolbarContextPopup(QToolBar* toolbar);
    void PathToolbarMouseDown(QToolBar* toolbar);
    void ToolbarResize(QToolBar* toolbar);
    void ResizePathToolbarClick();

    TPopupMenu ToolbarResizeMenu;
    TMenuItem* ResizePathToolbarMenuitem = nullptr;

    TVirtualDriveToolbar* Drives = nullptr;
    TVirtualShellToolbar* Launcher = nullptr;
    TPopupMenu LauncherPopup;
    TMenuItem* DeleteLaunchItem = nullptr;

    // Pane commands on files, the pane menu's opening and the New menu's target folder.
    void CreateNewFolderExecute();
    void PasteMenuItemClick();
    void FolderPropertiesExecute();
    void BrowserPopupPopup();
    void CycleViewExecute();
    void CycleSortOrderExecute();
    void EnableGroupingExecute();
    void GroupingExpandAllExecute();
    void GroupingCollapseAllExecute();
    void CycleFontSizeExecute();
    void RefreshBrowserExecute();
    void UpDirectoryExecute();
    void HistoryBackExecute();
    void HistoryForwardExecute();
    void FocusPathBoxExecute();
    void EmptyRecycleExecute();
    void VirtualShellNewMenuCreateNewFile(TVirtualShellNewMenu* sender, const std::string& item, std::string& targetPath);

    // View, sort and grouping of the active pane from the menus; the menus' opening handlers
    // tick what the pane shows.
    void ChangeViewExecute(int view);
    void SortOrderClick(TMenuItem* sender);
    void GroupingArrangeBy(TMenuItem* sender);
    void GroupingArrangeByNone();
    void ViewBitBtnContextPopup();

    TPopupMenu BrowserPopup;
    // "View" submenu, by view style (Tag 0 to 7).
    TMenuItem* IconsViewOption = nullptr;
    TMenuItem* SmallIconsViewOption = nullptr;
    TMenuItem* ListViewOpton = nullptr;
    TMenuItem* ReportViewOption = nullptr;
    TMenuItem* ThumbnailsViewOption = nullptr;
    TMenuItem* TileViewOption = nullptr;
    TMenuItem* FilmstripViewOption = nullptr;
    TMenuItem* GridViewOption = nullptr;
    TMenuItem* SortAscendingMenuItem = nullptr;
    TMenuItem* SortDescendingMenuItem = nullptr;
    TMenuItem* SortNoneMenuItem = nullptr;
    TMenuItem* GroupByNone = nullptr;
    TMenuItem* ExpandAll = nullptr;
    TMenuItem* CollapseAll = nullptr;
    TMenuItem* ToggleGroups = nullptr;  // never shown: holds whether the active pane is grouped
    TMenuItem* CloseTab1 = nullptr;
    TMenuItem* ab1 = nullptr;            // New Tab
    TMenuItem* abThisFolder1 = nullptr;  // Duplicate Tab
    TMenuItem* NewFolderMenuItem = nullptr;
    TMenuItem* EmptyRecycleBin1 = nullptr;
    TMenuItem* OpenDOSwindow1 = nullptr;
    TMenuItem* RenameTab1 = nullptr;  // never shown; its key works while a pane has the focus
    TMenuItem* PasteMenuItem = nullptr;
    TMenuItem* RefreshView = nullptr;
    TMenuItem* ComputerPropertySheet1 = nullptr;
    TVirtualShellNewMenu* VirtualShellNewMenu = nullptr;

    // The view button's menu, by view style.
    TPopupMenu ViewPopup;
    TMenuItem* IconsViewDDOption = nullptr;
    TMenuItem* SmallIconsViewDDOption = nullptr;
    TMenuItem* ListViewDDOption = nullptr;
    TMenuItem* ReportViewDDOption = nullptr;
    TMenuItem* ThumbnailsViewDDOption = nullptr;
    TMenuItem* TileViewDDOption = nullptr;
    TMenuItem* FilmStripViewDDOption = nullptr;
    TMenuItem* GridViewDDOption = nullptr;

    // The layouts and favourites tool bars: every command starts from its list's text.
    void LayoutsListSelect();
    void LayoutsListKeyUp(QObject* sender, int& key, TShiftState shift);
    void FavoritesListSelect();
    void FavoritesListKeyUp(QObject* sender, int& key, TShiftState shift);
    void SaveLayoutExecute();
    void DeleteLayoutExecute();
    void AddToFavoritesExecute();
    void DeleteFavoriteExecute();
    // Refill a list with the names stored in its file (after a delete, and at start-up).
    void FillLayoutsList();
    void FillFavoritesList();

    // The filter tool bar and the filter commands; each pane lists what passes its own filter.
    void FilterBoxKeyUp(QObject* sender, int& key, TShiftState shift);
    void FilterBoxSelect();
    void ApplyFilterBitBtnClick();
    void ClearFilterExecute();
    void ClearFilterListExecute();
    void DeleteFilterClick();
    void ToggleActiveFilterExecute();
    void FocusFilterExecute();
    void BrowserEnumFolder(FolderBrowser* sender, const TNamespace& item, bool& allowAsChild);

    TPopupMenu FilterPopup;

    // The notification-area icon: its press handler, its menu and the hide and restore commands.
    void WM_TrayClick(int mouseMessage);
    void MinimizeToTrayExecute();
    void RestoreFromTrayExecute();

    TPopupMenu TrayMenu;
    TMenuItem* TrayMinimize = nullptr;
    TMenuItem* TrayRestore = nullptr;
    TMenuItem* TrayClose = nullptr;

    // Makes a pane the active one: colours, path box, and (unless first) the tab of its folder.
    void FocusBrowser(int index, bool force, bool firstTime);
    int InactiveIndex() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void MakeToolbars();
    void MakeStatusBar();
    void MakeFrames();
    void MakeTimers();
    void MakeActions();
    void MakeTabMenu();
    void MakeMainMenu();
    void MakePaneMenu();
    void MakeViewPopup();
    void MakeShellBars();
    void MakeToolbarMenus();
    void BindTabEvents();
    void BindPaneEvents(TVirtualExplorerEasyListview* pane);
    void MakeLayoutCommands();
    void MakeFilterCommands();
    void MakeTrayMenu();
    QToolButton* Button(QWidget* parent, const char* name, const char* hint);
    QComboBox* EditableBox(QToolBar* bar);
    QToolButton* Caption(QWidget* parent, const char* text);
    void ShowOwnedDialog(QDialog& dialog);
    TOneLineAreas* oneLineAreas_ = nullptr;
    std::unique_ptr<TVirtualShellHistory> history_;
    std::unique_ptr<TKeyDispatcher> keys_;
    std::unique_ptr<TResizeTB> resizeTB_;
    // Lent to the stores from the window's first moment to its last, as Form1 is.
    std::unique_ptr<TStoresWindow> storesWindow_;
    void EndSession();
    std::unique_ptr<TSessionEndWatcher> sessionEnd_;
    bool starting_ = true;         // until FormCreate is done
    bool sessionEndAsked_ = false;
    bool sessionEnding_ = false;   // the exit save for the session's end has begun
    bool destroyed_ = false;
    bool tabKeepsFolder_ = false;
};

extern TForm1* Form1;
// The tool bars by Tag, 1 to 8 (entry 0 is unused).
extern QToolBar* Toolbars[9];
extern int ActiveBrowserIdx;
// The panes by number, 1 and 2 (entry 0 is unused).
extern TVirtualExplorerEasyListview* Browsers[3];
// The pane menu's ten group-by items, given the active pane's visible columns when it opens.
extern TMenuItem* GroupByItems[10];
