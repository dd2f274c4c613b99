/*
 * Check clears the last result, opens MaxInstances lock files through OpenSlots, then WaitForSlot
 * polls them until one locks or TimeOut passes. On success KeepOnly leaves just the held slot in
 * slots_, which stays there until the next Check or the object's end. Refusals go through Refuse,
 * which calls OnTooMany or OnSemFailure and may terminate the application.
 */
#include "app/max_instance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/framework/application.h"
#include "platform/framework/lock_slot.h"

namespace {

// How often the wait looks again at locks held by others; well under the default wait.
constexpr std::chrono::milliseconds kPollInterval{5};

}  // namespace

TMaxInstance::TMaxInstance() = default;

TMaxInstance::~TMaxInstance() = default;

void TMaxInstance::Check() {
    // Each check starts afresh, so slots kept by an earlier check are dropped here.
    slots_.clear();
    acquired_ = false;
    skipped_ = false;
    lastError_ = 0;
    if (Folder.empty()) {
        skipped_ = true;
        return;
    }
    switch (OpenSlots()) {
    case Opening::Skipped:
        skipped_ = true;
        slots_.clear();
        return;
    case Opening::Failed:
        slots_.clear();
        Refuse(OnSemFailure);
        return;
    case Opening::Opened:
        break;
    }
    // A nonzero lastError_ means a step failed; zero means every lock stayed busy until the
    // deadline.
    if (WaitForSlot()) {
        acquired_ = true;
    } else if (lastError_ != 0) {
        Refuse(OnSemFailure);
    } else {
        Refuse(OnTooMany);
    }
}

TMaxInstance::Opening TMaxInstance::OpenSlots() {
    // A count below one is treated as a failed check with EINVAL.
    if (MaxInstances < 1) {
        lastError_ = EINVAL;
        return Opening::Failed;
    }
    // Folder is non-empty here, so back() is valid. With Folder "/d", SemName "k" and MaxInstances
    // 2 the files are "/d/k.0.lock" and "/d/k.1.lock".
    const std::string base = Folder + (Folder.back() == '/' ? "" : "/") + SemName + ".";
    for (int slot = 0; slot < MaxInstances; ++slot) {
        auto lock = std::make_unique<TLockSlot>(base + std::to_string(slot) + ".lock");
        switch (lock->Open()) {
        case TLockSlot::Outcome::Untrusted:
            // One untrusted name skips the limit for every slot.
            return Opening::Skipped;
        case TLockSlot::Outcome::Failed:
        case TLockSlot::Outcome::Busy:
            lastError_ = lock->Error();
            return Opening::Failed;
        case TLockSlot::Outcome::Done:
            break;
        }
        slots_.push_back(std::move(lock));
    }
    return Opening::Opened;
}

bool TMaxInstance::WaitForSlot() {
    // With the default TimeOut of 250 ms and a 5 ms poll, the locks are tried about fifty times.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOut);
    for (;;) {
        for (const auto& slot : slots_) {
            switch (slot->TryLock()) {
            case TLockSlot::Outcome::Done:
                KeepOnly(slot.get());
                return true;
            case TLockSlot::Outcome::Busy:
                break;
            case TLockSlot::Outcome::Untrusted:
            case TLockSlot::Outcome::Failed:
                // A failing TryLock ends the wait at once with its error, which Check reports
                // through OnSemFailure.
                lastError_ = slot->Error();
                slots_.clear();
                return false;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        // The sleep never runs past the deadline, so the last round of tries falls at it.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
    slots_.clear();
    return false;
}

// The other lock files need not stay open while this copy runs.
void TMaxInstance::KeepOnly(const TLockSlot* held) {
    std::erase_if(slots_, [held](const auto& slot) { return slot.get() != held; });
}

// Nothing is shown: the copy that is refused just ends.
void TMaxInstance::Refuse(const TNotifyEvent& event) {
    if (event) event(this);
    // The event runs before termination is asked for.
    if (AutoKill && Application != nullptr) Application->Terminate();
}
