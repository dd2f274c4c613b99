#pragma once

// One lock that the kernel frees the moment its holder ends, however it ends (a crash or SIGKILL
// included): an exclusive flock on a file that is opened, never written, and kept open while held.

#include <string>

class TLockSlot {
public:
    enum class Outcome {
        Done,       // opened, or locked
        Busy,       // another open of the file holds the lock
        Untrusted,  // the name is a link, not a regular file, or not this user's own
        Failed,     // the system refused; Error() tells why
    };

    explicit TLockSlot(std::string fileName);
    ~TLockSlot();
    TLockSlot(const TLockSlot&) = delete;
    TLockSlot& operator=(const TLockSlot&) = delete;

    // Opens the file read-only, creating it (mode from the user's umask) when missing. A link at
    // the name is never followed, and nothing but a regular file of this user's own is kept open,
    // so that whoever planted another thing there cannot make us open or lock it.
    Outcome Open();
    // Takes the lock without waiting.
    Outcome TryLock();
    bool Held() const { return held_; }
    // Gives the lock back and closes the file; the file itself stays (removing it would race
    // with another copy that has just opened it).
    void Close();
    int Error() const { return error_; }
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
    bool held_ = false;
    int error_ = 0;
};
