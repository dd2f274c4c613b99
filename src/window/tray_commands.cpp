// The notification-area icon's menu and the commands that hide the window to the icon and bring
// it back. The menu belongs to no control, so its shortcut text is shown but never acts.

#include "app/app_manager.h"
#include "platform/framework/application.h"
#include "window/main_form.h"
#include "window/tray_icon.h"

void TForm1::MakeTrayMenu() {
    TrayMinimize = &TrayMenu.Items.Add("Minimize", ShortCut('M', scCtrl));
    TrayMinimize->OnClick = [this](TMenuItem*) { MinimizeToTrayExecute(); };
    TrayRestore = &TrayMenu.Items.Add("Restore");
    TrayRestore->OnClick = [this](TMenuItem*) { RestoreFromTrayExecute(); };
    TrayClose = &TrayMenu.Items.Add("Exit");
    TrayClose->OnClick = [this](TMenuItem*) { ApplicationCloseExecute(); };
}

void TForm1::MinimizeToTrayExecute() { TrayIcon->HideToTray(); }

void TForm1::RestoreFromTrayExecute() { TrayIcon->Restore(); }

void TForm1::WM_TrayClick(int mouseMessage) {
    GuardedCall([mouseMessage] { AppManager->TrayClick(mouseMessage); });
}
