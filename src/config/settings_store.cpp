#include "config/settings_store.h"

#include "platform/framework/message_box.h"
#include "platform/text/ascii.h"

TKivroSettings::TKivroSettings() {
    const auto add = [this](const char* name, const char* caption, bool value, const char* description) {
        Items.push_back({name, caption, value, value, description});
    };
    add("AlwaysOnTop", "Always On Top", false,
        "Set to true, kivroFile will always appear on top of all other windows.");
    add("CloseToTray", "Close Application To Tray", false,
        "If you set this to true, the application will minimize to the tray when the close button is pressed.  "
        "Only Exit on the File menu will actually close the program.");
    add("ConfirmDelete", "Confirm Delete", true,
        "If set to true, a confirmation box will pop-up whenever you attempt to delete a Layout or Favorite.");
    add("OneInstance", "Limit To One Instance", true,
        "If you perfer to run multiple copies of kivroFile (why would you with tabs?" "?), disabling this will allow "
        "you to do so (needs restart).");
    add("ShowHiddenFiles", "Show Hidden Files", true, "Toggle the visibility of hidden files.");
    add("ShowLongPaths", "Show Long Path In Tabs", false,
        "If true, all tabs will contain the full physical path where applicable. If False, then only the currently "
        "short directory path is displayed.");
    add("ShowTaskBarButton", "Show Taskbar Button", false,
        "The application taskbar button will be visible at all times, even when minimized, when this setting is set "
        "to true. False will hide it at all times, and use a tray icon instead.");
    add("StartMinimized", "Start kivroFile Minimized", false,
        "When True, kivroFile will promptly and quietly be minimized to the taskbar tray after being started.");
    add("SwitchTabsOnDrag", "Switch Tabs When Dragging", true,
        "When set to to True, switch to a different tab by simply moving the mouse over it when in drag mode (i.e. "
        "dragging files).");
    add("DualPanes", "Use 2 Explorer Windows", true,
        "Obviously, setting this to true will enable the famed second browsing pane.  Set it to false for a more "
        "classic kivroFile look. :)");
}

int TKivroSettings::Find(std::string_view name) const {
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (ascii::EqualIgnoringCase(Items[i].Name, name)) return static_cast<int>(i);
    }
    return -1;
}

int TKivroSettings::IndexOf(std::string_view name) const {
    const int index = Find(name);
    if (index < 0) ShowMessage("invalid setting!");
    return index;
}

bool TKivroSettings::GetValue(std::string_view name) const {
    const int index = IndexOf(name);
    return index >= 0 && Items[static_cast<std::size_t>(index)].Value;
}

void TKivroSettings::SetValue(std::string_view name, bool value) {
    const int index = Find(name);
    if (index >= 0) Items[static_cast<std::size_t>(index)].Value = value;
}
