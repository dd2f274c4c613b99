#pragma once

// The user's saved tab sets (layouts.xml) and saved folders (favorites.xml). Nothing is cached:
// every operation reads its file whole and every change writes it whole, at once.
//
// Names compare with the letters A-Z lowered on both sides and nothing else folded. A store that
// cannot keep an entry raises an Exception naming the file: the file is not a layouts (favorites)
// file, or it cannot be created or replaced (EFCreateError). The file is then left as it was. An
// empty file name (no data folder) reads as a missing file, and a store raises without writing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shell_item.h"

// A tab strip as the stores open layouts and favourites into it and store them from it; the main
// window's tab strip is one. Each tab holds a folder's short and full name.
class TLayoutTabs {
public:
    virtual ~TLayoutTabs() = default;

    virtual int TabCount() const = 0;
    virtual int TabIndex() const = 0;  // -1 when no tab is selected
    virtual const std::vector<std::string>& ShortPaths() const = 0;
    virtual const std::vector<std::string>& FullPaths() const = 0;
    // Changes between the two are placed together at the end; calls nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void ClearAllTabs() = 0;
    virtual void InternalAddTab(const std::string& shortName, const std::string& fullPath,
                                std::optional<ItemId> itemIdList) = 0;
    virtual bool ActivateTab(int index) = 0;
};

// The window whose second pane a loaded layout fills. The main window lends one to the store while
// it exists (TTabLayout::Window).
class TLayoutWindow {
public:
    virtual ~TLayoutWindow() = default;
    virtual bool SecondPaneShown() const = 0;
    // Sends the second pane to a folder while the selected tab keeps its own.
    virtual void BrowseSecondPaneKeepingTab(const std::string& path) = 0;
};

class TTabLayout {
public:
    // Every layout's name in file order, duplicates kept; empty for a missing or unusable file.
    std::vector<std::string> LoadNames(const std::string& fileName) const;
    // Writes a file holding no layouts; true when the file exists afterwards.
    bool CreateEmptyFile(const std::string& fileName) const;
    // Replaces the strip's tabs by the named layout's and selects one of them; with more than one
    // tab and the window's second pane shown, that pane shows the last tab and the tab before
    // it is selected. False, with the strip untouched, when no layout of that name is stored.
    bool LoadLayout(const std::string& fileName, std::string_view name, TLayoutTabs* tabs) const;
    // Stores every tab of the strip under the name, at the end of the file, in place of any entry
    // of that name; true when the name was new.
    bool StoreLayout(const std::string& fileName, std::string_view name, const TLayoutTabs* tabs) const;
    // Rewrites the file without the layouts of that name; a missing or unusable file stays as it is.
    void RemoveLayout(const std::string& fileName, std::string_view name) const;
    // Frees a store made with new.
    void Release();

    // The window a loaded layout fills the second pane of; null while there is none.
    static TLayoutWindow* Window;
};

class TTabFavorites {
public:
    std::vector<std::string> LoadNames(const std::string& fileName) const;
    bool CreateEmptyFile(const std::string& fileName) const;
    // Appends one tab per favourite of that name after the existing tabs and selects nothing;
    // true when one was found.
    bool OpenFavorite(const std::string& fileName, std::string_view name, TLayoutTabs* tabs) const;
    // Stores the strip's selected tab under the name, in place of any entry of that name; true when
    // the name was new. With no tab selected nothing changes and the result is false.
    bool StoreFavorite(const std::string& fileName, std::string_view name, const TLayoutTabs* tabs) const;
    void RemoveFavorite(const std::string& fileName, std::string_view name) const;
};

// Made by the start-up load, freed by the last clean-up.
extern TTabLayout* Layouts;
extern TTabFavorites* Favorites;
