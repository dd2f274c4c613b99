#pragma once

// The application manager: prepares the main window at start-up and keeps the small state values
// that one window handler leaves for another.

#include <QPoint>
#include <memory>
#include <string>

class TAppManager {
public:
    std::string ReselectName;
    bool UpDirPending = false;
    bool ItemMiddleDown = false;
    bool UpdateClosing = false;
    int MouseDownX = 0;
    int MouseDownY = 0;
    int ContextToolbarTag = 0;
    bool TabSpawned = false;
    bool Starting = false;

    // Prepares the window (Form1 exists): data folder, panes, change tracking, first tab.
    void Init();
    bool IsStarting() const { return Starting; }
    // Image-only speed buttons, each with its image pair from the window's TinyImages.
    void SetupButtons();

    // Puts the main window above other windows, or back among them, where it stands.
    void SetAlwaysOnTop(bool onTop);
    // Gives the pane menu's group-by items the active pane's visible columns.
    void BuildGroupByMenu();

    // Lays the drive bar and then the launcher bar out for their docks.
    void RealignSideToolbars();

    void StartTimers();
    void StopTimers();

    // Asks the maker's site for the current version and, when it differs and the user agrees,
    // fetches and checks the updater, starts it and ends the program so that it can be replaced.
    // One check at a time: the command is disabled while one runs.
    void CheckForUpdate();
    // Answers a mouse message of the notification-area icon.
    void TrayClick(int mouseMessage);

    // The press point in the active pane's content; Details' header height taken off.
    void SetMouseDownPoint(int x, int y);
    QPoint GetMouseDownPoint() const { return {MouseDownX, MouseDownY}; }
    void SetContextToolbarTag(int tag) { ContextToolbarTag = tag; }
    int GetContextToolbarTag() const { return ContextToolbarTag; }
    void SetTabSpawned() { TabSpawned = true; }
    bool TakeTabSpawned();
    void SetUpDirPending() { UpDirPending = true; }
    bool IsUpDirPending() const { return UpDirPending; }
    void ClearUpDirPending() { UpDirPending = false; }
    std::string GetReselectName() const { return ReselectName; }
    void SetReselectName(std::string name) { ReselectName = std::move(name); }
    void SetItemMiddleDown() { ItemMiddleDown = true; }
    void ClearItemMiddleDown() { ItemMiddleDown = false; }
    bool IsItemMiddleDown() const { return ItemMiddleDown; }

    // Fills the window from the data folder, once, at the end of Init. Values that could not be
    // read and files that could not be loaded are told in one message each, after the load.
    void LoadAll();
    // Whether LoadAll has read the data folder into the window; until then a save would write
    // defaults over the user's files.
    bool Loaded() const { return loaded_; }
    // Writes every data file; the failures are told in one message and the rest still written.
    void SaveAll();
    void Cleanup();

private:
    std::string lastSaveProblems_;
    bool loaded_ = false;
};

extern TAppManager* AppManager;

// Makes TrayIcon and prepares it; the icon is not shown yet.
void MakeTrayIcon();

// The data folder (ends with "/"; empty when none could be used) and the data file names.
extern std::string DataDir;
extern std::string LayoutsFile, SettingsFile, PrefsFile, FavoritesFile, HotkeysFile, FiltersFile, ToolbarsFile,
    LauncherFile;
extern std::string StatesFile[3];  // 1 and 2
// The version file the update check fetches into the data folder.
inline constexpr const char* UpdateFileName = "kivroFile2.upd";
