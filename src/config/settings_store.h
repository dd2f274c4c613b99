#pragma once

// The program's ten on/off switches, read and changed by name, and settings.xml, which keeps them
// together with the last active layout, the main window's placement, the widths of the right pane
// and of four toolbar boxes, the toolbar lock and the panes' font sizes.
//
// The names compare with the letters A-Z lowered on both sides; a name not in the table reads as
// False after the message "invalid setting!", and changes nothing when set.

#include <string>
#include <string_view>
#include <vector>

class QWidget;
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
    // Reads the file into the table and into the main window. A missing file or one whose root is
    // not "settings" changes nothing. A value that cannot be converted keeps what it had and is
    // listed in ReplacedValues; the load goes on.
    void Load(const std::string& fileName);
    // The lines naming each value that the last Load could not read, for one message after the
    // whole start-up load; empty when all was read.
    const std::vector<std::string>& ReplacedValues() const { return replaced_; }
    // Pushes ShowLongPaths, DualPanes, ShowTaskBarButton, ShowHiddenFiles and AlwaysOnTop into
    // the main window.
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
    // The placement written by the next Save: read from the main window when there is one,
    // otherwise the last values loaded (the design before any load).
    TWindowPlacement CurrentPlacement() const;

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

// The width of one of the toolbar boxes (path, filter, layouts, favourites) as settings.xml keeps
// it, and setting it so that the tool bar keeps it. Shared with whatever else resizes the boxes.
int ToolbarBoxWidth(const QWidget& box);
void SetToolbarBoxWidth(QWidget& box, int width);
// Lets the box be drawn narrower than its width, down to `narrowest`, where its tool bar is short
// of room; its width stays the one set (and kept in settings.xml). The box's size hint must ask
// for its maximum width (TNarrowingBox).
void AllowNarrowerToolbarBox(QWidget& box, int narrowest);
