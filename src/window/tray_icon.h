#pragma once

// The main window's icon in the notification area, and the hide, restore and taskbar-button
// operations around it. Where no tray host is there (none in the session, or it went away), hiding
// becomes an ordinary minimise and the taskbar button stays: the window is never left where
// nobody can reach it. When a host comes back the icon is put in again.

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "platform/framework/notify_icon.h"

class TTrayIcon {
public:
    QIcon IconHandle;
    bool TaskbarButtonShown = true;
    bool IconShown = false;
    // True before the window is first shown.
    bool InTray = true;
    // Recorded by the main window's foreground tick; compared only, never used.
    QPointer<QWidget> LastForegroundWindow;

    // Prepares the icon from the window's images; shows nothing yet.
    void InitIcon();
    void AddIcon();
    void RemoveIcon();
    void HideToTray();
    void Restore();
    void ShowTaskbarButton();
    void HideTaskbarButton();
    void Cleanup();

    // Whether hiding to the tray can work now.
    static bool HostAvailable() { return TrayHostAvailable(); }
    // A tray host came or went.
    void HostChanged(bool available);
    TNotifyIcon* Icon() { return icon_; }

private:
    void MinimizeInstead();
    void KeepTaskbarButton();
    void BringToFront();
    void ShowTrayItemsFor(bool inTray);

    QPointer<TNotifyIcon> icon_;  // owned by the main window, which it ends with
    // Set once the window has been shown or hidden by the start-up; before that the start-up
    // decides alone.
    bool placed_ = false;
};

extern TTrayIcon* TrayIcon;
