/*
 * Keeps the four valued preferences in a fixed table of rows, which the PrefIndex positions
 * mirror, and moves them to and from prefs.xml through the XML helpers. Init resets the table and
 * writes the defaults when the file is missing. Load then lays whatever the file holds over the
 * table, checking the colour and tab side as each element is read and listing each value it had to
 * replace. The typed readers convert the stored value on every call, so a value of any kind put in
 * by SetValue still yields a colour or a tab side.
 */
#include "config/prefs_store.h"

#include <filesystem>

#include "config/stored_value.h"
#include "config/xml/xml_file.h"
#include "platform/framework/message_box.h"
#include "platform/text/ascii.h"

TKivroPrefs* Prefs = nullptr;
TPrefsWindow* TKivroPrefs::Window = nullptr;

namespace {

constexpr const char* kRootName = "preferences";

// Positions in Items; they hold only while FillTable adds the rows in this same order.
enum PrefIndex : std::size_t { kInactiveBrowserColor = 0, kNewTabDefaultFolder, kDefaultLayout, kTabAlignment };

// Maps an integer to an integer and a text to a text; the only other alternative, the empty value,
// becomes the XML layer's empty value.
TXmlValue XmlValueOf(const TPrefValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::monostate{};
}

bool IsTabSide(int number) { return number >= tpTop && number <= tpRight; }

}  // namespace

std::string PrefText(const TPrefValue& value) { return XmlValueText(XmlValueOf(value)); }

std::optional<int> PrefInteger(const TPrefValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        // A stored integer that does not fit in an int, such as 5000000000, reads as nothing
        // rather than wrapping.
        if (*number < INT32_MIN || *number > INT32_MAX) return std::nullopt;
        return static_cast<int>(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) return IntegerOfText(*text);
    return std::nullopt;
}

// Shifts the unsigned bits so that negative numbers give defined results, and drops the top byte.
// Example: 66051 is 0x010203, giving red 3, green 2, blue 1.
QColor ColorFromNumber(int number) {
    const auto bits = static_cast<unsigned>(number);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

// The inverse of ColorFromNumber for components 0 to 255; alpha is not kept.
int NumberFromColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

QColor InactivePaneColor() {
    return Prefs != nullptr ? Prefs->InactiveBrowserColor() : ColorFromNumber(kDefaultInactiveBrowserColor);
}

TKivroPrefs::TKivroPrefs() { FillTable(); }

void TKivroPrefs::FillTable() {
    Items.clear();
    // Each value is passed for both the default and the current field, so every row starts at its
    // defaults.
    const auto add = [this](const char* name, const char* caption, TPrefValue value, TPrefValue value2,
                            const char* description) {
        Items.push_back({name, caption, value, value2, value, value2, description});
    };
    add("InactiveBrowserColor", "Inactive Browser Color", std::int64_t{kDefaultInactiveBrowserColor}, {},
        "Set the color of the inactive browser.");
    add("NewTabDefaultFolder", "New Tab Default Folder", std::string("My Computer"),
        std::string("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"), "Set the directory that new tabs will point to.");
    add("DefaultLayout", "Default Layout", std::string(), {},
        "Set the default layout to be loaded when kivroFile is started.");
    add("TabAlignment", "Tab Alignment", std::int64_t{0}, {},
        "Set the default tab alignment when kivroFile is started.");
}

void TKivroPrefs::Init(const std::string& fileName) {
    FillTable();
    std::error_code error;
    // A failed existence check leaves exists false, so an unreadable path counts as missing and
    // Save is attempted.
    if (!std::filesystem::exists(fileName, error)) Save(fileName);
}

void TKivroPrefs::Save(const std::string& fileName) {
    const auto root = NewXmlNode(kRootName);
    for (const TKivroPref& row : Items) {
        TXMLNode* element = AppendChildNode(root.get(), row.Name);
        AppendFieldValue(element, "value", XmlValueOf(row.Value));
        AppendFieldValue(element, "value2", XmlValueOf(row.Value2));
    }
    SaveNodeToFile(root.get(), fileName);
}

void TKivroPrefs::Load(const std::string& fileName) {
    // Cleared first, so ReplacedValues describes only this load, even when it returns early.
    replaced_.clear();
    const std::unique_ptr<TXMLNode> root = LoadNodeFromFile(fileName);
    if (root == nullptr || root->Name() != kRootName) return;
    for (int i = 0; i < NodeChildCount(root.get()); ++i) {
        const TXMLNode& element = *NodeChildAt(root.get(), i);
        // Find ignores the case of A-Z, so any casing of a row's name matches; a later element of
        // the same name overwrites an earlier one.
        const int found = Find(element.Name());
        if (found < 0) continue;
        const auto index = static_cast<std::size_t>(found);
        TKivroPref& row = Items[index];
        // Kept so that KeepUsableNumbers can fall back to the value this element replaced, which
        // may have come from an earlier element rather than the default.
        const TPrefValue before = row.Value;
        // An absent attribute leaves that value as it was.
        if (FieldIndexOf(&element, "value") >= 0) row.Value = FieldValueOf(&element, "value");
        if (FieldIndexOf(&element, "value2") >= 0) row.Value2 = FieldValueOf(&element, "value2");
        KeepUsableNumbers(fileName, index, before);
    }
}

// Checked as each element is read, so that a repeated element that is damaged keeps the good
// value an earlier one gave.
void TKivroPrefs::KeepUsableNumbers(const std::string& fileName, std::size_t index, const TPrefValue& before) {
    TKivroPref& row = Items[index];
    // Only the first value of these two rows is checked; second values and the text rows are kept
    // as read.
    if (index != kInactiveBrowserColor && index != kTabAlignment) return;
    const std::string element = ascii::ToLower(row.Name);
    const std::optional<int> number = PrefInteger(row.Value);
    // Example: a tab alignment of "left" does not convert, so it returns to its earlier value; "7"
    // converts but lies outside tpTop to tpRight, so it becomes tpTop.
    if (!number) {
        replaced_.push_back(
            ReplacedValueLine(fileName, element, "value", PrefText(row.Value), "it stays " + PrefText(before)));
        row.Value = before;
    } else if (index == kTabAlignment && !IsTabSide(*number)) {
        replaced_.push_back(ReplacedValueLine(fileName, element, "value", PrefText(row.Value), "the tabs go on top"));
        row.Value = std::int64_t{tpTop};
    }
}

void TKivroPrefs::Apply() {
    if (Window != nullptr) Window->ColorInactivePane(InactiveBrowserColor());
}

int TKivroPrefs::InactiveBrowserColorNumber() const {
    return PrefInteger(Items[kInactiveBrowserColor].Value).value_or(kDefaultInactiveBrowserColor);
}

QColor TKivroPrefs::InactiveBrowserColor() const { return ColorFromNumber(InactiveBrowserColorNumber()); }

TTabPosition TKivroPrefs::TabAlignment() const {
    const std::optional<int> number = PrefInteger(Items[kTabAlignment].Value);
    // Checked again here because SetValue stores any value unchecked.
    return number && IsTabSide(*number) ? static_cast<TTabPosition>(*number) : tpTop;
}

int TKivroPrefs::Find(std::string_view name) const { return FindByName(Items, name); }

int TKivroPrefs::IndexOf(std::string_view name) const {
    const int index = Find(name);
    // Unlike Find, tells the user about an unknown name.
    if (index < 0) ShowMessage("invalid setting!");
    return index;
}

TKivroPref TKivroPrefs::GetPref(std::string_view name) const {
    const int index = Find(name);
    if (index < 0) return TKivroPref{"not found", {}, {}, {}, {}, {}, {}};
    return Items[static_cast<std::size_t>(index)];
}

TPrefValue TKivroPrefs::GetValue(std::string_view name) const {
    const int index = Find(name);
    return index >= 0 ? Items[static_cast<std::size_t>(index)].Value : TPrefValue(std::string());
}

void TKivroPrefs::SetValue(std::string_view name, TPrefValue value) {
    if (const int index = Find(name); index >= 0) Items[static_cast<std::size_t>(index)].Value = std::move(value);
}

void TKivroPrefs::SetValue2(std::string_view name, TPrefValue value) {
    if (const int index = Find(name); index >= 0) Items[static_cast<std::size_t>(index)].Value2 = std::move(value);
}
