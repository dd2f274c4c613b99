#pragma once

// The program's icon in the desktop's notification area (the system tray), over QSystemTrayIcon.
// A press on the icon arrives as the mouse message the program's handler reads (left or right
// button down, a double click, the middle button). Tray hosts come and go (a panel is restarted,
// a session has none), so whether one is there is checked again every second and told on change.

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

constexpr int WM_LBUTTONDOWN = 0x201;
constexpr int WM_LBUTTONDBLCLK = 0x203;
constexpr int WM_RBUTTONDOWN = 0x204;
constexpr int WM_MBUTTONDOWN = 0x207;

// The mouse message of an activation of the icon; 0 for one that names no button.
int MouseMessageOf(QSystemTrayIcon::ActivationReason reason);

// Whether a tray host is there to show icons.
bool TrayHostAvailable();
// Tests stand in for the desktop; an empty function gives the desktop back.
void SetTrayHostProbe(std::function<bool()> probe);

class TNotifyIcon : public QObject {
    Q_OBJECT

public:
    TNotifyIcon(const QIcon& icon, const QString& tip, QObject* parent = nullptr);

    // Puts the icon into the tray; false, and nothing shown, when there is no tray host.
    bool Add();
    void Delete();
    bool Shown() const { return shown_; }

    // Looks for the tray host now; OnHostChanged runs when it came or went since the last look.
    void CheckHost();

    std::function<void(int mouseMessage)> OnMouseMessage;
    std::function<void(bool available)> OnHostChanged;

private:
    QSystemTrayIcon icon_;
    QTimer hostWatch_;
    bool hostAvailable_;
    bool shown_ = false;
};
