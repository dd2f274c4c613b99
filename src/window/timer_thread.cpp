#include "window/timer_thread.h"

#include <chrono>

#include "platform/framework/application.h"

namespace {

constexpr std::chrono::milliseconds kMinimumPause{10};

QThread::Priority ToQtPriority(TThreadPriority priority) {
    switch (priority) {
        case tpIdle: return QThread::IdlePriority;
        case tpLowest: return QThread::LowestPriority;
        case tpLower: return QThread::LowPriority;
        case tpNormal: return QThread::NormalPriority;
        case tpHigher: return QThread::HighPriority;
        case tpHighest: return QThread::HighestPriority;
        case tpTimeCritical: return QThread::TimeCriticalPriority;
    }
    return QThread::NormalPriority;
}

}  // namespace

TTimerThread::TTimerThread(TThreadTimer* timer, TThreadPriority priority)
    : channel_(std::make_shared<Channel>()) {
    thread_.reset(QThread::create(&TTimerThread::Execute, timer, channel_));
    thread_->start(ToQtPriority(priority));
}

TTimerThread::~TTimerThread() {
    RequestStop();
    thread_->wait();
}

void TTimerThread::RequestStop() {
    {
        const std::lock_guard lock(channel_->mutex);
        channel_->stopRequested = true;
    }
    channel_->wake.notify_all();
}

bool TTimerThread::Finished() const { return thread_->isFinished(); }

void TTimerThread::DoTimer(TThreadTimer* timer) {
    if (!timer->OnTimer) return;
    // A copy, so that a handler may free its own timer.
    const TNotifyEvent handler = timer->OnTimer;
    GuardedCall([&] { handler(timer); });
}

// The timer outlives this loop: its destructor stops and waits for every worker. The tick is
// queued to the timer itself, so a tick still queued when the timer goes is dropped with it; the
// worker never blocks on the main thread in a way a stop cannot end.
void TTimerThread::Execute(TThreadTimer* timer, std::shared_ptr<Channel> channel) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        {
            const std::lock_guard lock(channel->mutex);
            if (channel->stopRequested) return;
            channel->tickDone = false;
        }
        const Clock::time_point tickStart = Clock::now();
        QMetaObject::invokeMethod(
            timer,
            [timer, channel] {
                DoTimer(timer);
                {
                    const std::lock_guard lock(channel->mutex);
                    channel->tickDone = true;
                }
                channel->wake.notify_all();
            },
            Qt::QueuedConnection);

        std::unique_lock lock(channel->mutex);
        channel->wake.wait(lock, [&] { return channel->tickDone || channel->stopRequested; });
        if (channel->stopRequested) return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tickStart);
        const auto pause = std::max(std::chrono::milliseconds(timer->Interval()) - elapsed, kMinimumPause);
        channel->wake.wait_for(lock, pause, [&] { return channel->stopRequested; });
    }
}
