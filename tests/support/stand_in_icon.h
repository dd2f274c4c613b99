#pragma once

#include <QPushButton>
#include <QTest>
#include <QWindow>

// A window made as the notification-area icon's window is (a frameless window of its own that
// the window manager leaves alone), counting the presses it takes, so a test can tell whether a
// dialog left the icon free.
class StandInIcon {
public:
    StandInIcon() {
        button_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        button_.resize(22, 22);
        QObject::connect(&button_, &QPushButton::pressed, [this] { ++presses_; });
        button_.show();
    }

    bool Exposed() { return QTest::qWaitForWindowExposed(&button_); }
    void Click() { QTest::mouseClick(button_.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5)); }
    int Presses() const { return presses_; }

private:
    QPushButton button_;
    int presses_ = 0;
};
