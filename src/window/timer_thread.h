#pragma once

// The worker of one run of a TThreadTimer. Each worker has its own stop flag, so switching a
// timer off and on again never revives an old worker.

#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "window/thread_timer.h"

class TTimerThread {
public:
    TTimerThread(TThreadTimer* timer, TThreadPriority priority);
    // Stops the loop and waits for the thread to end.
    ~TTimerThread();
    TTimerThread(const TTimerThread&) = delete;
    TTimerThread& operator=(const TTimerThread&) = delete;

    void RequestStop();
    bool Finished() const;

    // The tick, on the main thread.
    static void DoTimer(TThreadTimer* timer);

private:
    struct Channel {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopRequested = false;
        bool tickDone = false;
    };

    static void Execute(TThreadTimer* timer, std::shared_ptr<Channel> channel);

    std::shared_ptr<Channel> channel_;
    std::unique_ptr<QThread> thread_;
};
