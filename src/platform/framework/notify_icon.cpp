/*
 * Wraps a QSystemTrayIcon and turns its activations into mouse message numbers for OnMouseMessage.
 * A timer checks the tray host once a second. Host presence comes from a replaceable probe held in
 * a function-local static, and from Qt's own check when the probe is empty.
 */
#include "platform/framework/notify_icon.h"

namespace {

constexpr int kHostWatchMs = 1000;

std::function<bool()>& HostProbe() {
    static std::function<bool()> probe;
    return probe;
}

}  // namespace

int MouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger: return WM_LBUTTONDOWN;
        case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
        case QSystemTrayIcon::Context: return WM_RBUTTONDOWN;
        case QSystemTrayIcon::MiddleClick: return WM_MBUTTONDOWN;
        case QSystemTrayIcon::Unknown: break;
    }
    // Unknown gives 0, which the activated handler ignores.
    return 0;
}

bool TrayHostAvailable() { return HostProbe() ? HostProbe()() : QSystemTrayIcon::isSystemTrayAvailable(); }

void SetTrayHostProbe(std::function<bool()> probe) { HostProbe() = std::move(probe); }

TNotifyIcon::TNotifyIcon(const QIcon& icon, const QString& tip, QObject* parent)
    : QObject(parent), icon_(icon, this), hostAvailable_(TrayHostAvailable()) {
    icon_.setToolTip(tip);
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const int message = MouseMessageOf(reason);
        if (message != 0 && OnMouseMessage) OnMouseMessage(message);
    });
    hostWatch_.setInterval(kHostWatchMs);
    connect(&hostWatch_, &QTimer::timeout, this, &TNotifyIcon::CheckHost);
    hostWatch_.start();
}

bool TNotifyIcon::Add() {
    if (!TrayHostAvailable()) return false;
    icon_.show();
    shown_ = true;
    return true;
}

void TNotifyIcon::Delete() {
    icon_.hide();
    shown_ = false;
}

void TNotifyIcon::CheckHost() {
    const bool available = TrayHostAvailable();
    // No change since the last look means no callback, so OnHostChanged runs once for each change,
    // not on every tick.
    if (available == hostAvailable_) return;
    hostAvailable_ = available;
    // Left shown, the toolkit would put the icon back by itself when a host comes; the program
    // decides that, with its window.
    if (!available) Delete();
    if (OnHostChanged) OnHostChanged(available);
}
