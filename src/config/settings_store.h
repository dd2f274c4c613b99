#pragma once

// The program's ten on/off switches, read and changed by name. The names compare with the letters
// A-Z lowered on both sides; a name not in the table reads as False after the message
// "invalid setting!", and changes nothing when set.

#include <string>
#include <string_view>
#include <vector>

struct TKivroSetting {
    std::string Name;
    std::string Caption;
    bool Default = false;
    bool Value = false;
    std::string Description;
};

class TKivroSettings {
public:
    // The table with every switch at its default.
    TKivroSettings();

    int Count() const { return static_cast<int>(Items.size()); }
    bool GetValue(std::string_view name) const;
    void SetValue(std::string_view name, bool value);
    // The position of the switch in the table, or -1 after the message "invalid setting!".
    int IndexOf(std::string_view name) const;

    std::vector<TKivroSetting> Items;
    std::string LastActive;
    bool FirstRun = false;

private:
    int Find(std::string_view name) const;
};
