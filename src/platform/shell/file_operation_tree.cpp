/*
 * Copies one item into a target folder, working through folder descriptors and names rather than
 * whole paths. CopyEntry sends folders to CopyFolder, which enters source and copy in step through
 * two FolderChains and keeps a stack of Levels, one per open folder with its listed entries;
 * everything else goes to CopyNonFolder. Each item made is stamped by Record into copied_, and the
 * top item also into rootCopy_ when its path equals sourceRoot_, so sourceRoot_ must be set first.
 * CopiesInPlace, AsCopied and TemporaryInPlace later check the copies against those stamps.
 */
#include "platform/shell/file_operation_engine.h"

#include <cerrno>
#include <dirent.h>

namespace fileops::detail {

// ---- the tree copy --------------------------------------------------------------------------

Placed Engine::CopyEntry(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                         int folder, const std::string& name, Style style) {
    progress_.current = sourcePath;
    struct stat info {};
    // Not following links, so a link at the top is copied as a link.
    if (::fstatat(sourceFolder, sourceName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    if (IsFolder(info)) return CopyFolder(sourceFolder, sourceName, sourcePath, folder, name, style);
    return CopyNonFolder(sourceFolder, sourceName, sourcePath,
                         static_cast<unsigned char>(IFTODT(info.st_mode)), folder, name);
}

Placed Engine::CopyNonFolder(int sourceFolder, const char* sourceName,
                             const std::string& sourcePath, unsigned char type, int folder,
                             const std::string& name) {
    progress_.current = sourcePath;
    switch (type) {
        case DT_REG: return CopyFile(sourceFolder, sourceName, sourcePath, folder, name);
        case DT_LNK: return CopyLink(sourceFolder, sourceName, sourcePath, folder, name);
        case DT_FIFO: return CopyFifo(sourceFolder, sourceName, sourcePath, folder, name);
        default:
            // Devices and sockets are never opened: reading one can have effects of its own.
            FailBecause(sourcePath, "it is a device or socket, not a file or folder");
            return Placed::Not;
    }
}

void Engine::Record(const std::string& sourcePath, const struct stat& info,
                    const struct stat& copy) {
    // Only the top item's stamp is kept apart; TemporaryInPlace and MoveAcross check it after
    // copied_ may have been cleared.
    if (sourcePath == sourceRoot_) rootCopy_ = Stamp::Of(info, copy);
    copied_[sourcePath] = Stamp::Of(info, copy);
}

// Walks the tree with a stack of its own rather than by recursion, so that no depth can use up
// the thread's stack or the descriptors (see FolderChain).
Placed Engine::CopyFolder(int sourceFolder, const char* sourceName,
                          const std::string& sourcePath, int folder, const std::string& name,
                          Style style) {
    FolderChain from, into;
    std::vector<Level> levels;
    const Placed top =
        EnterFolder(sourceFolder, sourceName, sourcePath, folder, name, from, into, levels);
    if (top != Placed::Whole) return top;
    bool whole = true;
    bool abandoned = false;
    while (!levels.empty()) {
        // Once cancelled, each turn closes one level, so the whole stack unwinds with every made
        // folder still given its mode and times.
        if (Cancelled()) abandoned = true;
        if (abandoned || levels.back().next == levels.back().entries.size()) {
            // Runs before the chains are left, while both deepest descriptors are still this
            // folder and its copy.
            FinishFolder(from, into);
            if (!abandoned) StepDone(Step::FolderCopied, levels.back().path);
            const bool levelWhole = levels.back().whole && !abandoned;
            levels.pop_back();
            const bool climbedFrom = from.Leave();
            const bool climbedInto = into.Leave();
            // The top level's result is the result of the walk; a failed climb out of the top
            // folder has nothing left to affect.
            if (levels.empty()) {
                whole = levelWhole;
            } else if (!climbedFrom || !climbedInto) {
                FailBecause(levels.back().path, "it changed while being copied");
                return Placed::Partly;
            } else {
                levels.back().whole = levels.back().whole && levelWhole;
            }
            continue;
        }
        Level& level = levels.back();
        // Copied, not referenced: EnterFolder pushes onto levels, which may move the Level holding
        // this entry.
        const Entry entry = level.entries[level.next++];
        const std::string childSource = JoinPath(level.path, entry.name);
        unsigned char type = entry.type;
        // Some file systems give no type in the listing; if the fstatat fails too, the entry falls
        // to CopyNonFolder's default case and is reported.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(from.Deepest(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                type = static_cast<unsigned char>(IFTODT(info.st_mode));
            }
        }
        // On success the folder is entered and its entries come next.
        const Placed placed =
            type == DT_DIR ? EnterFolder(from.Deepest(), entry.name.c_str(), childSource,
                                         into.Deepest(), entry.name, from, into, levels)
                           : CopyNonFolder(from.Deepest(), entry.name.c_str(), childSource, type,
                                           into.Deepest(), entry.name);
        // The copy's folder was just made with mode 0700, so a taken name means something else was
        // put there meanwhile.
        if (placed == Placed::NameTaken) Fail(childSource, EEXIST);
        // Uses levels.back() rather than level: a failed EnterFolder pushes nothing, so this is
        // still the folder holding the entry.
        if (placed != Placed::Whole) {
            levels.back().whole = false;
            if (style == Style::AllOrNothing) abandoned = true;
        }
    }
    return whole ? Placed::Whole : Placed::Partly;
}

Placed Engine::EnterFolder(int sourceParent, const char* sourceName,
                           const std::string& sourcePath, int targetParent,
                           const std::string& name, FolderChain& from, FolderChain& into,
                           std::vector<Level>& levels) {
    progress_.current = sourcePath;
    const int error = from.Enter(sourceParent, sourceName);
    if (error != 0) {
        Fail(sourcePath, error);
        return Placed::Not;
    }
    const struct stat& info = from.DeepestInfo();
    // A folder met again below itself, or one of the copies being made (the target lies inside
    // the source by a way no check before could see), would be copied without end.
    if (from.Holds(info, from.Depth() - 1) || into.Holds(info, into.Depth())) {
        FailBecause(sourcePath, "a folder cannot be put inside itself");
        from.Leave();
        return Placed::Not;
    }
    // Made private and writable for us while it fills; its own mode comes at the end.
    if (::mkdirat(targetParent, name.c_str(), 0700) != 0) {
        const int mkdirError = errno;
        from.Leave();
        // The existing item is left untouched; the caller decides whether the name being taken is
        // a failure.
        if (mkdirError == EEXIST) return Placed::NameTaken;
        Fail(sourcePath, mkdirError);
        return Placed::Not;
    }
    const int intoError = into.Enter(targetParent, name.c_str());
    if (intoError != 0) {
        Fail(sourcePath, intoError);
        ::unlinkat(targetParent, name.c_str(), AT_REMOVEDIR);
        from.Leave();
        return Placed::Not;
    }
    Level level;
    level.path = sourcePath;
    int listError = 0;
    level.entries = ReadEntries(from.Deepest(), listError);
    // An unreadable listing still keeps the folder and its copy, marked as not whole, so the walk
    // reports it and goes on.
    if (listError != 0) {
        Fail(sourcePath, listError);
        level.whole = false;
    }
    Record(sourcePath, from.DeepestInfo(), into.DeepestInfo());
    levels.push_back(std::move(level));
    ItemDone();
    return Placed::Whole;
}

void Engine::FinishFolder(const FolderChain& from, const FolderChain& into) {
    const struct stat& info = from.DeepestInfo();
    ::fchmod(into.Deepest(), CopyMode(info.st_mode));
    // Set last, because making entries inside the copy changes its modification time.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(into.Deepest(), times);
}

Placed Engine::CopyLink(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                        int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(sourceFolder, sourceName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    // One byte more than lstat's size: with st_size 10 the buffer holds 11, and a readlink filling
    // all 11 means the link grew meanwhile.
    std::string text(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
    const ssize_t length = ::readlinkat(sourceFolder, sourceName, text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
        if (length < 0) Fail(sourcePath, errno);
        else FailBecause(sourcePath, "it changed while being copied");
        return Placed::Not;
    }
    text.resize(static_cast<std::size_t>(length));
    if (::symlinkat(text.c_str(), folder, name.c_str()) != 0) {
        if (errno == EEXIST) return Placed::NameTaken;
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    struct stat copy {};
    ::fstatat(folder, name.c_str(), &copy, AT_SYMLINK_NOFOLLOW);
    Record(sourcePath, info, copy);
    ItemDone();
    return Placed::Whole;
}

Placed Engine::CopyFifo(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                        int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(sourceFolder, sourceName, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::mkfifoat(folder, name.c_str(), CopyMode(info.st_mode)) != 0) {
        if (errno == EEXIST) return Placed::NameTaken;
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    struct stat copy {};
    ::fstatat(folder, name.c_str(), &copy, AT_SYMLINK_NOFOLLOW);
    Record(sourcePath, info, copy);
    ItemDone();
    return Placed::Whole;
}

}  // namespace fileops::detail
