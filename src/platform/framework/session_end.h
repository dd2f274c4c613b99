#pragma once

// Tells the program that the desktop session is ending (log out, shut down): the session manager
// asks the program to save its data, or the system sends SIGTERM or SIGHUP. Either way the handler
// runs once, on the main thread, so that the program can save and quit instead of being killed
// with its changes unsaved.

#include <QObject>
#include <functional>

class QSocketNotifier;

class TSessionEndWatcher : public QObject {
    Q_OBJECT

public:
    explicit TSessionEndWatcher(std::function<void()> onSessionEnd, QObject* parent = nullptr);
    ~TSessionEndWatcher() override;

private:
    void Ended();

    std::function<void()> onSessionEnd_;
    QSocketNotifier* signalNotifier_ = nullptr;
    bool ended_ = false;
};
