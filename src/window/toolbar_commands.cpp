// The drive and launcher bars in their tool bars: laid out for the dock they are in, the launcher's
// menu that opens only over a button, and removing a launcher button.

#include <QCursor>
#include <QToolBar>

#include "app/app_manager.h"
#include "platform/docking/dock_rules.h"
#include "platform/explorer/file_operation_runner.h"
#include "platform/explorer/pane_file_actions.h"
#include "platform/framework/exceptions.h"
#include "window/main_form.h"

// The drive bar fills its tool bar and shows drive letters only, while the launcher sizes itself.
// Both keep these settings until ToolbarDockChanged lays them out for their dock.
void TForm1::MakeShellBars() {
    Drives = new TVirtualDriveToolbar(DrivesToolbar);
    Drives->SetAlign(alClient);
    Drives->SetButtonCaptionOptions(coDriveLetterOnly);
    DrivesToolbar->addWidget(Drives);

    Launcher = new TVirtualShellToolbar(LauncherToolbar);
    Launcher->SetAlign(alNone);
    Launcher->SetAutoSize(true);
    Launcher->setToolTip(QStringLiteral("Drop exe files, folders, shortcuts and more to create a 'Quick Launch' bar."));
    LauncherToolbar->addWidget(Launcher);
    // Each time the launcher rebuilds its buttons, its size is worked out again.
    Launcher->OnCreateButtons = [this] { LauncherCreateButtons(); };
    Launcher->OnContextMenu = [this](QPoint screenPoint) { ShowPopupMenu(LauncherPopup, screenPoint, Launcher); };
    // Files dropped on a folder button go into that folder, as a drop on a pane would.
    Launcher->OnDropOnFolder = [this](const std::vector<std::string>& files, const std::string& folder,
                                      Qt::DropAction action) {
        TFileOperation::Start({KindOfDropAction(action), files, folder}, this);
    };

    // LauncherPopupPopup runs before the menu opens and can still stop it.
    DeleteLaunchItem = &LauncherPopup.Items.Add("Remove Item");
    DeleteLaunchItem->OnClick = [this](TMenuItem*) { DeleteLaunchItemClick(); };
    LauncherPopup.OnPopup = [this](TPopupMenu*) { LauncherPopupPopup(); };

    for (QToolBar* bar : {DrivesToolbar, LauncherToolbar}) {
        // Each tool bar gets a watcher that lays out its bar again, through GuardedCall, whenever
        // the bar's dock area changes.
        new TAreaChangeWatcher(*this, *bar, [this, bar] { GuardedCall([&] { ToolbarDockChanged(bar); }); });
    }
}

void TForm1::ToolbarDockChanged(QToolBar* toolbar) {
    // Nothing is laid out while the application starts. A null AppManager does not count as
    // starting.
    if (AppManager != nullptr && AppManager->IsStarting()) return;
    const Qt::ToolBarArea area = toolBarArea(toolbar);
    const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
    // Any area other than left, right or top, including none, counts as bottom.
    const TAlign sideAlign = area == Qt::LeftToolBarArea    ? alLeft
                             : area == Qt::RightToolBarArea ? alRight
                             : area == Qt::TopToolBarArea   ? alTop
                                                            : alBottom;
    if (toolbar == DrivesToolbar) {
        Drives->SetAlign(sideAlign);
        if (vertical) {
            // Vertical: the height reaches the last button's bottom edge plus 3 pixels, so a
            // bottom of 65 gives 69, and no buttons give 3. The bar is 22 wide with full captions.
            Drives->SetHeight(Drives->ButtonCount() > 0 ? Drives->LastButtonGeometry().bottom() + 1 + 3 : 3);
            Drives->SetButtonCaptionOptions(0);
            Drives->SetWidth(22);
        } else {
            Drives->SetButtonCaptionOptions(coDriveLetterOnly);
            Drives->SetHeight(22);
            // Horizontal: letters only, 22 high, and the width reaches the last button's right
            // edge plus 3.
            Drives->SetWidth(Drives->ButtonCount() > 0 ? Drives->LastButtonGeometry().right() + 1 + 3 : 3);
        }
    } else if (toolbar == LauncherToolbar) {
        // Auto-size is off so that the sizes set below are kept.
        Launcher->SetAutoSize(false);
        Launcher->SetAlign(sideAlign);
        Launcher->SetAutoSize(false);
        const int count = Launcher->ButtonCount();
        if (vertical) {
            Launcher->SetWidth(23);
            for (int i = 0; i < count; ++i) Launcher->SetButtonWidth(i, 23);
            Launcher->SetWidth(23);
            // For example, a last button ending at 91 gives 91 + 1 + 22 = 114. With no buttons the
            // height is 22.
            Launcher->SetHeight(count > 0 ? Launcher->LastButtonGeometry().bottom() + 1 + 22 : 22);
        } else {
            Launcher->SetHeight(22);
            for (int i = 0; i < count; ++i) Launcher->SetButtonHeight(i, 22);
            Launcher->SetHeight(22);
            Launcher->SetWidth(count > 0 ? Launcher->LastButtonGeometry().right() + 1 + 23 : 23);
        }
    }
}

void TForm1::LauncherCreateButtons() {
    // While the window is hidden this is skipped, and the dock watcher lays the bar out later.
    if (isVisible()) ToolbarDockChanged(LauncherToolbar);
}

// The menu acts on one button: it does not open without one under the pointer.
void TForm1::LauncherPopupPopup() {
    // LauncherButtonAt records the button under the pointer as the context button, which
    // HasContextButton then checks.
    if (Launcher->ButtonCount() == 0) Abort();
    Launcher->LauncherButtonAt(QCursor::pos());
    if (!Launcher->HasContextButton()) Abort();
}

void TForm1::DeleteLaunchItemClick() {
    // Removing a button changes the launcher's size, so the side tool bars are aligned again.
    Launcher->DeleteLauncherButton();
    AppManager->RealignSideToolbars();
}
