#pragma once

// The four preferences that carry a value rather than an on/off state, and prefs.xml. Each has a
// first and a second value; a value holds nothing, an integer or a text. Loading keeps the file's
// texts; the readers below turn them into what they need.
//
// Names compare with the letters A-Z lowered on both sides.

#include <QColor>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/framework/tab_control.h"

using TPrefValue = std::variant<std::monostate, std::int64_t, std::string>;

struct TKivroPref {
    std::string Name;
    std::string Caption;
    TPrefValue Default;
    TPrefValue Default2;
    TPrefValue Value;
    TPrefValue Value2;
    std::string Description;
};

// The colour number the inactive pane takes when the stored one is not a number.
constexpr int kDefaultInactiveBrowserColor = 15658734;  // 0xEEEEEE, light grey

// The window whose panes the preferences colour. The main window lends one to the store while it
// exists (TKivroPrefs::Window).
class TPrefsWindow {
public:
    virtual ~TPrefsWindow() = default;
    // Gives the pane that is not active the colour.
    virtual void ColorInactivePane(const QColor& color) = 0;
};

class TKivroPrefs {
public:
    // The table with every preference at its default.
    TKivroPrefs();

    // Resets the table; when the file is missing, writes the defaults at once. Raises
    // EFCreateError when that write fails.
    void Init(const std::string& fileName);
    // Raises EFCreateError when the file cannot be written; nothing in memory changes.
    void Save(const std::string& fileName);
    // Reads the file's texts into the table. A missing file, one whose root is not "preferences"
    // and elements of other names change nothing. A colour or tab side that is not a number keeps
    // the value it had, a tab side outside 0 to 3 becomes top; each is listed in ReplacedValues.
    void Load(const std::string& fileName);
    // The lines naming each value that the last Load replaced; empty when all was usable.
    const std::vector<std::string>& ReplacedValues() const { return replaced_; }
    // Gives the pane that is not active the inactive colour.
    void Apply();

    int Count() const { return static_cast<int>(Items.size()); }
    // A copy of the row; a row named "not found" for a name not in the table.
    TKivroPref GetPref(std::string_view name) const;
    // The first value; the empty text for a name not in the table, silently.
    TPrefValue GetValue(std::string_view name) const;
    // The row's position, or -1 after the message "invalid setting!".
    int IndexOf(std::string_view name) const;
    // A name not in the table changes nothing and shows nothing.
    void SetValue(std::string_view name, TPrefValue value);
    void SetValue2(std::string_view name, TPrefValue value);

    // The readers of the two numeric preferences; a value that does not convert never fails.
    int InactiveBrowserColorNumber() const;  // kDefaultInactiveBrowserColor when not a number
    QColor InactiveBrowserColor() const;
    TTabPosition TabAlignment() const;  // top when not a number from 0 to 3

    std::vector<TKivroPref> Items;

    // The window the preferences colour; null while there is none.
    static TPrefsWindow* Window;

private:
    int Find(std::string_view name) const;
    void FillTable();
    void KeepUsableNumbers(const std::string& fileName, std::size_t index, const TPrefValue& before);

    std::vector<std::string> replaced_;
};

// The text of a value: an integer in decimal, a text unchanged, nothing as the empty text.
std::string PrefText(const TPrefValue& value);
// The integer a value stands for: an integer, or a text that reads as one; nothing otherwise.
std::optional<int> PrefInteger(const TPrefValue& value);
// A colour number of the data files: red in the low byte, then green, then blue.
QColor ColorFromNumber(int number);
int NumberFromColor(const QColor& color);

// The preferences of the running program; null until start-up makes them.
extern TKivroPrefs* Prefs;

// The colour the inactive pane takes: the preference when the store exists, else its default.
QColor InactivePaneColor();
