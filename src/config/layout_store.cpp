/*
 * Stores named tab layouts and single-tab favorites in two XML files and restores them into a tab
 * strip. Every read goes through ReadUsable, which accepts a file only when it has the expected
 * root. Every change builds a whole new tree and writes it once with SaveNodeToFile. A store reads
 * the existing file, or starts a fresh tree when the file is missing, drops any entry of the same
 * name by rebuilding a clean copy, appends the new entry and reports whether the name was new.
 * Names compare ignoring ASCII case.
 */
#include "config/layout_store.h"

#include <memory>

#include "config/xml/xml_file.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/tab_update.h"
#include "platform/shell/shell_item.h"
#include "platform/text/ascii.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

TTabLayout* Layouts = nullptr;
TTabFavorites* Favorites = nullptr;
// Starts null; while it is null, SecondPaneShown answers false and layouts load into the active
// pane alone.
TLayoutWindow* TTabLayout::Window = nullptr;

namespace {

constexpr std::string_view kLayoutsRoot = "layouts";
constexpr std::string_view kLayout = "layout";
constexpr std::string_view kTab = "tab";
constexpr std::string_view kFavoritesRoot = "favorites";
constexpr std::string_view kFavorite = "favorite";

// Element names arrive lowered from the reader, so they compare exactly here.
bool IsElement(const TXMLNode* node, std::string_view elementName) { return node->Name() == elementName; }

bool NameMatches(const TXMLNode* node, std::string_view name) {
    // Case is ignored for ASCII letters only, so "Work" and "WORK" name the same entry.
    return ascii::EqualIgnoringCase(FieldValueOf(node, "name"), name);
}

// The file's tree, or null when the file is missing, holds no element or has another root.
std::unique_ptr<TXMLNode> ReadUsable(const std::string& fileName, std::string_view rootName) {
    std::unique_ptr<TXMLNode> root = LoadNodeFromFile(fileName);
    if (root == nullptr || !IsElement(root.get(), rootName)) return nullptr;
    return root;
}

// The tree a store adds its entry to: the file's own, or a new one for a file not there yet.
std::unique_ptr<TXMLNode> ReadForStore(const std::string& fileName, std::string_view rootName, std::string_view name,
                                       std::string_view kindOfEntry) {
    // An empty file name means there is no data folder, since DataFilesIn then gives empty names.
    if (fileName.empty()) {
        throw Exception(Format("The %s \"%s\" was not saved: there is no data folder, so nothing can be stored.",
                               {kindOfEntry, utf8::WithControlsEscaped(name)}));
    }
    if (!FileExists(fileName)) return NewXmlNode(rootName);
    std::unique_ptr<TXMLNode> root = ReadUsable(fileName, rootName);
    // An existing file of the wrong form is refused rather than replaced by a tree holding only
    // the new entry.
    if (root == nullptr) {
        throw Exception(Format("The %s \"%s\" was not saved: the file \"%s\" cannot be read as a list of %s.",
                               {kindOfEntry, utf8::WithControlsEscaped(name), utf8::WithControlsEscaped(fileName),
                                rootName}));
    }
    return root;
}

// Any element of the root counts as a previous entry, whatever its element name.
bool HoldsEntryNamed(const TXMLNode* root, std::string_view name) {
    // When a name matches, the rebuilt copy keeps only entry elements of the right kind, so other
    // elements of the root survive only a store under a new name.
    for (const auto& child : root->Children()) {
        if (NameMatches(child.get(), name)) return true;
    }
    return false;
}

std::vector<std::string> NamesOf(const std::string& fileName, std::string_view rootName, std::string_view entryName) {
    // Names come in file order with duplicates kept; an unreadable file gives none.
    std::vector<std::string> names;
    const std::unique_ptr<TXMLNode> root = ReadUsable(fileName, rootName);
    if (root == nullptr) return names;
    for (const auto& child : root->Children()) {
        if (IsElement(child.get(), entryName)) names.push_back(FieldValueOf(child.get(), "name"));
    }
    return names;
}

bool WriteEmptyFile(const std::string& fileName, std::string_view rootName) {
    SaveNodeToFile(NewXmlNode(rootName).get(), fileName);
    return FileExists(fileName);
}

// A clean copy holding only the layouts of other names, each with its name and its tabs' two names.
std::unique_ptr<TXMLNode> LayoutsWithout(const TXMLNode* root, std::string_view name) {
    // Only the name and the two tab names are copied; other attributes and non-tab children are
    // left out.
    std::unique_ptr<TXMLNode> tree = NewXmlNode(kLayoutsRoot);
    for (const auto& child : root->Children()) {
        if (!IsElement(child.get(), kLayout) || NameMatches(child.get(), name)) continue;
        TXMLNode* layout = AppendChildNode(tree.get(), kLayout);
        AppendFieldValue(layout, "name", FieldValueOf(child.get(), "name"));
        for (const auto& tab : child->Children()) {
            if (!IsElement(tab.get(), kTab)) continue;
            TXMLNode* copy = AppendChildNode(layout, kTab);
            AppendFieldValue(copy, "shortname", FieldValueOf(tab.get(), "shortname"));
            AppendFieldValue(copy, "longname", FieldValueOf(tab.get(), "longname"));
        }
    }
    return tree;
}

std::unique_ptr<TXMLNode> FavoritesWithout(const TXMLNode* root, std::string_view name) {
    std::unique_ptr<TXMLNode> tree = NewXmlNode(kFavoritesRoot);
    for (const auto& child : root->Children()) {
        if (!IsElement(child.get(), kFavorite) || NameMatches(child.get(), name)) continue;
        TXMLNode* favorite = AppendChildNode(tree.get(), kFavorite);
        AppendFieldValue(favorite, "name", FieldValueOf(child.get(), "name"));
        AppendFieldValue(favorite, "shortname", FieldValueOf(child.get(), "shortname"));
        AppendFieldValue(favorite, "longname", FieldValueOf(child.get(), "longname"));
    }
    return tree;
}

void AppendStoredTab(TLayoutTabs* tabs, const TXMLNode* node) {
    const std::string longName = FieldValueOf(node, "longname");
    // The long name is also turned into the item list the tab is added with.
    tabs->InternalAddTab(FieldValueOf(node, "shortname"), longName, ItemListFromPath(longName));
}

std::string EntryOf(const std::vector<std::string>& texts, int index) {
    // An index outside the list gives empty text, so a missing path is stored as empty.
    return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(index)] : std::string();
}

bool SecondPaneShown() { return TTabLayout::Window != nullptr && TTabLayout::Window->SecondPaneShown(); }

// With the second pane shown it takes the last tab and the active pane the tab before it; the tabs
// stay as stored, also when the second pane is the active one.
void SelectAfterLoad(TLayoutTabs* tabs) {
    const int count = tabs->TabCount();
    if (count > 1 && SecondPaneShown()) {
        // With 3 tabs and the second pane shown, that pane browses the third tab's path and index
        // 1 becomes active. With one tab or no second pane the last tab is activated, and with no
        // tabs ActivateTab gets -1.
        TTabLayout::Window->BrowseSecondPaneKeepingTab(tabs->FullPaths()[static_cast<std::size_t>(count - 1)]);
        tabs->ActivateTab(count - 2);
    } else {
        tabs->ActivateTab(count - 1);
    }
}

}  // namespace

std::vector<std::string> TTabLayout::LoadNames(const std::string& fileName) const {
    return NamesOf(fileName, kLayoutsRoot, kLayout);
}

bool TTabLayout::CreateEmptyFile(const std::string& fileName) const { return WriteEmptyFile(fileName, kLayoutsRoot); }

bool TTabLayout::LoadLayout(const std::string& fileName, std::string_view name, TLayoutTabs* tabs) const {
    if (name.empty()) return false;
    const std::unique_ptr<TXMLNode> root = ReadUsable(fileName, kLayoutsRoot);
    if (root == nullptr) return false;
    // Of several layouts with the name, the last one in the file is what remains.
    const TXMLNode* found = nullptr;
    for (const auto& child : root->Children()) {
        if (IsElement(child.get(), kLayout) && NameMatches(child.get(), name)) found = child.get();
    }
    // Tabs are cleared only once a layout has been found, so an unknown name leaves the strip as
    // it was.
    if (found == nullptr) return false;
    {
        // Placed once when all are in: placing the strip again for each tab costs the square of
        // their number.
        const TTabUpdate update(*tabs);
        // The inner scope ends the update before SelectAfterLoad, so the strip is placed before a
        // tab is chosen.
        tabs->ClearAllTabs();
        for (const auto& tab : found->Children()) {
            if (IsElement(tab.get(), kTab)) AppendStoredTab(tabs, tab.get());
        }
    }
    SelectAfterLoad(tabs);
    return true;
}

bool TTabLayout::StoreLayout(const std::string& fileName, std::string_view name,
                             const TLayoutTabs* tabs) const {
    // Raises when there is no data folder or the file cannot be read as the right list; nothing is
    // written then.
    std::unique_ptr<TXMLNode> root = ReadForStore(fileName, kLayoutsRoot, name, "layout");
    const bool previous = HoldsEntryNamed(root.get(), name);
    // Replacing builds the final content first and writes once, so a failed write loses nothing.
    if (previous) root = LayoutsWithout(root.get(), name);
    TXMLNode* layout = AppendChildNode(root.get(), kLayout);
    AppendFieldValue(layout, "name", name);
    // Each tab stores its short and full path at the same index; a list shorter than TabCount
    // gives empty text.
    for (int i = 0; i < tabs->TabCount(); ++i) {
        TXMLNode* tab = AppendChildNode(layout, kTab);
        AppendFieldValue(tab, "shortname", EntryOf(tabs->ShortPaths(), i));
        AppendFieldValue(tab, "longname", EntryOf(tabs->FullPaths(), i));
    }
    SaveNodeToFile(root.get(), fileName);
    // True when the name was new, false when an older entry was replaced.
    return !previous;
}

void TTabLayout::RemoveLayout(const std::string& fileName, std::string_view name) const {
    // A missing or unreadable file is left alone; otherwise the file is rewritten as a clean copy,
    // even when no entry had the name.
    const std::unique_ptr<TXMLNode> root = ReadUsable(fileName, kLayoutsRoot);
    if (root == nullptr) return;
    SaveNodeToFile(LayoutsWithout(root.get(), name).get(), fileName);
}

// Deletes the object itself, so it must have been made with new and must not be used afterwards.
void TTabLayout::Release() { delete this; }

std::vector<std::string> TTabFavorites::LoadNames(const std::string& fileName) const {
    return NamesOf(fileName, kFavoritesRoot, kFavorite);
}

bool TTabFavorites::CreateEmptyFile(const std::string& fileName) const {
    return WriteEmptyFile(fileName, kFavoritesRoot);
}

bool TTabFavorites::OpenFavorite(const std::string& fileName, std::string_view name, TLayoutTabs* tabs) const {
    if (name.empty()) return false;
    const std::unique_ptr<TXMLNode> root = ReadUsable(fileName, kFavoritesRoot);
    if (root == nullptr) return false;
    // Unlike a layout, a favorite is appended to the tabs without clearing or selecting; every
    // entry with the name adds a tab, all within one update.
    bool found = false;
    const TTabUpdate update(*tabs);
    for (const auto& child : root->Children()) {
        if (!IsElement(child.get(), kFavorite) || !NameMatches(child.get(), name)) continue;
        AppendStoredTab(tabs, child.get());
        found = true;
    }
    return found;
}

bool TTabFavorites::StoreFavorite(const std::string& fileName, std::string_view name,
                                  const TLayoutTabs* tabs) const {
    const int selected = tabs->TabIndex();
    // Without a selected tab nothing is read or stored, and false is returned.
    if (selected < 0) return false;
    std::unique_ptr<TXMLNode> root = ReadForStore(fileName, kFavoritesRoot, name, "favorite");
    const bool previous = HoldsEntryNamed(root.get(), name);
    if (previous) root = FavoritesWithout(root.get(), name);
    TXMLNode* favorite = AppendChildNode(root.get(), kFavorite);
    AppendFieldValue(favorite, "name", name);
    // Only the selected tab's short and full path are stored.
    AppendFieldValue(favorite, "shortname", EntryOf(tabs->ShortPaths(), selected));
    AppendFieldValue(favorite, "longname", EntryOf(tabs->FullPaths(), selected));
    SaveNodeToFile(root.get(), fileName);
    return !previous;
}

void TTabFavorites::RemoveFavorite(const std::string& fileName, std::string_view name) const {
    const std::unique_ptr<TXMLNode> root = ReadUsable(fileName, kFavoritesRoot);
    if (root == nullptr) return;
    SaveNodeToFile(FavoritesWithout(root.get(), name).get(), fileName);
}
