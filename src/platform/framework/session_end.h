#pragma once

// Tells the program that the desktop session is ending (log out, shut down): the session manager
// asks the program to save its data, or the system sends SIGTERM or SIGHUP. The handler runs on
// the main thread, so that the program can save and quit instead of being killed with its changes
// unsaved. It runs again for each later request: whether an ending is already under way is the
// program's to know, and a repeated request must still reach it when the first one could not end
// the program at once. Once the watcher has gone, the signals end the program no more: it is ending
// already.

#include <QObject>
#include <functional>

class QSocketNotifier;

class TSessionEndWatcher : public QObject {
    Q_OBJECT

public:
    explicit TSessionEndWatcher(std::function<void()> onSessionEnd, QObject* parent = nullptr);
    ~TSessionEndWatcher() override;

    // Runs the handler now for a signal that came while no event loop ran (a long start-up step);
    // true when there was one.
    bool DeliverPending();

private:
    void Ended();
    // Reads what the handler wrote; true when a signal had come.
    static bool TakePending();

    std::function<void()> onSessionEnd_;
    QSocketNotifier* signalNotifier_ = nullptr;
};
