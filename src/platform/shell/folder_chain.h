#pragma once

// The folders from the top of a tree walk down to the one being worked on, as a walk without
// recursion holds them. Only the top folder and the deepest few stay open, so that a tree of any
// depth costs a bounded number of descriptors; a folder closed on the way down is opened again
// through ".." of the one below when the walk climbs back, and taken only if it is still the same
// folder (device and inode).

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fileops {

class FolderChain {
public:
    static constexpr std::size_t kOpenBelowTop = 8;

    FolderChain() = default;
    ~FolderChain();
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    // Opens the folder `name` in `parent` (the deepest folder of the chain, or for the first one
    // any folder descriptor or AT_FDCWD) and makes it the deepest. Returns 0 or the error.
    int Enter(int parent, const char* name);
    // Leaves the deepest folder. False when the folder above cannot be opened again as the same
    // folder (it was moved or replaced meanwhile); the chain is then empty.
    bool Leave();

    bool Empty() const { return levels_.empty(); }
    std::size_t Depth() const { return levels_.size(); }
    int Deepest() const { return levels_.back().fd; }
    const struct stat& DeepestInfo() const { return levels_.back().info; }
    // Whether the folder is one of the first `levels` of the chain: a folder met again below
    // itself closes a loop.
    bool Holds(const struct stat& folder, std::size_t levels) const;

private:
    struct Level {
        int fd = -1;
        std::string name;
        struct stat info {};
    };

    void CloseAbove();
    bool Reopen(std::size_t index, int below);
    void Clear();

    std::vector<Level> levels_;
};

// Whether `folder` is `ancestor` or lies somewhere below it, by device and inode of every folder
// from `folder` up to the root (through "..", so that links and bind mounts cannot hide the way).
bool LiesWithin(int folder, const struct stat& ancestor);

}  // namespace fileops
