#include "platform/shell/folder_chain.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fileops {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the folder and tells whether it is `expected`; -1 when it is not (or cannot be opened).
int OpenSame(int parent, const char* name, const struct stat& expected) {
    const int fd = ::openat(parent, name, kFolderFlags);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && SameFolder(info, expected)) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

FolderChain::~FolderChain() { Clear(); }

int FolderChain::Enter(int parent, const char* name) {
    Level level;
    level.fd = ::openat(parent, name, kFolderFlags);
    if (level.fd < 0) return errno;
    if (::fstat(level.fd, &level.info) != 0) {
        const int error = errno;
        ::close(level.fd);
        return error;
    }
    level.name = name;
    levels_.push_back(std::move(level));
    CloseAbove();
    return 0;
}

// One level comes in at a time, so closing the one that falls out of the window keeps it.
void FolderChain::CloseAbove() {
    if (levels_.size() <= kOpenBelowTop + 1) return;
    Level& level = levels_[levels_.size() - 1 - kOpenBelowTop];
    if (&level == &levels_.front() || level.fd < 0) return;
    ::close(level.fd);
    level.fd = -1;
}

bool FolderChain::Leave() {
    const int below = levels_.back().fd;
    levels_.pop_back();
    const bool reached = levels_.empty() || levels_.back().fd >= 0 || Reopen(levels_.size() - 1, below);
    ::close(below);
    if (!reached) Clear();
    return reached;
}

// Through ".." first; where that is not the same folder (a bind mount's root, or the folder was
// moved), down again by the names from the nearest folder still open.
bool FolderChain::Reopen(std::size_t index, int below) {
    Level& level = levels_[index];
    level.fd = OpenSame(below, "..", level.info);
    if (level.fd >= 0) return true;
    std::size_t open = index;
    while (levels_[open].fd < 0) --open;  // the top stays open
    int parent = levels_[open].fd;
    for (std::size_t i = open + 1; i <= index; ++i) {
        const int fd = OpenSame(parent, levels_[i].name.c_str(), levels_[i].info);
        if (parent != levels_[open].fd) ::close(parent);
        if (fd < 0) return false;
        parent = fd;
    }
    level.fd = parent;
    return true;
}

void FolderChain::Clear() {
    for (const Level& level : levels_) {
        if (level.fd >= 0) ::close(level.fd);
    }
    levels_.clear();
}

bool FolderChain::Holds(const struct stat& folder, std::size_t levels) const {
    for (std::size_t i = 0; i < levels && i < levels_.size(); ++i) {
        if (SameFolder(levels_[i].info, folder)) return true;
    }
    return false;
}

bool LiesWithin(int folder, const struct stat& ancestor) {
    int current = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    struct stat info {};
    bool within = false;
    while (current >= 0 && ::fstat(current, &info) == 0) {
        if (SameFolder(info, ancestor)) {
            within = true;
            break;
        }
        const int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat upInfo {};
        const bool atRoot = up < 0 || ::fstat(up, &upInfo) != 0 || SameFolder(upInfo, info);
        ::close(current);
        current = up;
        if (atRoot) break;
    }
    if (current >= 0) ::close(current);
    return within;
}

}  // namespace fileops
