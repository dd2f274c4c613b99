/*
 * Runs the ticking of a TThreadTimer through a list of owned workers, one per run. Start adds a
 * worker and marks it current, and Stop only asks the current worker to stop. A stopped worker
 * stays in workers_ until a later Start finds it finished or the timer is destroyed.
 */
#include "window/thread_timer.h"

#include <algorithm>

#include "window/timer_thread.h"

TThreadTimer::TThreadTimer(QObject* owner) : QObject(owner) {}

TThreadTimer::~TThreadTimer() {
    // All workers are asked to stop before any is destroyed, so their threads can end together
    // instead of one after another.
    for (auto& worker : workers_) worker->RequestStop();
    workers_.clear();  // each worker waits for its thread
}

void TThreadTimer::SetEnabled(bool value) {
    if (value) {
        Start();
    } else {
        Stop();
    }
    // Enabled reflects whether a run is actually going.
    enabled_ = running_;
}

void TThreadTimer::Start() {
    if (running_) return;
    // Only workers whose threads have ended are dropped; a stopping one stays owned until it
    // finishes.
    ForgetFinishedWorkers();
    workers_.push_back(std::make_unique<TTimerThread>(this, threadPriority_));
    current_ = workers_.back().get();
    running_ = true;
    enabled_ = true;
}

void TThreadTimer::Stop() {
    if (current_ != nullptr) current_->RequestStop();
    current_ = nullptr;
    running_ = false;
    enabled_ = false;
}

void TThreadTimer::ForgetFinishedWorkers() {
    std::erase_if(workers_, [](const auto& worker) { return worker->Finished(); });
}
