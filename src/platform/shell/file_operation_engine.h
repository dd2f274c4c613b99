#pragma once

// What the parts of the file-operation engine share: the engine itself and the small helpers
// around descriptors, entries and paths. Not for use outside the engine.

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/framework/file_descriptor.h"
#include "platform/shell/file_operation.h"
#include "platform/shell/file_operation_steps.h"
#include "platform/shell/folder_chain.h"

namespace fileops::detail {

using Clock = std::chrono::steady_clock;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string ErrorText(int error);

// A path as the failure messages show it: control characters and direction marks written out, so
// that a name cannot reorder or split the message it stands in.
std::string ShownPath(const std::string& path);

struct Entry {
    std::string name;
    unsigned char type;
};

std::vector<Entry> ReadEntries(int folder, int& error);

std::string JoinPath(const std::string& folder, std::string_view name);
std::string WithoutTrailingSlashes(std::string path);
std::string BaseName(const std::string& path);
std::string ParentOf(const std::string& path);
mode_t ReadUmask();

bool IsFolder(const struct stat& info);
bool SameItem(const struct stat& a, const struct stat& b);
bool SameTime(const struct timespec& a, const struct timespec& b);

// What an item was when it was copied, and which item its copy is; a move removes the source
// only while it is still the same, and its copy still in place; a copy is done only while that
// copy is in place.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {}, changed {};
    bool folder = false;
    dev_t copyDevice = 0;
    ino_t copyInode = 0;
    off_t copySize = 0;  // as written; a move's copy has its source's size

    static Stamp Of(const struct stat& info, const struct stat& copy) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, IsFolder(info),
                copy.st_dev, copy.st_ino, copy.st_size};
    }
};

// Whether the path still names the copy that was written, whole: the same item, of the size it
// was written with, and (when the source's path is given) with no bytes of the source lost in
// its holes. A copy removed, replaced or cut short meanwhile (or its file system unmounted) is
// no longer reached by its name, whatever our descriptors still write to; one cut short and
// written on from where its writer stood has a hole where bytes were. On a file system without
// holes, such a copy holds zeros there instead and cannot be told from a whole one.
bool CopyInPlace(const std::string& path, const Stamp& stamp, const std::string& source);
bool NoBytesLostInHoles(const std::string& path, const Stamp& stamp, const std::string& source);

// The stretches of data and holes of a file, and the check of a copy's holes against its source.
int FindData(int file, off_t at, off_t size, off_t& data, off_t& hole);
bool HolesReadAsZeros(int copy, int source, off_t size, off_t hole);

// One folder of a tree walk: what it holds and how far the walk got.
struct Level {
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::string path;  // of the source folder
    std::string name;
    struct stat info {};
    bool whole = true;
};

// Tells the tests' hook, when there is one, that the step is done.
void StepDone(Step step, const std::string& source);

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

// An absolute path naming an entry; "/" and names such as ".." would turn a copy into the target's
// parent, a delete into the whole disk.
bool IsItemPath(const std::string& path);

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
    Placed CopyNew(const std::string& source, int folder, const std::string& folderPath,
                   const std::string& name);
    Placed CopiesInPlace(const std::string& copyRoot, const std::string& consequence);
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
    void Record(const std::string& sourcePath, const struct stat& info, const struct stat& copy);
    std::string CopyPathOf(const std::string& sourcePath, const std::string& copyRoot) const;
    bool TemporaryInPlace(const std::string& source, int folder, const std::string& folderPath,
                          const std::string& made, const std::string& name);
    mode_t CopyMode(mode_t source) const { return source & 0777 & ~(umask_ & 0022); }

    // Removing.
    struct Removal {
        bool honourCancel = false;
        bool countProgress = false;
        // Only what this move copied, as it was then; anything changed or new since is kept.
        bool onlyAsCopied = false;
        std::function<void(const std::string& path, const std::string& reason)> onFailure;
    };
    bool Remove(int parent, const char* name, const std::string& path, bool insideTree,
                const Removal& how);
    bool OpenForRemoval(int parent, const std::string& name, const std::string& path,
                        const struct stat& info, FolderChain& chain, std::vector<Level>& levels,
                        const Removal& how);
    bool RemoveEntry(int parent, const char* name, const std::string& path,
                     const struct stat& info, bool insideTree, const Removal& how);
    bool AsCopied(const std::string& path, const struct stat& info, const Removal& how);
    bool Mounted(int parent, const char* name, const std::string& path, const struct stat& info,
                 dev_t parentDevice, const Removal& how);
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
    FileDescriptor target_;
    std::string targetPath_;
    struct stat targetInfo_ {};
    // What the copy or move in progress wrote, by source path.
    std::map<std::string, Stamp> copied_;
    // The item being moved or copied to replace another, and where its copy is to stay.
    std::string sourceRoot_, copyRoot_;
    std::optional<Stamp> rootCopy_;
    // Change times that removing one of several hard links of a copied file gave the others.
    std::map<std::pair<dev_t, ino_t>, struct timespec> relinked_;
    std::uint64_t skipped_ = 0;
    // The source folders of the merges in progress, outermost first.
    std::vector<std::pair<dev_t, ino_t>> merging_;
    std::vector<char> buffer_;
    std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace fileops::detail
