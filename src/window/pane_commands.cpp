// The pane commands that act on files: New Folder, Paste and Folder Properties, the pane menu's
// opening (what may be made or pasted where), and the New menu's target folder.

#include "config/app_manager.h"
#include "platform/explorer/properties_dialog.h"
#include "platform/shell/file_clipboard.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"

void TForm1::MakePaneMenu() {
    TAction* newFolder = &Actions.Add("CreateNewFolder", "New Folder", ShortCut('F', scAlt), "kivroCuts");
    newFolder->Hint = "Create a new folder in the directory of the active file browser.";
    newFolder->OnExecute = [this](TAction*) { CreateNewFolderExecute(); };
    TAction* properties = &Actions.Add("FolderProperties", "Folder Properties", ShortCut(0x77), "kivroCuts");
    properties->Hint = "View the folder properties of the active browser directory.";
    properties->OnExecute = [this](TAction*) { FolderPropertiesExecute(); };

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
