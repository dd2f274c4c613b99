#include "platform/framework/lock_slot.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Errors that say what stands at the name rather than that the system is short of something.
bool NamesAnUntrustedThing(int error) {
    return error == ELOOP || error == EISDIR || error == ENXIO || error == EACCES || error == EPERM;
}

bool IsOwnRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

TLockSlot::TLockSlot(std::string fileName) : fileName_(std::move(fileName)) {}

TLockSlot::~TLockSlot() { Close(); }

TLockSlot::Outcome TLockSlot::Open() {
    Close();
    // Read-only is enough for flock, and works on a file the umask left without write permission.
    // Non-blocking, so that a pipe at the name cannot hold the start-up. Only the owner may open a
    // new file (the umask applies on top): anyone who can open it can hold its lock.
    const int fd = ::open(fileName_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        error_ = errno;
        return NamesAnUntrustedThing(error_) ? Outcome::Untrusted : Outcome::Failed;
    }
    if (!IsOwnRegularFile(fd)) {
        ::close(fd);
        return Outcome::Untrusted;
    }
    fd_ = fd;
    return Outcome::Done;
}

TLockSlot::Outcome TLockSlot::TryLock() {
    if (held_) return Outcome::Done;
    if (fd_ < 0) {
        error_ = EBADF;
        return Outcome::Failed;
    }
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return Outcome::Done;
        }
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return Outcome::Busy;
        error_ = errno;
        return Outcome::Failed;
    }
}

void TLockSlot::Close() {
    if (fd_ < 0) return;
    // Explicitly, in case a child forked without exec still shares the open file.
    if (held_) ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    held_ = false;
}
