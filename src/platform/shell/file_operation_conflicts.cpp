#include "platform/shell/file_operation_engine.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/text/utf8.h"

namespace fileops::detail {

// Places the item under `name` in the folder, asking about a name that is taken. On return,
// `name` holds the name the item got; the result tells whether something was placed.
bool Engine::Transfer(const std::string& source, const struct stat& info, int folder,
                      const std::string& folderPath, std::string& name, bool keepBothAtOnce) {
    if (keepBothAtOnce) name = KeepBothName(folderPath, name);
    for (;;) {
        struct stat existing {};
        if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                Fail(source, errno);
                return false;
            }
            const Placed placed = PlaceNew(source, info, folder, folderPath, name);
            if (placed == Placed::NameTaken) continue;
            return placed == Placed::Whole || placed == Placed::Partly;
        }
        // The same item seen through another name (a link or mount of its folder, or a hard
        // link): replacing it would give it up for a copy of itself, or for nothing.
        if (SameItem(existing, info)) {
            ItemDone();
            return false;
        }
        switch (Resolve(source, info, JoinPath(folderPath, name), existing).choice) {
            case ConflictChoice::Cancel: outcome_.cancelled = true; return false;
            case ConflictChoice::Skip: SkipItem(source, info); return false;
            case ConflictChoice::KeepBoth: name = KeepBothName(folderPath, name); continue;
            case ConflictChoice::Replace:
                return Replace(source, info, folder, folderPath, name, existing);
        }
    }
}

ConflictAnswer Engine::Resolve(const std::string& source, const struct stat& info,
                               const std::string& target, const struct stat& existing) {
    if (answerForAll_) return *answerForAll_;
    if (!callbacks_.askConflict) return {ConflictChoice::Skip, true};
    const ConflictQuestion question{source, target,
                                    IsFolder(info) && request_.kind != Kind::Link,
                                    IsFolder(existing)};
    const ConflictAnswer answer = callbacks_.askConflict(question);
    if (answer.forAll) answerForAll_ = answer;
    return answer;
}

// Replace: folders merge; otherwise the new item is made complete under a temporary name first,
// so that the old one is given up only for a whole new one.
bool Engine::Replace(const std::string& source, const struct stat& info, int folder,
                     const std::string& folderPath, const std::string& name,
                     const struct stat& existing) {
    const bool sourceIsFolder = IsFolder(info) && request_.kind != Kind::Link;
    if (sourceIsFolder && IsFolder(existing)) return Merge(source, folder, folderPath, name);
    const bool mixedKinds = sourceIsFolder != IsFolder(existing);
    if (request_.kind == Kind::Move) {
        const std::optional<bool> renamed = ReplaceByRename(source, folder, folderPath, name, mixedKinds);
        if (renamed) return *renamed;
        return MoveAcross(source, info, folder, folderPath, name, true, IsFolder(existing));
    }
    copied_.clear();
    sourceRoot_ = source;
    rootCopy_.reset();
    const std::string made = MakeTemporary(source, folder, folderPath, Style::AllOrNothing);
    if (made.empty()) return false;
    StepDone(Step::CopyMade, source);
    const bool inPlace = request_.kind == Kind::Link ||
                         TemporaryInPlace(source, folder, folderPath, made, name);
    copied_.clear();
    if (!inPlace) return false;
    if (!PutInPlace(folder, folderPath, made, name, mixedKinds)) {
        RemoveSilently(folder, made, JoinPath(folderPath, made));
        return false;
    }
    return true;
}

// A move within one file system: the source is renamed over the old item, or, where a folder and
// a file replace each other, renamed beside it and swapped in. Nothing when a copy is needed.
std::optional<bool> Engine::ReplaceByRename(const std::string& source, int folder,
                                            const std::string& folderPath,
                                            const std::string& name, bool mixedKinds) {
    if (!mixedKinds) {
        if (::renameat(AT_FDCWD, source.c_str(), folder, name.c_str()) == 0) {
            ItemDone();
            return true;
        }
    } else {
        const std::string made = TemporaryName();
        if (RenameNoReplace(AT_FDCWD, source.c_str(), folder, made.c_str()) == 0) {
            if (PutInPlace(folder, folderPath, made, name, true)) {
                ItemDone();
                return true;
            }
            RenameNoReplace(folder, made.c_str(), AT_FDCWD, source.c_str());
            return false;
        }
    }
    if (errno == EXDEV) return std::nullopt;
    Fail(source, errno);
    return false;
}

bool Engine::Merge(const std::string& source, int folder, const std::string& folderPath,
                   const std::string& name) {
    const FileDescriptor into(::openat(folder, name.c_str(), kFolderFlags));
    const FileDescriptor from(::open(source.c_str(), kFolderFlags));
    int error = into.Valid() && from.Valid() ? 0 : errno;
    const std::vector<Entry> entries =
        error == 0 ? ReadEntries(from.Get(), error) : std::vector<Entry>();
    struct stat folderInfo {};
    if (error == 0 && ::fstat(from.Get(), &folderInfo) != 0) error = errno;
    if (error != 0) {
        Fail(source, error);
        return false;
    }
    // A folder merged again below itself (a link or mount leading back) would merge without end.
    const std::pair<dev_t, ino_t> identity{folderInfo.st_dev, folderInfo.st_ino};
    if (std::find(merging_.begin(), merging_.end(), identity) != merging_.end()) {
        FailBecause(source, "a folder cannot be put inside itself");
        return false;
    }
    merging_.push_back(identity);
    ItemDone();
    const std::size_t failures = outcome_.failures.size();
    const std::uint64_t skipped = skipped_;
    const std::string intoPath = JoinPath(folderPath, name);
    for (const Entry& entry : entries) {
        if (Cancelled()) break;
        const std::string child = JoinPath(source, entry.name);
        progress_.current = child;
        struct stat info {};
        if (::fstatat(from.Get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            Fail(child, errno);
            continue;
        }
        std::string childName = entry.name;
        Transfer(child, info, into.Get(), intoPath, childName, false);
    }
    merging_.pop_back();
    // What was skipped or failed is still inside, and then the folder stays; anything else
    // that keeps it is news to the user.
    if (request_.kind == Kind::Move && !outcome_.cancelled && ::rmdir(source.c_str()) != 0 &&
        outcome_.failures.size() == failures && skipped_ == skipped) {
        Fail(source, errno);
    }
    return true;
}

// Copies or links the source under a free temporary name in the folder; returns that name, or
// nothing when the item failed (its partial copy removed).
std::string Engine::MakeTemporary(const std::string& source, int folder,
                                  const std::string& folderPath, Style style) {
    for (;;) {
        const std::string name = TemporaryName();
        Placed placed = Placed::Not;
        if (request_.kind == Kind::Link) {
            if (::symlinkat(source.c_str(), folder, name.c_str()) == 0) {
                ItemDone();
                placed = Placed::Whole;
            } else if (errno == EEXIST) {
                placed = Placed::NameTaken;
            } else {
                Fail(source, errno);
            }
        } else {
            placed = CopyEntry(AT_FDCWD, source.c_str(), source, folder, name, style);
        }
        if (placed == Placed::NameTaken) continue;
        if (placed == Placed::Whole) return name;
        RemoveSilently(folder, name, JoinPath(folderPath, name));
        return {};
    }
}

std::string Engine::TemporaryName() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = ".kivro-";
    std::uint64_t bits = random_();
    for (int i = 0; i < 12; ++i, bits >>= 4) name += kHex[bits & 0x0F];
    return name + ".part";
}

// Puts the whole new item `made` in place of the existing `name`; the old one goes only after.
bool Engine::PutInPlace(int folder, const std::string& folderPath, const std::string& made,
                        const std::string& name, bool mixedKinds) {
    const std::string target = JoinPath(folderPath, name);
    if (!mixedKinds) {
        if (::renameat(folder, made.c_str(), folder, name.c_str()) == 0) return true;
        FailBecause(target, "it cannot be replaced: " + ErrorText(errno));
        return false;
    }
    // A folder and a file cannot replace each other in one rename; swap them, then remove the old.
    std::string old = made;
    if (::renameat2(folder, made.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
        old = TemporaryName();
        if (RenameNoReplace(folder, name.c_str(), folder, old.c_str()) != 0) {
            FailBecause(target, "it cannot be replaced: " + ErrorText(errno));
            return false;
        }
        if (RenameNoReplace(folder, made.c_str(), folder, name.c_str()) != 0) {
            const int error = errno;
            RenameNoReplace(folder, old.c_str(), folder, name.c_str());
            FailBecause(target, "it cannot be replaced: " + ErrorText(error));
            return false;
        }
    }
    Removal removal;
    removal.onFailure = [this, &target](const std::string&, const std::string& reason) {
        outcome_.failures.push_back("The replaced \"" + ShownPath(target) + "\" cannot be removed: " + reason);
    };
    Remove(folder, old.c_str(), JoinPath(folderPath, old), false, removal);
    return true;
}

}  // namespace fileops::detail

namespace fileops {

std::string KeepBothName(const std::string& folder, const std::string& name) {
    struct stat info {};
    const bool isFolder =
        ::lstat(detail::JoinPath(folder, name).c_str(), &info) == 0 && detail::IsFolder(info);
    std::size_t dot = isFolder ? std::string::npos : name.rfind('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    // "archive.tar.gz" keeps its double extension: "archive (2).tar.gz".
    if (dot > 4 && dot < name.size() && name.compare(dot - 4, 4, ".tar") == 0) dot -= 4;
    const std::string stem = name.substr(0, dot);
    const std::string extension = name.substr(dot);
    for (int number = 2;; ++number) {
        const std::string suffix = " (" + std::to_string(number) + ")" + extension;
        const std::string candidate =
            suffix.size() + stem.size() <= NAME_MAX
                ? stem + suffix
                : utf8::CutAtCharacter(stem, NAME_MAX - std::min<std::size_t>(suffix.size(), NAME_MAX)) +
                      suffix;
        if (::lstat(detail::JoinPath(folder, candidate).c_str(), &info) != 0) return candidate;
    }
}

}  // namespace fileops
