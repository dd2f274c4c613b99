// The main window's handlers of the panes' events: a press makes its pane the active one, a
// middle press on a folder opens it as a new tab, a double click on empty space goes up, Space
// selects, the incremental search never stops on the selected item, and each pane's watched folder
// follows the folder it shows.

#include <QString>

#include "app/app_manager.h"
#include "config/settings_store.h"
#include "platform/framework/exceptions.h"
#include "platform/shell/change_notifier.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"
#include "window/status_info.h"

void TForm1::BindPaneEvents(TVirtualExplorerEasyListview* pane) {
    pane->OnMouseDown = [this](TVirtualExplorerEasyListview* sender, TMouseButton button, TShiftState shift, int x, int y) {
        BrowserMouseDown(sender, button, shift, x, y);
    };
    pane->OnItemMouseDown = [this](TVirtualExplorerEasyListview* sender, TEasyItem item, TCommonMouseButton button) {
        BrowserItemMouseDown(sender, item, button);
    };
    pane->OnMouseUp = [this](TVirtualExplorerEasyListview* sender, TMouseButton button, TShiftState shift, int x, int y) {
        BrowserMouseUp(sender, button, shift, x, y);
    };
    pane->OnDblClick = [this](TVirtualExplorerEasyListview* sender, TMouseButton button, QPoint point) {
        BrowserDblClick(sender, button, point);
    };
    pane->OnKeyAction = [this](TVirtualExplorerEasyListview* sender, int& key, TShiftState shift) {
        BrowserKeyAction(sender, key, shift);
    };
    pane->OnIncrementalSearch = [this](TEasyItem item, const std::string& text) {
        return BrowserIncrementalSearch(item, text);
    };
    pane->OnContextMenu = [this](TVirtualExplorerEasyListview* sender, QPoint point, bool& handled) {
        BrowserContextPopup(sender, point, handled);
    };
    pane->OnEnumFolder = [this](FolderBrowser* sender, const TNamespace& item, bool& allowAsChild) {
        BrowserEnumFolder(sender, item, allowAsChild);
    };
    pane->OnEnumFinished = [this](FolderBrowser* sender) { BrowserEnumFinished(sender); };
    pane->OnRootRebuild = [this](FolderBrowser* sender) { BrowserRootRebuild(sender); };
    pane->OnOLEDragEnter = [this](TVirtualExplorerEasyListview* sender) { Browser1OLEDragEnter(sender); };
    pane->OnOLEDragEnd = [this](TVirtualExplorerEasyListview* sender) { Browser1OLEDragEnd(sender); };
    pane->OnItemSelectionsChanged = [this](TVirtualExplorerEasyListview* sender) {
        BrowserItemSelectionsChanged(sender);
    };
    pane->OnShellNotify = [this](FolderBrowser* sender) { BrowserShellNotify(sender); };
}

void TForm1::BrowserMouseDown(TVirtualExplorerEasyListview* sender, TMouseButton, TShiftState, int x, int y) {
    trace::Send("MouseDown");
    FocusBrowser(sender->Tag, false, false);
    const QPoint offset = sender->ScrollOffset();
    AppManager->SetMouseDownPoint(x + offset.x(), y + offset.y());
}

void TForm1::BrowserItemMouseDown(TVirtualExplorerEasyListview*, TEasyItem item, TCommonMouseButton button) {
    trace::Send("ItemMouseDown");
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    if (!item.PointOnItem(AppManager->GetMouseDownPoint())) return;
    if (button == cmbRight) {
        for (TEasyItem selected = pane->FirstSelectedItem(); selected; selected = pane->NextSelectedItem(selected)) {
            if (selected == item) return;  // a multiple selection that holds it stays
        }
        pane->ClearSelection();
        item.SetSelected(true);
    } else if (button == cmbMiddle) {
        AppManager->SetItemMiddleDown();
        const TNamespace* folder = pane->ItemNamespace(item);
        if (folder != nullptr && folder->IsFolder()) {
            TabSet->AddTab(*folder);
            AppManager->SetTabSpawned();
        }
    }
}

void TForm1::BrowserMouseUp(TVirtualExplorerEasyListview*, TMouseButton button, TShiftState, int x, int y) {
    trace::SendFmt("MouseUp [OnItem=%d]", {AppManager->IsItemMiddleDown() ? 1 : 0});
    if (AppManager->TakeTabSpawned()) {
        trace::Send("middle clicked folder to spawn new tab..");
        TabSet->ActivateTab(TabSet->TabCount() - 1);
    }
    if (button == mbMiddle && !AppManager->IsItemMiddleDown()) {
        TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
        if (pane->CurrentFolder().CopyAllowed()) {
            const QPoint screen = pane->ClientToScreen(QPoint(x, y));
            VirtualShellNewMenu->Popup(screen.x(), screen.y());
        }
    }
    AppManager->ClearItemMiddleDown();
}

void TForm1::BrowserDblClick(TVirtualExplorerEasyListview* sender, TMouseButton button, QPoint) {
    if (button != mbLeft || sender->SelectionCount() != 0) return;
    sender->BrowseUpOneLevel();
    Abort();
}

// Space selects the focused item; Ctrl+Space toggles it.
void TForm1::BrowserKeyAction(TVirtualExplorerEasyListview* sender, int& key, TShiftState shift) {
    if (key != 32 || (shift & (ssShift | ssAlt)) != 0) return;
    TEasyItem focused = sender->FocusItem();
    if (!focused) return;
    focused.SetSelected(!(focused.Selected() && (shift & ssCtrl)));
}

// The item selected so far never matches, so typing the same letter again moves on.
int TForm1::BrowserIncrementalSearch(TEasyItem item, const std::string& text) {
    const std::string caption = item.Caption();
    const TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    for (const std::string& selected : {pane->FirstSelectedParsingName(), pane->FirstSelectedNameInFolder()}) {
        if (!selected.empty() && caption.find(selected) != std::string::npos) return -1;
    }
    const QString typed = QString::fromStdString(text);
    const QString cut = QString::fromStdString(caption).left(static_cast<int>(typed.size()));
    return typed.compare(cut, Qt::CaseInsensitive);
}

// Before the pane's menu shows: it belongs to the pane it was opened on, and its grouping and
// view items tell that pane's state.
void TForm1::BrowserContextPopup(TVirtualExplorerEasyListview* sender, QPoint, bool&) {
    FocusBrowser(sender->Tag, false, false);
    AppManager->BuildGroupByMenu();
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    ToggleGroups->Checked = pane->Grouped();
    ExpandAll->Enabled = CollapseAll->Enabled = ToggleGroups->Checked;
    CheckRadioItemByTag(*IconsViewOption->Parent, pane->View());
}

// The bar shows the active pane whichever pane finished; after Up, the folder that was left is
// selected once the parent is listed in the active pane.
void TForm1::BrowserEnumFinished(FolderBrowser* sender) {
    if (StatusInfo != nullptr) StatusInfo->UpdateStatus(false, -1);
    if (sender != Browsers[ActiveBrowserIdx] || !AppManager->IsUpDirPending()) return;
    AppManager->ClearUpDirPending();
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    TEasyItem left = pane->ItemForPath(AppManager->GetReselectName());
    if (!left) return;
    pane->ClearSelection();
    left.SetSelected(true);
    left.SetFocused(true);
    left.ScrollIntoView();
}

void TForm1::BrowserRootRebuild(FolderBrowser* sender) {
    // Another folder in the active pane before the parent was listed: the folder left by Up is
    // no longer what the user looks for.
    if (sender == Browsers[ActiveBrowserIdx]) AppManager->ClearUpDirPending();
    try {
        GlobalChangeNotifier().SetControlWatchFolder(sender, sender->CurrentFolder().ParsingName());
    } catch (...) {
        // A folder that cannot be watched is still shown.
    }
}

void TForm1::Browser1OLEDragEnter(TVirtualExplorerEasyListview* sender) {
    sender->SetCursor(TVirtualExplorerEasyListview::crDrag);
}

void TForm1::Browser1OLEDragEnd(TVirtualExplorerEasyListview* sender) {
    sender->SetCursor(TVirtualExplorerEasyListview::crDefault);
}

void TForm1::PathBoxInvalidEntry(TVirtualExplorerCombobox*, const std::string&) {
    trace::Send("Form1->PathBoxInvalidEntry");
    trace::AddSeparator();
}

void TForm1::CycleFocusExecute() { FocusBrowser(ActiveBrowserIdx + 1, false, false); }

// The switch decides; applying the switches shows or hides the second pane's frame.
void TForm1::ToggleSecondPaneExecute() {
    Settings->SetValue("DualPanes", !Settings->GetValue("DualPanes"));
    Settings->Apply();
}
