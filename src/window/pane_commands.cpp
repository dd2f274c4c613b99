// The commands given to the active pane: New Folder, Paste and Folder Properties with the pane
// menu's opening (what may be made or pasted where) and the New menu's target folder; view, sort,
// grouping, font size, refresh, up, history, focus and the recycle bin.

#include "config/app_manager.h"
#include "platform/explorer/properties_dialog.h"
#include "platform/shell/file_clipboard.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"
#include "window/shell_utils.h"

void TForm1::MakePaneMenu() {
    TAction* properties = Actions.Find("FolderProperties");
    TMenuItem& items = BrowserPopup.Items;
    NewFolderMenuItem = &items.Add("New Folder", ShortCut('F', scAlt));
    NewFolderMenuItem->OnClick = [this](TMenuItem*) { CreateNewFolderExecute(); };
    PasteMenuItem = &items.Add("Paste", ShortCut('V', scCtrl));
    PasteMenuItem->OnClick = [this](TMenuItem*) { PasteMenuItemClick(); };
    items.Add("-");
    items.AddAction(*properties);
    BrowserPopup.OnPopup = [this](TPopupMenu*) { BrowserPopupPopup(); };
    for (TVirtualExplorerEasyListview* pane : {Browser1, Browser2}) {
        pane->PopupMenu = &BrowserPopup;
        keys_->SetPopupMenu(pane, &BrowserPopup);
    }

    VirtualShellNewMenu = new TVirtualShellNewMenu(this);
    VirtualShellNewMenu->NewFolderItem = true;
    VirtualShellNewMenu->NewShortcutItem = true;
    VirtualShellNewMenu->WarnOnOverwrite = true;
    VirtualShellNewMenu->OnCreateNewFile = [this](TVirtualShellNewMenu* sender, const std::string& item,
                                                  std::string& targetPath) {
        VirtualShellNewMenuCreateNewFile(sender, item, targetPath);
    };
    // What the menu made is shown selected in the active pane, and a folder is renamed in place.
    VirtualShellNewMenu->OnItemCreated = [](const std::string& made, bool isFolder) {
        TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
        if (isFolder) {
            pane->EditWhenListed(made);
        } else {
            pane->BrowseToPath(made, true);
        }
    };
}

// New Folder and Paste are offered only where new items may be made.
void TForm1::BrowserPopupPopup() {
    const TNamespace& folder = Browsers[ActiveBrowserIdx]->CurrentFolder();
    const bool makeable = folder.CopyAllowed() || folder.IsDesktopFolder();
    NewFolderMenuItem->Enabled = makeable;
    PasteMenuItem->Enabled = makeable && ClipboardHasFiles();
}

void TForm1::CreateNewFolderExecute() {
    const int tab = TabSet->TabIndex();
    if (tab < 0 || tab >= static_cast<int>(TabSet->FullPaths().size())) return;
    Browsers[ActiveBrowserIdx]->NewFolderInPath(TabSet->FullPaths()[static_cast<std::size_t>(tab)]);
}

void TForm1::PasteMenuItemClick() { Browsers[ActiveBrowserIdx]->PasteIntoCurrentFolder(); }

void TForm1::FolderPropertiesExecute() { ShowPropertiesDialog(Browsers[ActiveBrowserIdx]->CurrentFolder(), this); }

void TForm1::VirtualShellNewMenuCreateNewFile(TVirtualShellNewMenu*, const std::string&, std::string& targetPath) {
    targetPath = Browsers[ActiveBrowserIdx]->CurrentFolder().ParsingName();
}

// ---- view, sort, grouping, font size, refresh, up, history, focus, recycle bin --------------------

// Icons, Small Icons, List, Details, Thumbnails, Tile, Film Strip and round again; Grid, reached
// only from the view menus, goes on to Icons as Film Strip does.
void TForm1::CycleViewExecute() {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    pane->SetView(pane->View() >= 6 ? 0 : pane->View() + 1);
}

// Never back to "no order": only the menu's "None" sets that.
void TForm1::CycleSortOrderExecute() {
    TEasyColumn column = Browsers[ActiveBrowserIdx]->FocusedColumnOrFirst();
    if (!column) return;
    column.SetSortDirection(column.SortDirection() == esdAscending ? esdDescending : esdAscending);
}

void TForm1::EnableGroupingExecute() {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    pane->SetGrouped(!pane->Grouped());
}

void TForm1::GroupingExpandAllExecute() { Browsers[ActiveBrowserIdx]->ExpandAllGroups(); }

void TForm1::GroupingCollapseAllExecute() { Browsers[ActiveBrowserIdx]->CollapseAllGroups(); }

// Up to 17, then round to 4.
void TForm1::CycleFontSizeExecute() {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    pane->SetFontSize(pane->FontSize() > 16 ? 4 : pane->FontSize() + 1);
}

void TForm1::RefreshBrowserExecute() { Browsers[ActiveBrowserIdx]->RefreshFolder(); }

void TForm1::UpDirectoryExecute() {
    trace::AddSeparator();
    AppManager->SetUpDirPending();
    Browsers[ActiveBrowserIdx]->BrowseUpOneLevel();
}

void TForm1::HistoryBackExecute() {
    trace::AddSeparator();
    History->HistoryStepBack();
}

void TForm1::HistoryForwardExecute() {
    trace::AddSeparator();
    History->HistoryStepForward();
}

// A hidden path box cannot take the focus: nothing happens then.
void TForm1::FocusPathBoxExecute() {
    if (PathBox->isVisible()) PathBox->setFocus();
}

void TForm1::EmptyRecycleExecute() { EmptyRecycleBin(); }
