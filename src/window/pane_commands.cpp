// The commands given to the active pane: New Folder, Paste and Folder Properties and the New
// menu's target folder; view, sort, grouping, font size, refresh, up, history, focus and the
// recycle bin.

#include "app/app_manager.h"
#include "platform/explorer/properties_dialog.h"
#include "platform/shell/shell_utils.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"

// In the folder the active pane shows, as the New menu does: the selected tab may hold another
// folder after it was closed, or none at all.
void TForm1::CreateNewFolderExecute() {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    // As the menu item, the action makes nothing where the pane would not list it.
    if (!pane->CurrentFolder().ListsFileSystemFolder()) return;
    pane->NewFolderInPath(pane->CurrentFolder().FileSystemFolder());
}

void TForm1::PasteMenuItemClick() { Browsers[ActiveBrowserIdx]->PasteIntoCurrentFolder(); }

void TForm1::FolderPropertiesExecute() { ShowPropertiesDialog(Browsers[ActiveBrowserIdx]->CurrentFolder(), this); }

void TForm1::VirtualShellNewMenuCreateNewFile(TVirtualShellNewMenu*, const std::string&, std::string& targetPath) {
    targetPath = Browsers[ActiveBrowserIdx]->CurrentFolder().ParsingName();
}

// ---- view, sort, grouping, font size, refresh, up, history, focus, recycle bin --------------------

void TForm1::ChangeViewExecute(int view) { Browsers[ActiveBrowserIdx]->SetView(view); }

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

void TForm1::SortOrderClick(TMenuItem* sender) {
    Browsers[ActiveBrowserIdx]->FocusedColumnOrFirst().SetSortDirection(static_cast<TEasySortDirection>(sender->Tag));
}

// The item's Tag is the column to group by, -1 for none. "None" keeps the grouping column, so
// grouping again without a column choice comes back to it.
void TForm1::GroupingArrangeBy(TMenuItem* sender) {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    const int column = sender->Tag;
    if (column == -1) {
        pane->SetGrouped(false);
        GroupByNone->SetChecked(true);
        return;
    }
    if (pane->Grouped() && pane->GroupingColumn() == column) return;
    if (!pane->Grouped()) {
        pane->SetGrouped(true);
        ToggleGroups->Checked = true;
        ExpandAll->Enabled = CollapseAll->Enabled = true;
    }
    sender->SetChecked(true);
    pane->SetGroupingColumn(column);
    if (pane->GroupingColumn() != column) GroupingArrangeByNone();  // the pane refused the column
}

void TForm1::GroupingArrangeByNone() {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    pane->SetGrouped(false);
    pane->SetGroupingColumn(-1);
    ToggleGroups->Checked = false;
    ExpandAll->Enabled = CollapseAll->Enabled = false;
    GroupByNone->SetChecked(true);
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

// The folder left is selected once the parent is listed (BrowserEnumFinished). On the desktop
// nothing is listed, so nothing is left waiting.
void TForm1::UpDirectoryExecute() {
    trace::AddSeparator();
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    const std::string left = pane->CurrentFolder().ParsingName();
    pane->BrowseUpOneLevel();
    if (pane->CurrentFolder().ParsingName() == left) return;
    AppManager->SetReselectName(left);
    AppManager->SetUpDirPending();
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
