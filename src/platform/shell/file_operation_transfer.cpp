#include "platform/shell/file_operation_engine.h"

#include <cerrno>
#include <set>

namespace fileops::detail {

// ---- copy, move, link -----------------------------------------------------------------------

void Engine::TransferTopLevel(const std::string& rawSource) {
    const std::string source = WithoutTrailingSlashes(rawSource);
    std::string name = BaseName(source);
    progress_.current = source;
    if (!IsItemPath(source)) {
        FailBecause(source, "it is not the path of a file or folder");
        return;
    }
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return Fail(source, errno);
    struct stat parent {};
    const bool sameFolder = ::stat(ParentOf(source).c_str(), &parent) == 0 &&
                            parent.st_dev == targetInfo_.st_dev &&
                            parent.st_ino == targetInfo_.st_ino;
    if (sameFolder && request_.kind == Kind::Move) return ItemDone();
    // By device and inode, so that no link or bind mount of the folder can hide the loop.
    if (IsFolder(info) && request_.kind != Kind::Link && LiesWithin(target_.Get(), info)) {
        FailBecause(source, "a folder cannot be put inside itself");
        return;
    }
    if (Transfer(source, info, target_.Get(), targetPath_, name, sameFolder)) {
        outcome_.made.push_back(JoinPath(targetPath_, name));
    }
}

Placed Engine::PlaceNew(const std::string& source, const struct stat& info, int folder,
                        const std::string& folderPath, const std::string& name) {
    switch (request_.kind) {
        case Kind::Link:
            if (::symlinkat(source.c_str(), folder, name.c_str()) != 0) {
                if (errno == EEXIST) return Placed::NameTaken;
                Fail(source, errno);
                return Placed::Not;
            }
            ItemDone();
            return Placed::Whole;
        case Kind::Move:
            if (RenameNoReplace(AT_FDCWD, source.c_str(), folder, name.c_str()) == 0) {
                ItemDone();
                return Placed::Whole;
            }
            if (errno == EEXIST) return Placed::NameTaken;
            if (errno == EXDEV) {
                return MoveAcross(source, info, folder, folderPath, name, false, false)
                           ? Placed::Whole
                           : Placed::Not;
            }
            Fail(source, errno);
            return Placed::Not;
        default: return CopyNew(source, folder, folderPath, name);
    }
}

// A copy is done only while what it wrote is still there under its names, whole: one that a
// folder removed, replaced, cut short or unmounted meanwhile took away is not made.
Placed Engine::CopyNew(const std::string& source, int folder, const std::string& folderPath,
                       const std::string& name) {
    copied_.clear();
    sourceRoot_ = source;
    rootCopy_.reset();
    Placed placed = CopyEntry(AT_FDCWD, source.c_str(), source, folder, name, Style::KeepGoing);
    if (placed == Placed::Whole || placed == Placed::Partly) {
        const Placed found = CopiesInPlace(JoinPath(folderPath, name), " after it was made");
        if (found != Placed::Whole) placed = found;
    }
    copied_.clear();
    sourceRoot_.clear();
    return placed;
}

// Whether each item the copy in progress wrote is still in place under `copyRoot`, one lstat
// each: Whole when all are, Partly when the top one is but not all inside it, Not when the top
// one is not. Of the items gone or changed, the topmost are reported, with `consequence` after.
Placed Engine::CopiesInPlace(const std::string& copyRoot, const std::string& consequence) {
    Placed found = Placed::Whole;
    // Below a folder whose copy is gone lies nothing else to tell. By path, a folder comes
    // before what it holds.
    std::set<std::string> gone;
    for (const auto& [path, stamp] : copied_) {
        if (!gone.empty() && gone.count(ParentOf(path)) != 0) {
            gone.insert(path);
            continue;
        }
        const std::string copy = CopyPathOf(path, copyRoot);
        if (CopyInPlace(copy, stamp, path)) continue;
        FailBecause(path, "its copy \"" + ShownPath(copy) + "\" is gone or was changed" + consequence);
        gone.insert(path);
        found = path == sourceRoot_ ? Placed::Not : Placed::Partly;
        if (found == Placed::Not) break;
    }
    return found;
}

// A move between file systems: a whole copy, written to disk, before the source is removed. Any
// failure or Cancel removes the copy and leaves the source as it was.
bool Engine::MoveAcross(const std::string& source, const struct stat& info, int folder,
                        const std::string& folderPath, const std::string& name, bool replacing,
                        bool existingIsFolder) {
    if (!NeedsWalk(info)) {
        // Counted as one rename, which the file systems refused.
        std::uint64_t bytes = 0, items = 0;
        CountTree(AT_FDCWD, source.c_str(), info, bytes, items);
        progress_.bytesTotal += bytes;
        progress_.itemsTotal += items;
    }
    copied_.clear();
    relinked_.clear();
    sourceRoot_ = source;
    copyRoot_ = JoinPath(folderPath, name);
    rootCopy_.reset();
    std::string made = name;
    if (replacing) {
        made = MakeTemporary(source, folder, folderPath, Style::AllOrNothing);
        if (made.empty()) return false;
    } else {
        const Placed placed =
            CopyEntry(AT_FDCWD, source.c_str(), source, folder, name, Style::AllOrNothing);
        if (placed == Placed::NameTaken) {
            Fail(source, EEXIST);
            return false;
        }
        // Only a folder leaves a part behind; a file that failed has taken its part away.
        if (placed == Placed::Partly) RemoveSilently(folder, name, JoinPath(folderPath, name));
        if (placed != Placed::Whole) return false;
    }
    if (::syncfs(folder) != 0) {
        Fail(source, errno);
        RemoveSilently(folder, made, JoinPath(folderPath, made));
        return false;
    }
    StepDone(Step::CopyMade, source);
    if (replacing) {
        const bool mixedKinds = IsFolder(info) != existingIsFolder;
        if (!TemporaryInPlace(source, folder, folderPath, made, name)) return false;
        if (!PutInPlace(folder, folderPath, made, name, mixedKinds)) {
            RemoveSilently(folder, made, JoinPath(folderPath, made));
            return false;
        }
    }
    StepDone(Step::CopyPlaced, source);
    Removal removal;
    removal.onlyAsCopied = true;
    removal.onFailure = [this, &source](const std::string& path, const std::string& reason) {
        outcome_.failures.push_back("\"" + ShownPath(source) + "\" was copied but cannot be removed (\"" +
                                    ShownPath(path) + "\": " + reason + ")");
    };
    Remove(AT_FDCWD, source.c_str(), source, false, removal);
    // What is not in place was reported, with its source kept; a source removed has no bytes
    // left to compare.
    const bool inPlace = rootCopy_ && CopyInPlace(copyRoot_, *rootCopy_, {});
    copied_.clear();
    relinked_.clear();
    sourceRoot_.clear();
    rootCopy_.reset();
    return inPlace;
}

// Where the copy of a source item of the move in progress is to be found.
std::string Engine::CopyPathOf(const std::string& sourcePath, const std::string& copyRoot) const {
    return copyRoot + sourcePath.substr(sourceRoot_.size());
}

// A copy made under a temporary name replaces the old item only while it is still the copy that
// was written; whatever else took that name is neither put in place nor removed.
bool Engine::TemporaryInPlace(const std::string& source, int folder,
                              const std::string& folderPath, const std::string& made,
                              const std::string& name) {
    const std::string temporary = JoinPath(folderPath, made);
    const std::string notReplaced = ", so \"" + ShownPath(JoinPath(folderPath, name)) + "\" was not replaced";
    if (rootCopy_ && CopyInPlace(temporary, *rootCopy_, source)) {
        // A move checks each of its copies before it removes that item's source.
        if (request_.kind == Kind::Move || CopiesInPlace(temporary, notReplaced) == Placed::Whole) {
            return true;
        }
        RemoveSilently(folder, made, temporary);
        return false;
    }
    FailBecause(source, "its copy \"" + ShownPath(temporary) + "\" is gone or was changed" + notReplaced);
    struct stat now {};
    if (rootCopy_ && ::fstatat(folder, made.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == rootCopy_->copyDevice && now.st_ino == rootCopy_->copyInode) {
        RemoveSilently(folder, made, temporary);
    }
    return false;
}

}  // namespace fileops::detail
