#pragma once

// The program's ten on/off switches, read and changed by name, and settings.xml, which keeps them
// together with the last active layout, the main window's placement, the widths of the right pane
// and of four toolbar boxes, the toolbar lock and the panes' font sizes.
//
// The names compare with the letters A-Z lowered on both sides; a name not in the table reads as
// False after the message "invalid setting!", and changes nothing when set.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TXMLNode;

struct TKivroSetting {
    std::string Name;
    std::string Caption;
    bool Default = false;
    bool Value = false;
    std::string Description;
};

// What settings.xml keeps of the main window. The defaults are the window's design, written on a
// first run.
struct TWindowPlacement {
    int Left = 992;
    int Top = 482;
    int Width = 598;   // the outer size, frame included
    int Height = 448;
    int Splitter = 287;  // width of the right pane's panel
    int PathToolbar = 285;
    int FilterBar = 100;
    int LayoutsBar = 100;
    int FavoritesBar = 100;
    bool Locked = false;  // the toolbar lock
    int FontSize1 = 8;    // points, left pane
    int FontSize2 = 8;    // points, right pane
};

// The window settings.xml describes, as the store reads it and puts values into it. The main
// window lends one to the store while it exists (TKivroSettings::Window); without one the store
// only keeps, reads and writes its values.
class TSettingsWindow {
public:
    virtual ~TSettingsWindow() = default;

    // The window's present placement, with `locked` as the toolbar lock.
    virtual TWindowPlacement Placement(bool locked) const = 0;
    // The tick of the window's Lock Toolbars item; none while the item does not exist.
    virtual std::optional<bool> LockItemTicked() const = 0;
    // Mends a placement read from the file where it would leave the title bar out of reach.
    virtual void KeepTitleBarReachable(TWindowPlacement& placement) const = 0;

    // The values of the screen position, each put in as it is read.
    virtual void MoveLeft(int left) = 0;
    virtual void MoveTop(int top) = 0;
    virtual void ResizeWidth(int width) = 0;
    virtual void ResizeHeight(int height) = 0;
    virtual void SetRightFrameWidth(int width) = 0;
    virtual void SetPathBoxWidth(int width) = 0;
    virtual void SetFilterBoxWidth(int width) = 0;
    virtual void SetLayoutsListWidth(int width) = 0;
    virtual void SetFavoritesListWidth(int width) = 0;
    // Sets the toolbar lock and the Lock Toolbars item's tick to `locked`.
    virtual void TickLockItem(bool locked) = 0;
    virtual void CentreOnScreen() = 0;
    virtual void SetFontSize1(int points) = 0;
    virtual void SetFontSize2(int points) = 0;

    // The switches Apply pushes.
    virtual void ShowLongPaths(bool shown) = 0;
    virtual void ShowSecondPane(bool shown) = 0;
    virtual void ShowTaskbarButton(bool shown) = 0;
    virtual void ShowHiddenFiles(bool shown) = 0;
    virtual void SetAlwaysOnTop(bool onTop) = 0;
};

class TKivroSettings {
public:
    // The table with every switch at its default.
    TKivroSettings();

    // Resets the table; when the file is missing, marks the first run and writes the defaults and
    // the window's design at once. Raises EFCreateError when that write fails.
    void Init(const std::string& fileName);
    // Writes the switches and the main window's present placement. Raises EFCreateError when the
    // file cannot be written; nothing in memory changes.
    void Save(const std::string& fileName);
    // Reads the file into the table and into the window. A missing file or one whose root is
    // not "settings" changes nothing. A value that cannot be converted keeps what it had and is
    // listed in ReplacedValues; the load goes on.
    void Load(const std::string& fileName);
    // The lines naming each value that the last Load could not read, for one message after the
    // whole start-up load; empty when all was read.
    const std::vector<std::string>& ReplacedValues() const { return replaced_; }
    // Pushes ShowLongPaths, DualPanes, ShowTaskBarButton, ShowHiddenFiles and AlwaysOnTop into
    // the window.
    void Apply();

    int Count() const { return static_cast<int>(Items.size()); }
    bool GetValue(std::string_view name) const;
    void SetValue(std::string_view name, bool value);
    // The position of the switch in the table, or -1 after the message "invalid setting!".
    int IndexOf(std::string_view name) const;
    // A copy of the row; a row named "not found" for a name not in the table.
    TKivroSetting GetSetting(std::string_view name) const;
    TKivroSetting GetSettingByIndex(int index) const;
    bool GetValueByIndex(int index) const;
    void SetValueByIndex(int index, bool value);
    void SetLastActive(std::string_view name) { LastActive = std::string(name); }
    bool GetShowTaskBarButton() const { return GetValue("ShowTaskBarButton"); }
    // Flips ShowLongPaths and returns its new value.
    bool ToggleShowLongPaths();

    // The toolbar lock as last loaded or set (the window's Lock Toolbars item holds the live one).
    bool ToolbarsLocked() const { return placement_.Locked; }
    void SetToolbarsLocked(bool locked) { placement_.Locked = locked; }
    // The placement written by the next Save: read from the window when there is one, otherwise
    // the last values loaded (the design before any load).
    TWindowPlacement CurrentPlacement() const;

    // The window the settings describe; null while there is none.
    static TSettingsWindow* Window;

    std::vector<TKivroSetting> Items;
    std::string LastActive;
    bool FirstRun = false;

private:
    int Find(std::string_view name) const;
    void FillTable();
    void WriteFile(const std::string& fileName, const TWindowPlacement& placement) const;
    void LoadSwitch(const std::string& fileName, int index, const TXMLNode& element);
    void LoadScreenPos(const std::string& fileName, const TXMLNode& element);
    void LoadFonts(const std::string& fileName, const TXMLNode& element);
    bool ReadInteger(const std::string& fileName, const TXMLNode& element, const char* attribute, int& value);
    bool ReadBoolean(const std::string& fileName, const TXMLNode& element, const char* attribute, bool& value);

    TWindowPlacement placement_;
    std::vector<std::string> replaced_;
};

// The switches of the running program; null until start-up makes them.
extern TKivroSettings* Settings;
