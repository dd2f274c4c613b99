// The main window's tab commands: selecting a tab sends the active pane to its folder, browsing in
// the active pane rewrites the selected tab, and the commands that open, copy, close, cycle and
// re-caption tabs.

#include <chrono>
#include <utility>
#include <QToolButton>

#include "app/app_manager.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"

namespace {

std::int64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void TForm1::MakeTabMenu() {
    TAction* closeFromBar = Actions.Find("CloseTabFromTabBar");
    TAction* duplicateFromBar = Actions.Find("DuplicateTabFromTabBar");
    TMenuItem& items = TabSetPopupMenu.Items;
    items.AddAction(*closeFromBar);
    items.AddAction(*duplicateFromBar);
    items.AddAction(*Actions.Find("SpawnNewTab"));
    items.Add("-");
    ArrangeTabs = &items.Add("Toggle Arrange Tab Mode");
    ArrangeTabs->OnClick = [this](TMenuItem*) { ArrangeTabsClick(); };
    items.AddAction(*Actions.Find("ShowLongPaths"));
    items.Add("-");
    items.Add("Close All Tabs").OnClick = [this](TMenuItem*) { CloseAllTabsClick(); };
    TabSet->PopupMenu = &TabSetPopupMenu;

    keys_->SetPopupMenu(TabSet, &TabSetPopupMenu);
}

void TForm1::BindTabEvents() {
    TabSet->OnChanging = [this](TTabControl* sender, bool& allow) { TabSetChanging(sender, allow); };
    TabSet->OnChange = [this](TTabControl* sender) { TabSetChange(sender); };
    TabSet->OnDblClick = [this](TDblClickTabControl* sender) { TabSetDblClick(sender); };
    TabSet->OnMouseDown = [this](TTabControl* sender, TMouseButton button, TShiftState shift, int x, int y) {
        TabSetMouseDown(sender, button, shift, x, y);
    };
    TabSet->OnMouseUp = [this](TTabControl* sender, TMouseButton button, TShiftState shift, int x, int y) {
        TabSetMouseUp(sender, button, shift, x, y);
    };
    TabSet->OnStartDrag = [this](TTabControl*, int x, int y, bool& cancel) { TabSetStartDrag(x, y, cancel); };
    TabSet->OnDragOver = [this](TTabControl*, QObject* source, int x, int y, bool& accept) {
        TabSetDragOver(source, x, y, accept);
    };
    TabSet->OnDragDrop = [this](TTabControl*, QObject*, int x, int y) { TabSetDragDrop(x, y); };
    DropFileTarget = new TDropFileTarget(TabSet->TabArea());
    DropFileTarget->OnDragOver = [this](TDropFileTarget*, TShiftState shift, QPoint point) {
        DropFileTargetDragOver(shift, TabSet->TabArea()->mapTo(TabSet, point));
    };
    PathBox->OnPathChange = [this](TVirtualExplorerCombobox* sender, const TNamespace& folder) {
        PathBoxPathChange(sender, folder);
    };
}

void TForm1::TabSetChanging(TTabControl*, bool& allowChange) {
    TabSet->RememberTabIndex();
    allowChange = true;
}

// The pane moves only when a tab was selected before and the two tabs hold different folders.
void TForm1::TabSetChange(TTabControl*) {
    trace::MethodScope scope("Form1.TabSetChange");
    const int selected = TabSet->TabIndex();
    const int last = TabSet->LastTabIndex;
    const auto& paths = TabSet->FullPaths();
    if (last < 0 || last >= TabSet->TabCount() || selected < 0 ||
        paths[static_cast<std::size_t>(selected)] == paths[static_cast<std::size_t>(last)]) {
        trace::Send("new directory is same as old, skipped change..");
        return;
    }
    ShowSelectedTabFolder();
}

// A folder that is gone leaves the pane where it is, and the tab follows the pane instead, so
// that the strip and the pane never disagree.
void TForm1::ShowSelectedTabFolder() {
    const int selected = TabSet->TabIndex();
    if (selected < 0) return;
    const auto tabFolder = [&] { return TabSet->FullPaths()[static_cast<std::size_t>(selected)]; };
    // The pane reaching the folder rewrites the tab through the path box already.
    PathBox->SetPath(tabFolder());
    if (tabFolder() == PathBox->Path()) return;
    if (const TNamespace* shown = PathBox->SelectedNamespace()) PathBoxPathChange(PathBox, *shown);
}

void TForm1::PathBoxPathChange(TVirtualExplorerCombobox*, const TNamespace&) {
    trace::MethodScope scope("Form1.PathBoxChange");
    const TNamespace* folder = PathBox->SelectedNamespace();
    if (folder == nullptr || tabKeepsFolder_) return;
    trace::SendFmt("Changing pathbox path to [%s]", {folder->ParsingName()});
    TabSet->ChangeCurrentTab(*folder);
    TabSet->SetPIDL(TabSet->TabIndex(), PathBox->AbsolutePIDL());
}

void TForm1::BrowseKeepingTab(TVirtualExplorerEasyListview* pane, const std::string& path) {
    const bool kept = std::exchange(tabKeepsFolder_, true);
    try {
        pane->BrowseToPath(path, true);
    } catch (...) {
        tabKeepsFolder_ = kept;
        throw;
    }
    tabKeepsFolder_ = kept;
}

void TForm1::SpawnNewTabExecute() {
    trace::MethodScope scope("Form1.SpawnNewTab");
    // The preference holds the folder's display name and, as its second value, its parsing name.
    const TKivroPref folder = Prefs->GetPref("NewTabDefaultFolder");
    const std::string fullPath = PrefText(folder.Value2);
    TabSet->InternalAddTab(PrefText(folder.Value), fullPath, ItemListFromPath(fullPath));
    TabSet->ActivateTab(TabSet->TabCount() - 1);
}

void TForm1::AppFrameDblClick() { SpawnNewTabExecute(); }

void TForm1::DuplicateTabExecute() { TabSet->DuplicateTab(TabSet->TabIndex()); }

// A double click on a tab copies it; where there is no tab it opens a new one.
void TForm1::TabSetDblClick(TDblClickTabControl*) {
    const QPoint point = TabSet->DblClickPoint();
    if (TabSet->IndexOfTabAt(point.x(), point.y()) < 0) {
        AppFrameDblClick();
    } else {
        DuplicateTabExecute();
    }
}

void TForm1::CloseCurrentTabExecute() { TabSet->CloseTab(); }

void TForm1::CloseAllTabsClick() {
    TabSet->ClearAllTabs();
    SpawnNewTabExecute();
}

void TForm1::CycleTabsExecute() { TabSet->ActivateTab(TabSet->TabIndex() + 1); }

void TForm1::RenameTabExecute() { TabSet->RenameTab(); }

void TForm1::ShowLongPathsExecute() {
    const bool value = Settings->ToggleShowLongPaths();
    Actions.Find("ShowLongPaths")->Checked = value;
    TabSet->SetShowLongPaths(value);
    Settings->Apply();
}

void TForm1::CycleTabOrientationExecute() {
    static constexpr TTabPosition kNext[] = {tpBottom, tpLeft, tpRight, tpTop};
    TabSet->SetTabPosition(kNext[TabSet->TabPosition()]);
}

void TForm1::TabSetMouseDown(TTabControl*, TMouseButton button, TShiftState, int x, int y) {
    if (button == mbRight) TabSet->TabClickedAt(x, y);
}

void TForm1::TabSetMouseUp(TTabControl*, TMouseButton button, TShiftState, int x, int y) {
    if (button == mbMiddle) TabSet->CloseTabAt(x, y);
}

void TForm1::DuplicateTabFromTabBarExecute() { TabSet->DuplicateTab(TabSet->TabClicked); }

void TForm1::CloseTabFromTabBarExecute() { TabSet->CloseTabIndex(TabSet->TabClicked); }

void TForm1::ArrangeTabsClick() {
    ArrangeTabs->Checked = !ArrangeTabs->Checked;
    TabSet->SetDragMode(ArrangeTabs->Checked ? dmAutomatic : dmManual);
    // The strip's own captions only: the control also holds the panes, which would take the font.
    QWidget* captions = TabSet->TabArea();
    QFont font = captions->font();
    font.setItalic(ArrangeTabs->Checked);
    captions->setFont(font);
}

void TForm1::TabSetStartDrag(int x, int y, bool& cancel) {
    TabSet->DragStartIndex = TabSet->IndexOfTabAt(x, y);
    TabSet->StartTabDragX = x;
    TabSet->StartTabDragY = y;
    cancel = TabSet->DragStartIndex < 0;
}

void TForm1::TabSetDragOver(QObject* source, int x, int y, bool& accept) {
    if (x != TabSet->StartTabDragX || y != TabSet->StartTabDragY) TabSet->SetDragCursor(Qt::DragMoveCursor);
    accept = source == TabSet && TabSet->IndexOfTabAt(x, y) >= 0;
}

// Dropped where it began, the tab is only selected and the pane stays; elsewhere the dragged tab
// moves to the drop position and is activated there.
void TForm1::TabSetDragDrop(int x, int y) {
    const int dropIndex = TabSet->IndexOfTabAt(x, y);
    if (dropIndex == TabSet->DragStartIndex) {
        TabSet->SetTabIndex(dropIndex);
    } else {
        TabSet->MoveTab(TabSet->DragStartIndex, dropIndex);
        TabSet->ActivateTab(dropIndex);
    }
    TabSet->SetDragCursor(Qt::ArrowCursor);
}

// A file drag that stays on another tab for DragSwitchDelay milliseconds switches to that tab,
// so the files can be dropped into its folder.
void TForm1::DropFileTargetDragOver(TShiftState, QPoint point) {
    if (!Settings->GetValue("SwitchTabsOnDrag")) return;
    const int hovered = TabSet->IndexOfTabAt(point.x(), point.y());
    if (hovered < 0 || hovered == TabSet->TabIndex()) {
        TabSet->DragSwitchTab = -1;
        TabSet->SetDragCursor(Qt::ForbiddenCursor);
        return;
    }
    const std::int64_t now = MonotonicMilliseconds();
    if (hovered != TabSet->DragSwitchTab) {
        TabSet->DragSwitchTab = hovered;
        TabSet->DragSwitchTickCount = now + TabSet->DragSwitchDelay;
        return;
    }
    if (now > TabSet->DragSwitchTickCount) {
        TabSet->DragSwitchTickCount = 0;
        TabSet->ActivateTab(hovered);
        TabSet->DragSwitchTab = -1;
    }
}
