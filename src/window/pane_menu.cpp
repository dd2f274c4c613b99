// The panes' menu and the view button's menu: what they hold, and what their opening handlers tick
// and enable for the active pane. Items with keys of their own run their commands directly, so
// those keys keep working in a pane after the actions were given other shortcuts.

#include <QToolButton>
#include <array>
#include <vector>

#include "app/app_manager.h"
#include "platform/shell/file_clipboard.h"
#include "window/main_form.h"

TMenuItem* GroupByItems[10] = {};

namespace {

constexpr int vkF5 = 116, vkF8 = 119, vkF10 = 121;
constexpr int kGroupingRadioGroup = 1;

TMenuItem& RadioItem(TMenuItem& submenu, const char* caption, int tag, int groupIndex = 0) {
    TMenuItem& item = submenu.Add(caption);
    item.Tag = tag;
    item.RadioItem = true;
    item.GroupIndex = groupIndex;
    return item;
}

// The view items of one menu, in view-style order, each kept in its place of `items`.
void AddViewItems(TForm1& form, TMenuItem& submenu, const char* thumbnailsCaption,
                  const std::array<TMenuItem**, 8>& items) {
    const char* const captions[] = {"Icons",          "Small Icons", "List",       "Details",
                                    thumbnailsCaption, "Tile",        "Film Strip", "Grid"};
    for (int view = 0; view < 8; ++view) {
        TMenuItem& item = RadioItem(submenu, captions[view], view);
        item.OnClick = [&form](TMenuItem* sender) { form.ChangeViewExecute(sender->Tag); };
        *items[static_cast<std::size_t>(view)] = &item;
    }
}

}  // namespace

void TForm1::MakePaneMenu() {
    TMenuItem& items = BrowserPopup.Items;
    TMenuItem& view = items.Add("View");
    AddViewItems(*this, view, "Thumbnail",
                 {&IconsViewOption, &SmallIconsViewOption, &ListViewOpton, &ReportViewOption, &ThumbnailsViewOption,
                  &TileViewOption, &FilmstripViewOption, &GridViewOption});

    TMenuItem& sort = items.Add("Sort");
    SortAscendingMenuItem = &RadioItem(sort, "Ascending", esdAscending);
    SortDescendingMenuItem = &RadioItem(sort, "Descending", esdDescending);
    SortNoneMenuItem = &RadioItem(sort, "None", esdNone);
    for (TMenuItem* item : {SortAscendingMenuItem, SortDescendingMenuItem, SortNoneMenuItem}) {
        item->OnClick = [this](TMenuItem* sender) { SortOrderClick(sender); };
    }

    TMenuItem& grouping = items.Add("Grouping");
    const char* const columnCaptions[10] = {"Name", "Size", "Modified", "Type", "Attributes", "", "", "", "", ""};
    for (int i = 0; i < 10; ++i) GroupByItems[i] = &RadioItem(grouping, columnCaptions[i], i, kGroupingRadioGroup);
    GroupByNone = &RadioItem(grouping, "None", -1, kGroupingRadioGroup);
    GroupByNone->Checked = true;
    for (TMenuItem* item : GroupByItems) item->OnClick = [this](TMenuItem* sender) { GroupingArrangeBy(sender); };
    GroupByNone->OnClick = [this](TMenuItem* sender) { GroupingArrangeBy(sender); };
    grouping.Add("-");
    ExpandAll = &grouping.Add("Expand All");
    ExpandAll->OnClick = [this](TMenuItem*) { GroupingExpandAllExecute(); };
    CollapseAll = &grouping.Add("Collapse All");
    CollapseAll->OnClick = [this](TMenuItem*) { GroupingCollapseAllExecute(); };
    ToggleGroups = &grouping.Add("Toggle Groups");
    ToggleGroups->Visible = false;
    ExpandAll->Enabled = CollapseAll->Enabled = false;

    items.Add("-");
    CloseTab1 = &items.AddAction(*Actions.Find("CloseCurrentTab"));
    TMenuItem& actions = items.Add("Actions");
    ab1 = &actions.Add("New Tab", ShortCut('N', scAlt));
    ab1->OnClick = [this](TMenuItem*) { SpawnNewTabExecute(); };
    abThisFolder1 = &actions.Add("Duplicate Tab", ShortCut('D', scAlt));
    abThisFolder1->OnClick = [this](TMenuItem*) { DuplicateTabExecute(); };
    NewFolderMenuItem = &actions.Add("New Folder", ShortCut('F', scAlt));
    NewFolderMenuItem->OnClick = [this](TMenuItem*) { CreateNewFolderExecute(); };
    EmptyRecycleBin1 = &actions.AddAction(*Actions.Find("EmptyRecycle"));
    OpenDOSwindow1 = &actions.Add("Open DOS Prompt", ShortCut(vkF10));
    // The prompt's handler belongs to the action; the item runs it whatever the action's key and
    // enabled state are.
    OpenDOSwindow1->OnClick = [prompt = Actions.Find("OpenDOSPrompt")](TMenuItem*) {
        if (prompt->OnExecute) prompt->OnExecute(prompt);
    };
    RenameTab1 = &actions.Add("Rename Tab", ShortCut('R', scAlt));
    RenameTab1->Visible = false;
    RenameTab1->OnClick = [this](TMenuItem*) { RenameTabExecute(); };

    items.Add("-");
    PasteMenuItem = &items.Add("Paste", ShortCut('V', scCtrl));
    PasteMenuItem->OnClick = [this](TMenuItem*) { PasteMenuItemClick(); };
    RefreshView = &items.Add("Refresh", ShortCut(vkF5));
    RefreshView->OnClick = [this](TMenuItem*) { RefreshBrowserExecute(); };
    items.Add("-");
    ComputerPropertySheet1 = &items.Add("Folder Properties", ShortCut(vkF8));
    ComputerPropertySheet1->OnClick = [this](TMenuItem*) { FolderPropertiesExecute(); };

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
    MakeViewPopup();
}

// A right click on the view button offers every view; a left click still cycles.
void TForm1::MakeViewPopup() {
    AddViewItems(*this, ViewPopup.Items, "Thumbnails",
                 {&IconsViewDDOption, &SmallIconsViewDDOption, &ListViewDDOption, &ReportViewDDOption,
                  &ThumbnailsViewDDOption, &TileViewDDOption, &FilmStripViewDDOption, &GridViewDDOption});
    ViewBitBtn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ViewBitBtn, &QWidget::customContextMenuRequested, this, [this](QPoint position) {
        ViewBitBtnContextPopup();
        ShowPopupMenu(ViewPopup, ViewBitBtn->mapToGlobal(position), ViewBitBtn);
    });
}

// New Folder and Paste are offered only where new items may be made and would be listed (the
// desktop without a folder of its own would hide them in the home folder); the sort item shows the
// direction of the column the sort commands act on.
void TForm1::BrowserPopupPopup() {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    const bool makeable = pane->CurrentFolder().CopyAllowed();
    NewFolderMenuItem->Enabled = makeable;
    PasteMenuItem->Enabled = makeable && ClipboardHasFiles();
    CheckRadioItemByTag(*SortNoneMenuItem->Parent, pane->FocusedColumnOrFirst().SortDirection());
}

void TForm1::ViewBitBtnContextPopup() { CheckRadioItemByTag(ViewPopup.Items, Browsers[ActiveBrowserIdx]->View()); }
