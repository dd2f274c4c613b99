/*
 * Keeps the program's on/off switches in a table, together with the last active entry, the
 * window's screen position and lock, and two font sizes, and moves them between settings.xml and
 * the lent window. Init resets the table and notes a first run, writing a design placement when
 * the file is missing. Load then hands each root element to a reader that checks its text, pushes
 * each usable value into the window and lists each value it could not use. Saving takes the
 * placement from the window while one is lent, and otherwise from the copy the last load kept.
 */
#include "config/settings_store.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "config/stored_value.h"
#include "config/xml/xml_file.h"
#include "platform/framework/message_box.h"
#include "platform/text/ascii.h"

TKivroSettings* Settings = nullptr;
TSettingsWindow* TKivroSettings::Window = nullptr;

namespace {

constexpr const char* kRootName = "settings";

// The spelling used in the messages about replaced values.
const char* BooleanText(bool value) { return value ? "True" : "False"; }

TKivroSetting NotFoundRow() { return TKivroSetting{"not found", {}, false, false, {}}; }

// Ties a screenpos attribute to its TWindowPlacement field and to the window method that takes it,
// so that reading and writing walk one table.
struct ScreenPosAttribute {
    const char* name;
    int TWindowPlacement::*field;
    void (TSettingsWindow::*push)(int);
};

// In the order the file holds them and the window takes them.
constexpr ScreenPosAttribute kScreenPosAttributes[] = {
    {"left", &TWindowPlacement::Left, &TSettingsWindow::MoveLeft},
    {"top", &TWindowPlacement::Top, &TSettingsWindow::MoveTop},
    {"width", &TWindowPlacement::Width, &TSettingsWindow::ResizeWidth},
    {"height", &TWindowPlacement::Height, &TSettingsWindow::ResizeHeight},
    {"splitter", &TWindowPlacement::Splitter, &TSettingsWindow::SetRightFrameWidth},
    {"pathtoolbar", &TWindowPlacement::PathToolbar, &TSettingsWindow::SetPathBoxWidth},
    {"filterbar", &TWindowPlacement::FilterBar, &TSettingsWindow::SetFilterBoxWidth},
    {"layoutsbar", &TWindowPlacement::LayoutsBar, &TSettingsWindow::SetLayoutsListWidth},
    {"favoritesbar", &TWindowPlacement::FavoritesBar, &TSettingsWindow::SetFavoritesListWidth},
};

}  // namespace

TKivroSettings::TKivroSettings() { FillTable(); }

void TKivroSettings::FillTable() {
    Items.clear();
    const auto add = [this](const char* name, const char* caption, bool value, const char* description) {
        // Each row receives the flag in both of its boolean fields.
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

void TKivroSettings::Init(const std::string& fileName) {
    // Cleared here because the first-run write below stores LastActive.
    LastActive.clear();
    FillTable();
    std::error_code error;
    // An error from the check counts as a missing file. FirstRun stays set for LoadScreenPos,
    // which then centres the window.
    FirstRun = !std::filesystem::exists(fileName, error);
    // The design, not the window: it has not been placed yet, and the load that follows puts the
    // design into it.
    if (FirstRun) WriteFile(fileName, TWindowPlacement{});
}

TWindowPlacement TKivroSettings::CurrentPlacement() const {
    if (Window == nullptr) return placement_;
    // The window's geometry, with the lock taken from its menu tick when the window reports one
    // and otherwise from the last loaded lock.
    return Window->Placement(Window->LockItemTicked().value_or(placement_.Locked));
}

void TKivroSettings::Save(const std::string& fileName) { WriteFile(fileName, CurrentPlacement()); }

void TKivroSettings::WriteFile(const std::string& fileName, const TWindowPlacement& placement) const {
    const auto root = NewXmlNode(kRootName);
    // The file holds one element per switch, then lastactive, then screenpos with nine integers
    // and locked, then fonts with two sizes; writing changes nothing in memory.
    for (const TKivroSetting& row : Items) AppendFieldValue(AppendChildNode(root.get(), row.Name), "value", row.Value);
    AppendFieldValue(AppendChildNode(root.get(), "lastactive"), "value", LastActive);
    TXMLNode* screenPos = AppendChildNode(root.get(), "screenpos");
    for (const ScreenPosAttribute& attribute : kScreenPosAttributes) {
        AppendFieldValue(screenPos, attribute.name, placement.*attribute.field);
    }
    AppendFieldValue(screenPos, "locked", placement.Locked);
    TXMLNode* fonts = AppendChildNode(root.get(), "fonts");
    AppendFieldValue(fonts, "fontsize1", placement.FontSize1);
    AppendFieldValue(fonts, "fontsize2", placement.FontSize2);
    SaveNodeToFile(root.get(), fileName);
}

void TKivroSettings::Load(const std::string& fileName) {
    // Cleared first, so ReplacedValues describes only this load.
    replaced_.clear();
    const std::unique_ptr<TXMLNode> root = LoadNodeFromFile(fileName);
    if (root == nullptr || root->Name() != kRootName) return;
    for (int i = 0; i < NodeChildCount(root.get()); ++i) {
        const TXMLNode& element = *NodeChildAt(root.get(), i);
        // Switch names match whatever the case of A-Z, while lastactive, screenpos and fonts must
        // be spelt exactly in lower case; any other element is skipped.
        if (const int index = Find(element.Name()); index >= 0) {
            LoadSwitch(fileName, index, element);
        } else if (element.Name() == "lastactive") {
            if (FieldIndexOf(&element, "value") >= 0) LastActive = FieldValueOf(&element, "value");
        } else if (element.Name() == "screenpos") {
            LoadScreenPos(fileName, element);
        } else if (element.Name() == "fonts") {
            LoadFonts(fileName, element);
        }
    }
}

// True only when the attribute exists and converts. An absent one returns false silently; a bad
// one returns false after listing a message that names the kept value, which is left untouched.
// Example: locked="maybe" with the lock off lists "it stays False".
bool TKivroSettings::ReadBoolean(const std::string& fileName, const TXMLNode& element, const char* attribute,
                                 bool& value) {
    if (FieldIndexOf(&element, attribute) < 0) return false;
    const std::string text = FieldValueOf(&element, attribute);
    if (const auto converted = BooleanOfText(text)) {
        value = *converted;
        return true;
    }
    replaced_.push_back(
        ReplacedValueLine(fileName, element.Name(), attribute, text, std::string("it stays ") + BooleanText(value)));
    return false;
}

// Same rule for integers: width="wide" over a width of 800 lists "it stays 800" and keeps 800.
bool TKivroSettings::ReadInteger(const std::string& fileName, const TXMLNode& element, const char* attribute,
                                 int& value) {
    if (FieldIndexOf(&element, attribute) < 0) return false;
    const std::string text = FieldValueOf(&element, attribute);
    if (const auto converted = IntegerOfText(text)) {
        value = *converted;
        return true;
    }
    replaced_.push_back(
        ReplacedValueLine(fileName, element.Name(), attribute, text, "it stays " + std::to_string(value)));
    return false;
}

void TKivroSettings::LoadSwitch(const std::string& fileName, int index, const TXMLNode& element) {
    ReadBoolean(fileName, element, "value", Items[static_cast<std::size_t>(index)].Value);
}

void TKivroSettings::LoadScreenPos(const std::string& fileName, const TXMLNode& element) {
    // Starts from the current placement, so attributes the file leaves out keep the window's
    // values.
    TWindowPlacement placement = CurrentPlacement();
    bool read[std::size(kScreenPosAttributes)] = {};
    for (std::size_t i = 0; i < std::size(kScreenPosAttributes); ++i) {
        read[i] = ReadInteger(fileName, element, kScreenPosAttributes[i].name, placement.*kScreenPosAttributes[i].field);
    }
    // Only the window is mended: the file keeps what the user wrote until the window is saved.
    const TWindowPlacement stored = placement;
    // The title-bar check runs only when one of the first four entries was read, so those four
    // must stay first in the table.
    const bool placed = std::any_of(read, read + 4, [](bool was) { return was; });  // left, top, width, height
    if (placed && Window != nullptr) Window->KeepTitleBarReachable(placement);
    for (std::size_t i = 0; i < std::size(kScreenPosAttributes); ++i) {
        const ScreenPosAttribute& attribute = kScreenPosAttributes[i];
        // An attribute is pushed when the file gave it or the check moved it, and the mended value
        // is the one pushed. Example: a left of -5000 that the check moves to 0 is pushed as 0.
        const bool mended = placement.*attribute.field != stored.*attribute.field;
        if ((read[i] || mended) && Window != nullptr) (Window->*attribute.push)(placement.*attribute.field);
    }
    // The lock tick changes only when locked was present and converted.
    if (ReadBoolean(fileName, element, "locked", placement.Locked) && Window != nullptr) {
        Window->TickLockItem(placement.Locked);
    }
    // On a first run the window is centred after the design placement has been pushed.
    if (FirstRun && Window != nullptr) Window->CentreOnScreen();
    // Read back from the window, so the kept copy holds what the window actually took, with the
    // loaded lock; without a window it holds the values read.
    placement_ = Window != nullptr ? Window->Placement(placement.Locked) : placement;
}

void TKivroSettings::LoadFonts(const std::string& fileName, const TXMLNode& element) {
    TWindowPlacement placement = CurrentPlacement();
    if (ReadInteger(fileName, element, "fontsize1", placement.FontSize1) && Window != nullptr) {
        Window->SetFontSize1(placement.FontSize1);
    }
    if (ReadInteger(fileName, element, "fontsize2", placement.FontSize2) && Window != nullptr) {
        Window->SetFontSize2(placement.FontSize2);
    }
    // Only the two sizes are copied, so a fonts element leaves the kept screen position as
    // LoadScreenPos set it.
    placement_.FontSize1 = placement.FontSize1;
    placement_.FontSize2 = placement.FontSize2;
}

void TKivroSettings::Apply() {
    if (Window == nullptr) return;
    // Every name here is in the table, so the IndexOf message cannot appear; the other five
    // switches are not pushed by Apply.
    Window->ShowLongPaths(GetValue("ShowLongPaths"));
    Window->ShowSecondPane(GetValue("DualPanes"));
    Window->ShowTaskbarButton(GetValue("ShowTaskBarButton"));
    Window->ShowHiddenFiles(GetValue("ShowHiddenFiles"));
    Window->SetAlwaysOnTop(GetValue("AlwaysOnTop"));
}

int TKivroSettings::Find(std::string_view name) const { return FindByName(Items, name); }

int TKivroSettings::IndexOf(std::string_view name) const {
    const int index = Find(name);
    if (index < 0) ShowMessage("invalid setting!");
    return index;
}

bool TKivroSettings::GetValue(std::string_view name) const {
    // Goes through IndexOf, so an unknown name shows "invalid setting!" and reads false, while
    // SetValue ignores one silently.
    const int index = IndexOf(name);
    return index >= 0 && Items[static_cast<std::size_t>(index)].Value;
}

void TKivroSettings::SetValue(std::string_view name, bool value) {
    const int index = Find(name);
    if (index >= 0) Items[static_cast<std::size_t>(index)].Value = value;
}

TKivroSetting TKivroSettings::GetSetting(std::string_view name) const {
    const int index = Find(name);
    return index >= 0 ? Items[static_cast<std::size_t>(index)] : NotFoundRow();
}

TKivroSetting TKivroSettings::GetSettingByIndex(int index) const {
    // An index outside 0 to Count()-1 gives the "not found" row; the index forms below read false
    // or change nothing in that case.
    return index >= 0 && index < Count() ? Items[static_cast<std::size_t>(index)] : NotFoundRow();
}

bool TKivroSettings::GetValueByIndex(int index) const {
    return index >= 0 && index < Count() && Items[static_cast<std::size_t>(index)].Value;
}

void TKivroSettings::SetValueByIndex(int index, bool value) {
    if (index >= 0 && index < Count()) Items[static_cast<std::size_t>(index)].Value = value;
}

bool TKivroSettings::ToggleShowLongPaths() {
    // Only flips the stored switch and returns the new state; it does not call the window itself.
    const bool value = !GetValue("ShowLongPaths");
    SetValue("ShowLongPaths", value);
    return value;
}
