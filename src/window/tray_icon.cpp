#include "window/tray_icon.h"

#include "app/app_manager.h"
#include "config/settings_store.h"
#include "platform/framework/application.h"
#include "platform/framework/taskbar_button.h"
#include "window/main_form.h"

TTrayIcon* TrayIcon = nullptr;

namespace {

constexpr int kTrayImage = 22;
constexpr const char* kTip = "meow..";

}  // namespace

void TTrayIcon::InitIcon() {
    IconHandle = QIcon(Form1->TinyImages.Image(kTrayImage));
    icon_ = new TNotifyIcon(IconHandle, QString::fromLatin1(kTip), Form1);
    icon_->OnMouseMessage = [](int message) { Form1->WM_TrayClick(message); };
    icon_->OnHostChanged = [this](bool available) { HostChanged(available); };
    TaskbarButtonShown = true;
    IconShown = false;
    InTray = true;
}

void TTrayIcon::AddIcon() {
    if (IconShown || icon_ == nullptr) return;
    IconShown = icon_->Add();
}

void TTrayIcon::RemoveIcon() {
    if (!IconShown) return;
    if (icon_ != nullptr) icon_->Delete();
    IconShown = false;
}

void TTrayIcon::HideToTray() {
    placed_ = true;
    if (!HostAvailable()) {
        MinimizeInstead();
        return;
    }
    AddIcon();
    Form1->hide();
    ShowTrayItemsFor(true);
    TaskbarButtonShown = false;
    InTray = true;
}

void TTrayIcon::Restore() {
    placed_ = true;
    if (!InTray) {
        // The flag is left alone here: nothing changes the taskbar button on this path.
        BringToFront();
        return;
    }
    TaskbarButtonShown = true;  // showing the window brings its taskbar button back with it
    if (Settings->GetShowTaskBarButton()) RemoveIcon();
    BringToFront();
    ShowTrayItemsFor(false);
    if (Settings->GetShowTaskBarButton()) {
        ShowTaskbarButton();
    } else {
        HideTaskbarButton();
    }
    AppManager->RealignSideToolbars();
    InTray = false;
}

void TTrayIcon::ShowTaskbarButton() {
    if (!TaskbarButtonShown) SetTaskbarButtonVisible(Form1, true);
    TaskbarButtonShown = true;
    RemoveIcon();
}

// Without a tray host the button is all that leads back to a minimised window: it stays.
void TTrayIcon::HideTaskbarButton() {
    if (!HostAvailable()) return;
    if (TaskbarButtonShown) SetTaskbarButtonVisible(Form1, false);
    TaskbarButtonShown = false;
    AddIcon();
}

void TTrayIcon::Cleanup() { RemoveIcon(); }

void TTrayIcon::HostChanged(bool available) {
    if (!available) IconShown = false;  // the icon went with its host
    if (!placed_) return;
    if (available) {
        if (!InTray && !Settings->GetShowTaskBarButton()) HideTaskbarButton();
        return;
    }
    if (InTray) {
        MinimizeInstead();
    } else {
        KeepTaskbarButton();
    }
}

void TTrayIcon::MinimizeInstead() {
    KeepTaskbarButton();
    InTray = false;
    ShowTrayItemsFor(false);
    if (!Form1->isVisible() || !Form1->isMinimized()) Form1->showMinimized();
}

void TTrayIcon::KeepTaskbarButton() {
    SetTaskbarButtonVisible(Form1, true);
    TaskbarButtonShown = true;
}

// Also undoes a minimise: the window comes back as it was before. A dialog open over it (the
// window manager may have minimised both together) comes back too and takes the keyboard, as the
// window cannot while the dialog is open.
void TTrayIcon::BringToFront() {
    TForm1& form = *Form1;
    if (form.isMinimized()) form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    form.show();
    form.raise();
    QWidget* front = Application->WindowInFront();
    if (front == nullptr) front = &form;
    if (front != &form) {
        if (front->isMinimized()) front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
        front->raise();
    }
    front->activateWindow();
}

void TTrayIcon::ShowTrayItemsFor(bool inTray) {
    if (Form1->TrayMinimize != nullptr) Form1->TrayMinimize->Visible = !inTray;
    if (Form1->TrayRestore != nullptr) Form1->TrayRestore->Visible = inTray;
}
