#pragma once

// The single-instance guard: at most MaxInstances copies of the program run on one data folder at
// once. Each copy that runs holds one of MaxInstances lock files ("<SemName>.<n>.lock" in Folder)
// for the life of its main window; the kernel frees a copy's lock when it ends in any way, so a
// crashed copy never keeps the next one out.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TLockSlot;

class TMaxInstance {
public:
    using TNotifyEvent = std::function<void(TMaxInstance* sender)>;

    TMaxInstance();
    ~TMaxInstance();
    TMaxInstance(const TMaxInstance&) = delete;
    TMaxInstance& operator=(const TMaxInstance&) = delete;

    int MaxInstances = 1;
    // A refused or failed check asks the application to terminate.
    bool AutoKill = true;
    std::string SemName;
    // How long the check waits for a lock that another copy holds, in milliseconds.
    unsigned TimeOut = 250;
    // Every lock is held by other copies, after the wait.
    TNotifyEvent OnTooMany;
    // A lock file could not be made or opened, or the lock could not be asked for.
    TNotifyEvent OnSemFailure;
    // Where the lock files are: the data folder. Without one no copy can be limited.
    std::string Folder;

    void Check();
    bool GetAcquired() const { return acquired_; }
    // The check did not limit this copy: there is no folder, or a lock file's name holds a link,
    // something other than a regular file, another user's file or one this user may not open.
    // Such a name can only come from whoever may write the data folder, and refusing would let it
    // keep the program from ever starting, without a word; running unlimited costs only the limit.
    bool GetSkipped() const { return skipped_; }
    // The system's error number of the check's last failed step; 0 after a check without one.
    int GetLastError() const { return lastError_; }

private:
    enum class Opening { Opened, Skipped, Failed };
    Opening OpenSlots();
    // Takes the first free lock, waiting up to TimeOut for one; false when none came.
    bool WaitForSlot();
    void KeepOnly(const TLockSlot* held);
    void Refuse(const TNotifyEvent& event);

    std::vector<std::unique_ptr<TLockSlot>> slots_;
    bool acquired_ = false;
    bool skipped_ = false;
    int lastError_ = 0;
};
