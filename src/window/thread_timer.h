#pragma once

// A timer whose ticks come from a worker thread: each running timer has one worker that hands a
// tick to the main thread, waits until the handler has run, then sleeps for Interval less the
// time the tick took, never less than 10 ms. The first tick is asked for at once.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThreadTimer;
class TTimerThread;

using TNotifyEvent = std::function<void(QObject* Sender)>;

class TThreadTimer : public QObject {
    Q_OBJECT

public:
    explicit TThreadTimer(QObject* owner = nullptr);
    // Stops the worker and waits for it; a tick already handed over is dropped.
    ~TThreadTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

    int Interval() const { return interval_.load(std::memory_order_relaxed); }
    void SetInterval(int milliseconds) { interval_.store(milliseconds, std::memory_order_relaxed); }

    TThreadPriority ThreadPriority() const { return threadPriority_; }
    void SetThreadPriority(TThreadPriority priority) { threadPriority_ = priority; }

    // Called on the main thread with the timer as Sender. An error it raises is reported by the
    // application object and the timer goes on ticking.
    TNotifyEvent OnTimer;

    void Start();
    // Returns at once; the worker ends at its next check. A tick already handed to the main
    // thread still runs.
    void Stop();

private:
    void ForgetFinishedWorkers();

    std::atomic<int> interval_{0};
    TThreadPriority threadPriority_ = tpNormal;
    bool running_ = false;
    bool enabled_ = false;
    TTimerThread* current_ = nullptr;  // the worker of the running timer, owned by workers_
    std::vector<std::unique_ptr<TTimerThread>> workers_;
};
