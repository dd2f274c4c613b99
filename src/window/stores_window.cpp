#include "window/stores_window.h"

#include <QApplication>
#include <QComboBox>
#include <QSplitter>

#include "app/app_manager.h"
#include "platform/docking/toolbar_boxes.h"
#include "window/main_form.h"
#include "window/tray_icon.h"
#include "window/window_placement.h"

namespace {

void SetHiddenFilesShown(TVirtualExplorerEasyListview& pane, bool shown) {
    const TFileObjects objects = pane.FileObjects();
    pane.SetFileObjects(shown ? objects | foHidden : objects & ~foHidden);
}

}  // namespace

TStoresWindow::TStoresWindow(TForm1& form) : form_(form) {
    TKivroSettings::Window = this;
    TKivroPrefs::Window = this;
    TTabLayout::Window = this;
}

TStoresWindow::~TStoresWindow() {
    if (TKivroSettings::Window == this) TKivroSettings::Window = nullptr;
    if (TKivroPrefs::Window == this) TKivroPrefs::Window = nullptr;
    if (TTabLayout::Window == this) TTabLayout::Window = nullptr;
}

TWindowPlacement TStoresWindow::Placement(bool locked) const { return PlacementOfWindow(form_, locked); }

std::optional<bool> TStoresWindow::LockItemTicked() const {
    if (form_.LockToolbars == nullptr) return std::nullopt;
    return form_.LockToolbars->Checked;
}

void TStoresWindow::KeepTitleBarReachable(TWindowPlacement& placement) const {
    ::KeepTitleBarReachable(placement, form_);
}

void TStoresWindow::MoveLeft(int left) { ::MoveLeft(form_, left); }
void TStoresWindow::MoveTop(int top) { ::MoveTop(form_, top); }
void TStoresWindow::ResizeWidth(int width) { ::ResizeWidth(form_, width); }
void TStoresWindow::ResizeHeight(int height) { ::ResizeHeight(form_, height); }
void TStoresWindow::SetRightFrameWidth(int width) { ::SetRightFrameWidth(form_, width); }
void TStoresWindow::SetPathBoxWidth(int width) { SetToolbarBoxWidth(*form_.PathBox, width); }
void TStoresWindow::SetFilterBoxWidth(int width) { SetToolbarBoxWidth(*form_.FilterBox, width); }
void TStoresWindow::SetLayoutsListWidth(int width) { SetToolbarBoxWidth(*form_.LayoutsList, width); }
void TStoresWindow::SetFavoritesListWidth(int width) { SetToolbarBoxWidth(*form_.FavoritesList, width); }

// The lock item flips its tick when clicked: it is set to the opposite first.
void TStoresWindow::TickLockItem(bool locked) {
    if (form_.LockToolbars == nullptr) return;
    form_.LockToolbars->Checked = !locked;
    form_.LockToolbarsClick();
}

void TStoresWindow::CentreOnScreen() { ::CentreOnScreen(form_); }
void TStoresWindow::SetFontSize1(int points) { form_.Browser1->SetFontSize(points); }
void TStoresWindow::SetFontSize2(int points) { form_.Browser2->SetFontSize(points); }

void TStoresWindow::ShowLongPaths(bool shown) {
    form_.TabSet->SetShowLongPathsForce(shown);
    if (TAction* action = form_.Actions.Find("ShowLongPaths")) action->Checked = shown;
    form_.PathBox->SetTextType(shown ? 1 : 0);
}

// The splitter's handle follows the panel it belongs to. A hidden panel has no width of its own,
// so the width it was shown with waits for its return, and a save meanwhile stores that one. A
// hidden pane that had the keyboard leaves it with the window itself, where the shortcuts still
// reach the commands (the active pane is not changed).
void TStoresWindow::ShowSecondPane(bool shown) {
    const bool hiding = !shown && form_.RightFrame->isVisibleTo(form_.Split);
    const bool focusInPane = form_.RightFrame->isAncestorOf(QApplication::focusWidget());
    const int shownWidth = RightFrameWidth(form_);
    form_.RightFrame->setVisible(shown);
    if (hiding) ::SetRightFrameWidth(form_, shownWidth);
    if (focusInPane && !form_.RightFrame->isVisible()) form_.setFocus();
}

void TStoresWindow::ShowTaskbarButton(bool shown) {
    if (TrayIcon == nullptr) return;
    if (shown) {
        TrayIcon->ShowTaskbarButton();
    } else {
        TrayIcon->HideTaskbarButton();
    }
}

void TStoresWindow::ShowHiddenFiles(bool shown) {
    SetHiddenFilesShown(*form_.Browser1, shown);
    SetHiddenFilesShown(*form_.Browser2, shown);
}

void TStoresWindow::SetAlwaysOnTop(bool onTop) {
    AppManager->SetAlwaysOnTop(onTop);
    if (TAction* action = form_.Actions.Find("AlwaysOnTop")) action->Checked = onTop;
}

void TStoresWindow::ColorInactivePane(const QColor& color) {
    if (TVirtualExplorerEasyListview* pane = Browsers[form_.InactiveIndex()]) pane->SetColor(color);
}

// The second pane's visibility flag, not whether it is on screen: at start-up the default layout
// is opened before the window is shown.
bool TStoresWindow::SecondPaneShown() const {
    return form_.RightFrame != nullptr && form_.RightFrame->isVisibleTo(&form_);
}

void TStoresWindow::BrowseSecondPaneKeepingTab(const std::string& path) {
    form_.BrowseKeepingTab(form_.Browser2, path);
}
