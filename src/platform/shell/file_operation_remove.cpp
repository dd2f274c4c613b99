#include "platform/shell/file_operation_engine.h"

#include <cerrno>

#include "platform/shell/trash.h"

namespace fileops::detail {

// ---- removing -------------------------------------------------------------------------------

// Removes the entry, and everything in it when it is a folder; links are removed, not followed.
// Inside the tree a folder we may not list or change is given owner rights first, as needed;
// the folder that holds the top-level entry is never changed. The walk keeps its own stack, as
// the copy does.
bool Engine::Remove(int parent, const char* name, const std::string& path, bool insideTree,
                    const Removal& how) {
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        how.onFailure(path, ErrorText(errno));
        return false;
    }
    if (!AsCopied(path, info, how)) return false;
    if (!IsFolder(info)) return RemoveEntry(parent, name, path, info, insideTree, how);
    FolderChain chain;
    std::vector<Level> levels;
    if (!OpenForRemoval(parent, name, path, info, chain, levels, how)) return false;
    while (!levels.empty()) {
        if (how.honourCancel && Cancelled()) return false;
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const std::string child = level.entries[level.next++].name;
            const std::string childPath = JoinPath(level.path, child);
            struct stat childInfo {};
            if (::fstatat(chain.Deepest(), child.c_str(), &childInfo, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) {
                    how.onFailure(childPath, ErrorText(errno));
                    level.whole = false;
                }
                continue;
            }
            if (!AsCopied(childPath, childInfo, how) ||
                Mounted(chain.Deepest(), child.c_str(), childPath, childInfo,
                        chain.DeepestInfo().st_dev, how)) {
                level.whole = false;
            } else if (IsFolder(childInfo)) {
                // On success the folder is entered and its entries come next.
                if (!OpenForRemoval(chain.Deepest(), child, childPath, childInfo, chain, levels, how)) {
                    levels.back().whole = false;
                }
            } else if (!RemoveEntry(chain.Deepest(), child.c_str(), childPath, childInfo, true, how)) {
                level.whole = false;
            }
            continue;
        }
        const Level done = std::move(level);
        levels.pop_back();
        if (!chain.Leave()) {
            how.onFailure(levels.empty() ? path : levels.back().path, ErrorText(ESTALE));
            return false;
        }
        if (levels.empty()) {
            return done.whole && RemoveEntry(parent, name, path, info, insideTree, how);
        }
        if (!done.whole ||
            !RemoveEntry(chain.Deepest(), done.name.c_str(), done.path, done.info, true, how)) {
            levels.back().whole = false;
        }
    }
    return false;
}

bool Engine::OpenForRemoval(int parent, const std::string& name, const std::string& path,
                            const struct stat& info, FolderChain& chain,
                            std::vector<Level>& levels, const Removal& how) {
    int error = chain.Enter(parent, name.c_str());
    if (error == EACCES &&
        ::fchmodat(parent, name.c_str(), (info.st_mode & 07777) | S_IRWXU, 0) == 0) {
        error = chain.Enter(parent, name.c_str());
    }
    if (error == 0 && chain.Holds(chain.DeepestInfo(), chain.Depth() - 1)) {
        error = ELOOP;
        chain.Leave();
    }
    Level level;
    if (error == 0) {
        level.entries = ReadEntries(chain.Deepest(), error);
        if (error != 0) chain.Leave();
    }
    if (error != 0) {
        how.onFailure(path, ErrorText(error));
        return false;
    }
    level.path = path;
    level.name = name;
    level.info = info;
    levels.push_back(std::move(level));
    return true;
}

bool Engine::RemoveEntry(int parent, const char* name, const std::string& path,
                         const struct stat& info, bool insideTree, const Removal& how) {
    const int flags = IsFolder(info) ? AT_REMOVEDIR : 0;
    // Taking one of several hard links away changes the change time of the others.
    const bool linked = how.onlyAsCopied && !IsFolder(info) && info.st_nlink > 1;
    const FileDescriptor file(linked ? ::openat(parent, name, O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
    bool removed = ::unlinkat(parent, name, flags) == 0;
    if (!removed) {
        const int error = errno;
        struct stat folder {};
        if ((error == EACCES || error == EPERM) && insideTree && ::fstat(parent, &folder) == 0 &&
            (folder.st_mode & S_IRWXU) != S_IRWXU &&
            ::fchmod(parent, (folder.st_mode & 07777) | S_IRWXU) == 0) {
            removed = ::unlinkat(parent, name, flags) == 0;
        } else {
            errno = error;
        }
    }
    if (!removed) {
        how.onFailure(path, ErrorText(errno));
        return false;
    }
    struct stat after {};
    if (file.Valid() && ::fstat(file.Get(), &after) == 0) {
        relinked_[{after.st_dev, after.st_ino}] = after.st_ctim;
    }
    if (how.countProgress) ItemDone();
    return true;
}

// Whether the item may go: always, unless the removal takes only what was copied, and then only
// while it is the same item, unchanged since. What changed or is new stays, and is reported.
bool Engine::AsCopied(const std::string& path, const struct stat& info, const Removal& how) {
    if (!how.onlyAsCopied) return true;
    const auto found = copied_.find(path);
    if (found == copied_.end()) {
        FailBecause(path, "it appeared while being moved, so it was kept");
        return false;
    }
    const Stamp& stamp = found->second;
    bool same = stamp.device == info.st_dev && stamp.inode == info.st_ino &&
                stamp.folder == IsFolder(info);
    if (same && !stamp.folder) {
        const auto relinked = relinked_.find({info.st_dev, info.st_ino});
        const struct timespec& changed =
            relinked != relinked_.end() ? relinked->second : stamp.changed;
        same = info.st_size == stamp.size && SameTime(info.st_mtim, stamp.modified) &&
               SameTime(info.st_ctim, changed);
    }
    if (!same) {
        FailBecause(path, "it changed after it was copied, so it was kept and the moved copy is the "
                          "earlier one");
        return false;
    }
    const std::string copy = CopyPathOf(path, copyRoot_);
    if (!CopyInPlace(copy, stamp, path)) {
        FailBecause(path, "its copy \"" + ShownPath(copy) + "\" is gone or was changed, so it was kept");
        return false;
    }
    return true;
}

// As "rm --one-file-system": a folder where another file system is mounted (or another part of
// one, by a bind mount) is left, with all it holds.
bool Engine::Mounted(int parent, const char* name, const std::string& path,
                     const struct stat& info, dev_t parentDevice, const Removal& how) {
    if (!IsFolder(info)) return false;
    bool mounted = info.st_dev != parentDevice;
    struct statx extra {};
    if (!mounted && ::statx(parent, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &extra) == 0 &&
        (extra.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        mounted = (extra.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
    if (mounted) how.onFailure(path, "another file system is mounted there, so it was left");
    return mounted;
}

// Takes away what this operation made itself; its failures matter less than the first one.
bool Engine::RemoveSilently(int parent, const std::string& name, const std::string& path) {
    Removal removal;
    removal.onFailure = [](const std::string&, const std::string&) {};
    return Remove(parent, name.c_str(), path, false, removal);
}

void Engine::DeleteTopLevel(const std::string& rawSource) {
    const std::string source = WithoutTrailingSlashes(rawSource);
    progress_.current = source;
    if (!IsItemPath(source)) {
        FailBecause(source, "it is not the path of a file or folder");
        return;
    }
    Removal removal;
    removal.honourCancel = true;
    removal.countProgress = true;
    removal.onFailure = [this](const std::string& path, const std::string& reason) {
        FailBecause(path, reason);
    };
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return Fail(source, errno);
    // An item of a trash goes with its record, which would otherwise list it for ever.
    const trash::TrashPlace place = trash::PlaceInTrash(source);
    if (Remove(AT_FDCWD, source.c_str(), source, false, removal) && !place.record.empty() &&
        ::unlink(place.record.c_str()) != 0 && errno != ENOENT) {
        Fail(place.record, errno);
    }
}

void Engine::TrashTopLevel(const std::string& rawSource) {
    const std::string source = WithoutTrailingSlashes(rawSource);
    progress_.current = source;
    const std::string error = trash::MoveToTrash(source);
    if (!error.empty()) {
        outcome_.failures.push_back("\"" + ShownPath(source) + "\" cannot be moved to the trash: " + error);
    }
    ItemDone();
}

}  // namespace fileops::detail
