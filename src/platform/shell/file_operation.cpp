#include "platform/shell/file_operation.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/shell/folder_chain.h"
#include "platform/shell/trash.h"
#include "platform/text/utf8.h"

namespace fileops {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Big enough that a large file costs few calls, small enough that Cancel answers quickly.
constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

std::string ErrorText(int error) { return std::generic_category().message(error); }

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and tells whether the kernel reported a late write error.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

struct Entry {
    std::string name;
    unsigned char type;
};

// Lists a folder opened by the caller, who keeps its own descriptor.
std::vector<Entry> ReadEntries(int folder, int& error) {
    std::vector<Entry> entries;
    error = 0;
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        error = errno;
        if (listing >= 0) ::close(listing);
        return entries;
    }
    // The duplicate shares the position of a descriptor that may have been listed before.
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
    }
    error = errno;
    ::closedir(dir);
    return entries;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Read from /proc because umask() itself would change the mask other threads create files with.
mode_t ReadUmask() {
    const std::optional<std::string> status = [] {
        const Descriptor file(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
        if (!file.Valid()) return std::optional<std::string>();
        std::string text(8192, '\0');
        const ssize_t length = ::read(file.Get(), text.data(), text.size());
        if (length <= 0) return std::optional<std::string>();
        text.resize(static_cast<std::size_t>(length));
        return std::optional<std::string>(text);
    }();
    const std::size_t at = status ? status->find("Umask:") : std::string::npos;
    if (at == std::string::npos) return 022;
    return static_cast<mode_t>(std::strtoul(status->c_str() + at + 6, nullptr, 8) & 0777);
}

bool IsFolder(const struct stat& info) { return S_ISDIR(info.st_mode); }

bool SameItem(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file system has left parts of the file unallocated: only then is it worth asking
// where its data lies.
bool HasHoles(const struct stat& info) {
    return info.st_size > 0 &&
           static_cast<std::uint64_t>(info.st_blocks) * 512 < static_cast<std::uint64_t>(info.st_size);
}

// What an item of a move was when it was copied; the source is removed only while it still is.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {}, changed {};
    bool folder = false;

    static Stamp Of(const struct stat& info) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, IsFolder(info)};
    }
};

// One folder of a tree walk: what it holds and how far the walk got.
struct Level {
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::string path;  // of the source folder
    std::string name;
    struct stat info {};
    bool whole = true;
};

// Renames without replacing anything; where the file system cannot promise that (some network
// and FUSE file systems), the name is checked just before.
int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return -1;
    struct stat taken {};
    if (::fstatat(toFolder, to, &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromFolder, from, toFolder, to);
}

// An absolute path naming an entry; "/" and names such as ".." would turn a copy into the target's
// parent, a delete into the whole disk.
bool IsItemPath(const std::string& path) {
    const std::string name = BaseName(path);
    return !path.empty() && path[0] == '/' && !name.empty() && name != "." && name != "..";
}

// What became of one item placed in the target.
enum class Placed { Whole, Partly, Not, NameTaken };

// How failures inside a folder being copied are handled: a copy keeps what it could copy; a move,
// or a copy that is to replace something, is all or nothing.
enum class Style { KeepGoing, AllOrNothing };

class Engine {
public:
    Engine(const Request& request, const Callbacks& callbacks)
        : request_(request), callbacks_(callbacks), umask_(ReadUmask()) {}

    Outcome Run();

private:
    // Progress and cancelling.
    bool Cancelled();
    void Report(bool force = false);
    void ItemDone(std::uint64_t bytes = 0);
    void CountTree(int parent, const char* name, const struct stat& info, std::uint64_t& bytes,
                   std::uint64_t& items);
    void CountTotals();
    bool NeedsWalk(const struct stat& info) const;
    void SkipItem(const std::string& source, const struct stat& info);

    // Failures.
    void Fail(const std::string& path, int error);
    void FailBecause(const std::string& path, const std::string& reason);

    // Copy, move and link.
    void TransferTopLevel(const std::string& rawSource);
    bool Transfer(const std::string& source, const struct stat& info, int folder,
                  const std::string& folderPath, std::string& name, bool keepBothAtOnce);
    ConflictAnswer Resolve(const std::string& source, const struct stat& info,
                           const std::string& target, const struct stat& existing);
    Placed PlaceNew(const std::string& source, const struct stat& info, int folder,
                    const std::string& folderPath, const std::string& name);
    bool Replace(const std::string& source, const struct stat& info, int folder,
                 const std::string& folderPath, const std::string& name,
                 const struct stat& existing);
    std::optional<bool> ReplaceByRename(const std::string& source, int folder,
                                        const std::string& folderPath, const std::string& name,
                                        bool mixedKinds);
    bool Merge(const std::string& source, int folder, const std::string& folderPath,
               const std::string& name);
    bool MoveAcross(const std::string& source, const struct stat& info, int folder,
                    const std::string& folderPath, const std::string& name, bool replacing,
                    bool existingIsFolder);
    bool PutInPlace(int folder, const std::string& folderPath, const std::string& made,
                    const std::string& name, bool mixedKinds);
    std::string MakeTemporary(const std::string& source, int folder,
                              const std::string& folderPath, Style style);
    std::string TemporaryName();

    // The tree copy.
    Placed CopyEntry(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                     int folder, const std::string& name, Style style);
    Placed CopyNonFolder(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                         unsigned char type, int folder, const std::string& name);
    Placed CopyFile(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                    int folder, const std::string& name);
    Placed CopyFolder(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                      int folder, const std::string& name, Style style);
    Placed EnterFolder(int sourceParent, const char* sourceName, const std::string& sourcePath,
                       int targetParent, const std::string& name, FolderChain& from,
                       FolderChain& into, std::vector<Level>& levels);
    void FinishFolder(const FolderChain& from, const FolderChain& into);
    Placed CopyLink(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                    int folder, const std::string& name);
    Placed CopyFifo(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                    int folder, const std::string& name);
    int CopyBytes(int in, int out, const struct stat& info, std::uint64_t& copied);
    int CopyData(int in, int out, off_t size, std::uint64_t& copied);
    int CopyRange(int in, int out, std::uint64_t length, std::uint64_t& copied);
    static bool SameSize(int in, const struct stat& before, std::uint64_t copied);
    ssize_t ReadWriteChunk(int in, int out, std::uint64_t most);
    void Record(const std::string& sourcePath, const struct stat& info);
    mode_t CopyMode(mode_t source) const { return source & 0777 & ~(umask_ & 0022); }

    // Removing.
    struct Removal {
        bool honourCancel = false;
        bool countProgress = false;
        // Only what this move copied, as it was then; anything changed or new since is kept.
        bool onlyAsCopied = false;
        std::function<void(const std::string& path, int error)> onFailure;
    };
    bool Remove(int parent, const char* name, const std::string& path, bool insideTree,
                const Removal& how);
    bool OpenForRemoval(int parent, const std::string& name, const std::string& path,
                        const struct stat& info, FolderChain& chain, std::vector<Level>& levels,
                        const Removal& how);
    bool RemoveEntry(int parent, const char* name, const std::string& path,
                     const struct stat& info, bool insideTree, const Removal& how);
    bool AsCopied(const std::string& path, const struct stat& info, const Removal& how);
    bool RemoveSilently(int parent, const std::string& name, const std::string& path);
    void DeleteTopLevel(const std::string& rawSource);
    void TrashTopLevel(const std::string& rawSource);

    const char* Verb() const;

    const Request& request_;
    const Callbacks& callbacks_;
    const mode_t umask_;
    Outcome outcome_;
    Progress progress_;
    Clock::time_point lastReport_{};
    bool reported_ = false;
    std::optional<ConflictAnswer> answerForAll_;
    Descriptor target_;
    std::string targetPath_;
    struct stat targetInfo_ {};
    // What the move in progress copied, by source path.
    std::map<std::string, Stamp> copied_;
    // Change times that removing one of several hard links of a copied file gave the others.
    std::map<std::pair<dev_t, ino_t>, struct timespec> relinked_;
    std::uint64_t skipped_ = 0;
    // The source folders of the merges in progress, outermost first.
    std::vector<std::pair<dev_t, ino_t>> merging_;
    std::vector<char> buffer_;
    std::mt19937_64 random_{std::random_device{}()};
};

// ---- progress -------------------------------------------------------------------------------

bool Engine::Cancelled() {
    if (!outcome_.cancelled && callbacks_.cancel != nullptr && callbacks_.cancel->load()) {
        outcome_.cancelled = true;
    }
    return outcome_.cancelled;
}

void Engine::Report(bool force) {
    if (!callbacks_.progress) return;
    const Clock::time_point now = Clock::now();
    if (!force && reported_ && now - lastReport_ < callbacks_.progressInterval) return;
    reported_ = true;
    lastReport_ = now;
    // Totals grow where a move turns out to need a copy, or a conflict becomes a merge.
    progress_.itemsTotal = std::max(progress_.itemsTotal, progress_.itemsDone);
    progress_.bytesTotal = std::max(progress_.bytesTotal, progress_.bytesDone);
    callbacks_.progress(progress_);
}

void Engine::ItemDone(std::uint64_t bytes) {
    ++progress_.itemsDone;
    progress_.bytesDone += bytes;
    Report();
}

void Engine::CountTree(int parent, const char* name, const struct stat& info,
                       std::uint64_t& bytes, std::uint64_t& items) {
    const auto count = [&](const struct stat& item) {
        ++items;
        if (S_ISREG(item.st_mode)) bytes += static_cast<std::uint64_t>(item.st_size);
    };
    count(info);
    FolderChain chain;
    if (!IsFolder(info) || chain.Enter(parent, name) != 0) return;
    int error = 0;
    std::vector<Level> levels(1);
    levels.back().entries = ReadEntries(chain.Deepest(), error);
    while (!levels.empty()) {
        if (Cancelled()) return;
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            if (!chain.Leave()) return;
            Report();
            continue;
        }
        const std::string child = level.entries[level.next++].name;
        struct stat childInfo {};
        if (::fstatat(chain.Deepest(), child.c_str(), &childInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
        count(childInfo);
        if (!IsFolder(childInfo) || chain.Holds(childInfo, chain.Depth()) ||
            chain.Enter(chain.Deepest(), child.c_str()) != 0) {
            continue;
        }
        levels.emplace_back().entries = ReadEntries(chain.Deepest(), error);
    }
}

void Engine::CountTotals() {
    for (const std::string& raw : request_.sources) {
        if (Cancelled()) return;
        const std::string source = WithoutTrailingSlashes(raw);
        progress_.current = source;
        struct stat info {};
        if (IsItemPath(source) && ::lstat(source.c_str(), &info) == 0 && NeedsWalk(info)) {
            CountTree(AT_FDCWD, source.c_str(), info, progress_.bytesTotal, progress_.itemsTotal);
        } else {
            ++progress_.itemsTotal;
        }
        Report();
    }
    if (request_.kind == Kind::Delete) progress_.bytesTotal = 0;
}

// Copies and deletes go through every entry; a move within one file system is one rename.
bool Engine::NeedsWalk(const struct stat& info) const {
    return request_.kind == Kind::Copy || request_.kind == Kind::Delete ||
           (request_.kind == Kind::Move && info.st_dev != targetInfo_.st_dev);
}

void Engine::SkipItem(const std::string& source, const struct stat& info) {
    std::uint64_t bytes = 0, items = 0;
    if (NeedsWalk(info)) {
        CountTree(AT_FDCWD, source.c_str(), info, bytes, items);
    } else {
        items = 1;
    }
    progress_.itemsDone += items;
    progress_.bytesDone += bytes;
    ++skipped_;
    Report();
}

// ---- failures -------------------------------------------------------------------------------

const char* Engine::Verb() const {
    switch (request_.kind) {
        case Kind::Copy: return "copy";
        case Kind::Move: return "move";
        case Kind::Link: return "make a link to";
        case Kind::Trash: return "move to the trash";
        case Kind::Delete: return "delete";
    }
    return "copy";
}

void Engine::Fail(const std::string& path, int error) { FailBecause(path, ErrorText(error)); }

void Engine::FailBecause(const std::string& path, const std::string& reason) {
    outcome_.failures.push_back("Cannot " + std::string(Verb()) + " \"" + path + "\": " + reason);
}

// ---- the run --------------------------------------------------------------------------------

Outcome Engine::Run() {
    const bool transfer = request_.kind == Kind::Copy || request_.kind == Kind::Move ||
                          request_.kind == Kind::Link;
    if (transfer) {
        targetPath_ = WithoutTrailingSlashes(request_.targetFolder);
        target_.Reset(::open(targetPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!target_.Valid() || ::fstat(target_.Get(), &targetInfo_) != 0) {
            outcome_.failures.push_back("Cannot " + std::string(Verb()) + " items to \"" +
                                        targetPath_ + "\": " + ErrorText(errno));
            return outcome_;
        }
    }
    CountTotals();
    Report(true);
    for (const std::string& source : request_.sources) {
        if (Cancelled()) break;
        switch (request_.kind) {
            case Kind::Copy:
            case Kind::Move:
            case Kind::Link: TransferTopLevel(source); break;
            case Kind::Trash: TrashTopLevel(source); break;
            case Kind::Delete: DeleteTopLevel(source); break;
        }
    }
    Report(true);
    return std::move(outcome_);
}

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
        default:
            return CopyEntry(AT_FDCWD, source.c_str(), source, folder, name, Style::KeepGoing);
    }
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
    const std::string made = MakeTemporary(source, folder, folderPath, Style::AllOrNothing);
    if (made.empty()) return false;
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
    const Descriptor into(::openat(folder, name.c_str(), kFolderFlags));
    const Descriptor from(::open(source.c_str(), kFolderFlags));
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
    if (replacing) {
        const bool mixedKinds = IsFolder(info) != existingIsFolder;
        if (!PutInPlace(folder, folderPath, made, name, mixedKinds)) {
            RemoveSilently(folder, made, JoinPath(folderPath, made));
            return false;
        }
    }
    Removal removal;
    removal.onlyAsCopied = true;
    removal.onFailure = [this, &source](const std::string& path, int error) {
        outcome_.failures.push_back("\"" + source + "\" was copied but cannot be removed (\"" +
                                    path + "\": " + ErrorText(error) + ")");
    };
    Remove(AT_FDCWD, source.c_str(), source, false, removal);
    copied_.clear();
    relinked_.clear();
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
    removal.onFailure = [this, &target](const std::string&, int error) {
        outcome_.failures.push_back("The replaced \"" + target +
                                    "\" cannot be removed: " + ErrorText(error));
    };
    Remove(folder, old.c_str(), JoinPath(folderPath, old), false, removal);
    return true;
}

// ---- the tree copy --------------------------------------------------------------------------

Placed Engine::CopyEntry(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                         int folder, const std::string& name, Style style) {
    progress_.current = sourcePath;
    struct stat info {};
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

void Engine::Record(const std::string& sourcePath, const struct stat& info) {
    if (request_.kind == Kind::Move) copied_[sourcePath] = Stamp::Of(info);
}

Placed Engine::CopyFile(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                        int folder, const std::string& name) {
    // O_NONBLOCK: should the entry have become a pipe meanwhile, opening it must not hang.
    const Descriptor in(::openat(sourceFolder, sourceName,
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!in.Valid() || ::fstat(in.Get(), &info) != 0) {
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    if (!S_ISREG(info.st_mode)) {
        FailBecause(sourcePath, "it changed while being copied");
        return Placed::Not;
    }
    const mode_t mode = CopyMode(info.st_mode);
    Descriptor out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!out.Valid()) {
        if (errno == EEXIST) return Placed::NameTaken;
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    std::uint64_t copied = 0;
    int error = CopyBytes(in.Get(), out.Get(), info, copied);
    // A move gives up its source afterwards, so the copy must hold all of it.
    const bool changed = error == 0 && request_.kind == Kind::Move && !SameSize(in.Get(), info, copied);
    if (error == 0 && !changed) {
        if ((mode & ~umask_) != mode) ::fchmod(out.Get(), mode);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out.Get(), times);
        if (!out.Close()) error = errno;
    }
    if (error != 0 || changed) {
        out.Close();
        ::unlinkat(folder, name.c_str(), 0);
        if (changed) {
            FailBecause(sourcePath, "it changed while being moved");
        } else if (error != ECANCELED) {
            Fail(sourcePath, error);
        }
        return Placed::Not;
    }
    // As it was before it was read: a change during the copy must keep the source too.
    Record(sourcePath, info);
    ItemDone();
    return Placed::Whole;
}

bool Engine::SameSize(int in, const struct stat& before, std::uint64_t copied) {
    struct stat after {};
    return ::fstat(in, &after) == 0 && after.st_size == before.st_size &&
           copied == static_cast<std::uint64_t>(before.st_size);
}

// Returns 0, ECANCELED, or the error of the read or write. `copied` counts holes kept as holes.
int Engine::CopyBytes(int in, int out, const struct stat& info, std::uint64_t& copied) {
    if (HasHoles(info)) {
        const int result = CopyData(in, out, info.st_size, copied);
        // -1: the file system cannot tell where the data lies; nothing was written yet.
        if (result != -1) return result;
    }
    return CopyRange(in, out, UINT64_MAX, copied);
}

// Copies the stretches that hold data and skips the holes between, so that a sparse file stays
// sparse (and fits where its apparent size would not); the length is set at the end.
int Engine::CopyData(int in, int out, off_t size, std::uint64_t& copied) {
    off_t at = 0;
    while (at < size) {
        if (Cancelled()) return ECANCELED;
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            data = size;  // nothing but a hole up to the end
        } else if (data < 0) {
            return at == 0 && (errno == EINVAL || errno == EOPNOTSUPP) ? -1 : errno;
        }
        data = std::min(data, size);
        off_t hole = data < size ? ::lseek(in, data, SEEK_HOLE) : size;
        if (hole < 0) return errno;
        hole = std::min(hole, size);
        const auto skipped = static_cast<std::uint64_t>(data - at);
        copied += skipped;
        progress_.bytesDone += skipped;
        if (data < hole) {
            if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0) return errno;
            const int error = CopyRange(in, out, static_cast<std::uint64_t>(hole - data), copied);
            if (error != 0) return error;
        }
        at = hole;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// Copies up to `length` bytes from where the two files stand, or less at the source's end.
int Engine::CopyRange(int in, int out, std::uint64_t length, std::uint64_t& copied) {
    bool inKernel = true;
    std::uint64_t done = 0;
    while (done < length) {
        if (Cancelled()) return ECANCELED;
        const std::uint64_t most = std::min<std::uint64_t>(length - done, kChunkBytes);
        ssize_t count = 0;
        if (inKernel) {
            count = ::copy_file_range(in, nullptr, out, nullptr, most, 0);
            // Some file systems cannot copy in the kernel, and some files (in /proc, say) claim
            // nothing to copy there: read and write instead, from where we stand.
            if ((count < 0 && done == 0 &&
                 (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                  errno == EBADF)) ||
                (count == 0 && done == 0)) {
                inKernel = false;
                continue;
            }
        } else {
            count = ReadWriteChunk(in, out, most);
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return 0;
        done += static_cast<std::uint64_t>(count);
        copied += static_cast<std::uint64_t>(count);
        progress_.bytesDone += static_cast<std::uint64_t>(count);
        Report();
    }
    return 0;
}

ssize_t Engine::ReadWriteChunk(int in, int out, std::uint64_t most) {
    if (buffer_.empty()) buffer_.resize(kBufferBytes);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(most, buffer_.size()));
    ssize_t length = 0;
    do {
        length = ::read(in, buffer_.data(), wanted);
    } while (length < 0 && errno == EINTR);
    if (length <= 0) return length;
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(length)) {
        const ssize_t count = ::write(out, buffer_.data() + written,
                                      static_cast<std::size_t>(length) - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return count == 0 ? (errno = EIO, -1) : -1;
        written += static_cast<std::size_t>(count);
    }
    return length;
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
        if (Cancelled()) abandoned = true;
        if (abandoned || levels.back().next == levels.back().entries.size()) {
            FinishFolder(from, into);
            const bool levelWhole = levels.back().whole && !abandoned;
            levels.pop_back();
            const bool climbedFrom = from.Leave();
            const bool climbedInto = into.Leave();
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
        const Entry entry = level.entries[level.next++];
        const std::string childSource = JoinPath(level.path, entry.name);
        unsigned char type = entry.type;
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
        if (placed == Placed::NameTaken) Fail(childSource, EEXIST);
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
    if (listError != 0) {
        Fail(sourcePath, listError);
        level.whole = false;
    }
    Record(sourcePath, from.DeepestInfo());
    levels.push_back(std::move(level));
    ItemDone();
    return Placed::Whole;
}

void Engine::FinishFolder(const FolderChain& from, const FolderChain& into) {
    const struct stat& info = from.DeepestInfo();
    ::fchmod(into.Deepest(), CopyMode(info.st_mode));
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
    Record(sourcePath, info);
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
    Record(sourcePath, info);
    ItemDone();
    return Placed::Whole;
}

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
        how.onFailure(path, errno);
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
                    how.onFailure(childPath, errno);
                    level.whole = false;
                }
                continue;
            }
            if (!AsCopied(childPath, childInfo, how)) {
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
            how.onFailure(levels.empty() ? path : levels.back().path, ESTALE);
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
        how.onFailure(path, error);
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
    const Descriptor file(linked ? ::openat(parent, name, O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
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
        how.onFailure(path, errno);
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
    }
    return same;
}

// Takes away what this operation made itself; its failures matter less than the first one.
bool Engine::RemoveSilently(int parent, const std::string& name, const std::string& path) {
    Removal removal;
    removal.onFailure = [](const std::string&, int) {};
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
    removal.onFailure = [this](const std::string& path, int error) { Fail(path, error); };
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return Fail(source, errno);
    Remove(AT_FDCWD, source.c_str(), source, false, removal);
}

void Engine::TrashTopLevel(const std::string& rawSource) {
    const std::string source = WithoutTrailingSlashes(rawSource);
    progress_.current = source;
    const std::string error = trash::MoveToTrash(source);
    if (!error.empty()) {
        outcome_.failures.push_back("\"" + source + "\" cannot be moved to the trash: " + error);
    }
    ItemDone();
}

}  // namespace

Outcome Run(const Request& request, const Callbacks& callbacks) {
    return Engine(request, callbacks).Run();
}

std::string KeepBothName(const std::string& folder, const std::string& name) {
    struct stat info {};
    const bool isFolder = ::lstat(JoinPath(folder, name).c_str(), &info) == 0 && IsFolder(info);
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
        if (::lstat(JoinPath(folder, candidate).c_str(), &info) != 0) return candidate;
    }
}

}  // namespace fileops
