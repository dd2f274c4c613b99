#include "platform/shell/file_operation.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

std::optional<std::string> RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string result = real;
    std::free(real);
    return result;
}

bool IsInsideOrSame(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) &&
                              (folder == "/" || path[folder.size()] == '/'));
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
                     unsigned char type, int folder, const std::string& name,
                     const std::string& path, Style style);
    Placed CopyFile(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                    int folder, const std::string& name);
    Placed CopyFolder(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                      int folder, const std::string& name, const std::string& path, Style style);
    Placed CopyLink(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                    int folder, const std::string& name);
    Placed CopyFifo(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                    int folder, const std::string& name);
    int CopyBytes(int in, int out, std::uint64_t& copied);
    static bool SameSize(int in, const struct stat& before, std::uint64_t copied);
    ssize_t ReadWriteChunk(int in, int out);
    mode_t CopyMode(mode_t source) const { return source & 0777 & ~(umask_ & 0022); }

    // Removing.
    struct Removal {
        bool honourCancel = false;
        bool countProgress = false;
        std::function<void(const std::string& path, int error)> onFailure;
    };
    bool Remove(int parent, const char* name, const std::string& path, bool insideTree,
                const Removal& how);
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
    std::string targetRealPath_;
    struct stat targetInfo_ {};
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
    ++items;
    if (S_ISREG(info.st_mode)) bytes += static_cast<std::uint64_t>(info.st_size);
    if (!IsFolder(info)) return;
    const Descriptor folder(::openat(parent, name, kFolderFlags));
    if (!folder.Valid()) return;
    int error = 0;
    for (const Entry& entry : ReadEntries(folder.Get(), error)) {
        if (Cancelled()) return;
        struct stat child {};
        if (::fstatat(folder.Get(), entry.name.c_str(), &child, AT_SYMLINK_NOFOLLOW) == 0) {
            CountTree(folder.Get(), entry.name.c_str(), child, bytes, items);
        }
    }
    Report();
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
        targetRealPath_ = RealPath(targetPath_).value_or(targetPath_);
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
    if (IsFolder(info) && request_.kind != Kind::Link &&
        IsInsideOrSame(targetRealPath_, RealPath(source).value_or(source))) {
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
            return CopyEntry(AT_FDCWD, source.c_str(), source, DT_UNKNOWN, folder, name,
                             JoinPath(folderPath, name), Style::KeepGoing);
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
    if (error != 0) {
        Fail(source, error);
        return false;
    }
    ItemDone();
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
    // What was skipped or failed is still inside, and then the folder stays.
    if (request_.kind == Kind::Move && !outcome_.cancelled) ::rmdir(source.c_str());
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
    std::string made = name;
    if (replacing) {
        made = MakeTemporary(source, folder, folderPath, Style::AllOrNothing);
        if (made.empty()) return false;
    } else {
        const Placed placed = CopyEntry(AT_FDCWD, source.c_str(), source, DT_UNKNOWN, folder,
                                        name, JoinPath(folderPath, name), Style::AllOrNothing);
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
    removal.onFailure = [this, &source](const std::string& path, int error) {
        outcome_.failures.push_back("\"" + source + "\" was copied but cannot be removed (\"" +
                                    path + "\": " + ErrorText(error) + ")");
    };
    Remove(AT_FDCWD, source.c_str(), source, false, removal);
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
            placed = CopyEntry(AT_FDCWD, source.c_str(), source, DT_UNKNOWN, folder, name,
                               JoinPath(folderPath, name), style);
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
                         unsigned char type, int folder, const std::string& name,
                         const std::string& path, Style style) {
    progress_.current = sourcePath;
    if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(sourceFolder, sourceName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            Fail(sourcePath, errno);
            return Placed::Not;
        }
        type = IFTODT(info.st_mode);
    }
    switch (type) {
        case DT_REG: return CopyFile(sourceFolder, sourceName, sourcePath, folder, name);
        case DT_DIR:
            return CopyFolder(sourceFolder, sourceName, sourcePath, folder, name, path, style);
        case DT_LNK: return CopyLink(sourceFolder, sourceName, sourcePath, folder, name);
        case DT_FIFO: return CopyFifo(sourceFolder, sourceName, sourcePath, folder, name);
        default:
            // Devices and sockets are never opened: reading one can have effects of its own.
            FailBecause(sourcePath, "it is a device or socket, not a file or folder");
            return Placed::Not;
    }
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
    int error = CopyBytes(in.Get(), out.Get(), copied);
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
    ItemDone();
    return Placed::Whole;
}

bool Engine::SameSize(int in, const struct stat& before, std::uint64_t copied) {
    struct stat after {};
    return ::fstat(in, &after) == 0 && after.st_size == before.st_size &&
           copied == static_cast<std::uint64_t>(before.st_size);
}

// Returns 0, ECANCELED, or the error of the read or write.
int Engine::CopyBytes(int in, int out, std::uint64_t& copied) {
    bool inKernel = true;
    for (;;) {
        if (Cancelled()) return ECANCELED;
        ssize_t count = 0;
        if (inKernel) {
            count = ::copy_file_range(in, nullptr, out, nullptr, kChunkBytes, 0);
            // Some file systems cannot copy in the kernel, and some files (in /proc, say) claim
            // nothing to copy there: read and write instead, from where we stand.
            if ((count < 0 && copied == 0 &&
                 (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                  errno == EBADF)) ||
                (count == 0 && copied == 0)) {
                inKernel = false;
                continue;
            }
        } else {
            count = ReadWriteChunk(in, out);
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return 0;
        copied += static_cast<std::uint64_t>(count);
        progress_.bytesDone += static_cast<std::uint64_t>(count);
        Report();
    }
}

ssize_t Engine::ReadWriteChunk(int in, int out) {
    if (buffer_.empty()) buffer_.resize(kBufferBytes);
    ssize_t length = 0;
    do {
        length = ::read(in, buffer_.data(), buffer_.size());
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

Placed Engine::CopyFolder(int sourceFolder, const char* sourceName,
                          const std::string& sourcePath, int folder, const std::string& name,
                          const std::string& path, Style style) {
    const Descriptor from(::openat(sourceFolder, sourceName, kFolderFlags));
    struct stat info {};
    if (!from.Valid() || ::fstat(from.Get(), &info) != 0) {
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    // Made private and writable for us while it fills; its own mode comes at the end.
    if (::mkdirat(folder, name.c_str(), 0700) != 0) {
        if (errno == EEXIST) return Placed::NameTaken;
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    const Descriptor into(::openat(folder, name.c_str(), kFolderFlags));
    if (!into.Valid()) {
        Fail(sourcePath, errno);
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        return Placed::Not;
    }
    int error = 0;
    const std::vector<Entry> entries = ReadEntries(from.Get(), error);
    if (error != 0) Fail(sourcePath, error);
    ItemDone();
    bool whole = error == 0;
    for (const Entry& entry : entries) {
        if (Cancelled()) {
            whole = false;
            break;
        }
        const std::string childSource = JoinPath(sourcePath, entry.name);
        const Placed placed = CopyEntry(from.Get(), entry.name.c_str(), childSource, entry.type,
                                        into.Get(), entry.name, JoinPath(path, entry.name), style);
        if (placed == Placed::NameTaken) Fail(childSource, EEXIST);
        if (placed != Placed::Whole) {
            whole = false;
            if (style == Style::AllOrNothing) break;
        }
    }
    ::fchmod(into.Get(), CopyMode(info.st_mode));
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(into.Get(), times);
    return whole ? Placed::Whole : Placed::Partly;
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
    ItemDone();
    return Placed::Whole;
}

// ---- removing -------------------------------------------------------------------------------

// Removes the entry, and everything in it when it is a folder; links are removed, not followed.
// Inside the tree a folder we may not list or change is given owner rights first, as needed;
// the folder that holds the top-level entry is never changed.
bool Engine::Remove(int parent, const char* name, const std::string& path, bool insideTree,
                    const Removal& how) {
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        how.onFailure(path, errno);
        return false;
    }
    if (how.countProgress) progress_.current = path;
    const auto unlink = [&](int flags) {
        if (::unlinkat(parent, name, flags) == 0) return true;
        const int error = errno;
        struct stat folder {};
        if ((error == EACCES || error == EPERM) && insideTree && ::fstat(parent, &folder) == 0 &&
            (folder.st_mode & S_IRWXU) != S_IRWXU &&
            ::fchmod(parent, (folder.st_mode & 07777) | S_IRWXU) == 0) {
            return ::unlinkat(parent, name, flags) == 0;
        }
        errno = error;
        return false;
    };
    if (IsFolder(info)) {
        int fd = ::openat(parent, name, kFolderFlags);
        if (fd < 0 && errno == EACCES &&
            ::fchmodat(parent, name, (info.st_mode & 07777) | S_IRWXU, 0) == 0) {
            fd = ::openat(parent, name, kFolderFlags);
        }
        const Descriptor folder(fd);
        int error = folder.Valid() ? 0 : errno;
        const std::vector<Entry> entries =
            error == 0 ? ReadEntries(folder.Get(), error) : std::vector<Entry>();
        if (error != 0) {
            how.onFailure(path, error);
            return false;
        }
        bool whole = true;
        for (const Entry& entry : entries) {
            if (how.honourCancel && Cancelled()) return false;
            whole &= Remove(folder.Get(), entry.name.c_str(), JoinPath(path, entry.name), true, how);
        }
        if (!whole) return false;
    }
    if (!unlink(IsFolder(info) ? AT_REMOVEDIR : 0)) {
        how.onFailure(path, errno);
        return false;
    }
    if (how.countProgress) ItemDone();
    return true;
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
