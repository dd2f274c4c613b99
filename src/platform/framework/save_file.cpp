#include "platform/framework/save_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/framework/data_file_reader.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/file_descriptor.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

[[noreturn]] void RaiseCreateError(const std::string& fileName, int error) {
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", {utf8::WithControlsEscaped(fileName), std::strerror(error)}));
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryDigits = 9;  // the most a temporary name's number has

// Creates a fresh temporary file beside the target; the mode 0666 is narrowed by the umask. The
// file is locked for as long as the returned descriptor (or a duplicate) is open, so that the
// removal of an interrupted save's leftovers at another copy's start leaves it alone.
int CreateTemporaryFile(const std::string& target, std::string& temporaryName) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = target + std::string(kTemporaryMark) + std::to_string(random() % 1000000000u);
        const int fd = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fd;
        }
        struct stat info {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
        // Taken for a leftover and removed before it was locked: another name.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target) {
    if (!name.starts_with(target)) return false;
    name.remove_prefix(target.size());
    if (!name.starts_with(kTemporaryMark)) return false;
    name.remove_prefix(kTemporaryMark.size());
    if (name.empty() || name.size() > kTemporaryDigits) return false;
    for (const char c : name) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A folder with the sticky bit lets a user replace or remove only the files the user owns, unless
// the folder is the user's own; the rename would fail there after all the writing.
bool KeptForItsOwner(const std::string& fileName, const struct stat& existing) {
    struct stat folder {};
    if (::stat(FolderOf(fileName).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return false;
    const uid_t user = ::geteuid();
    return user != 0 && existing.st_uid != user && folder.st_uid != user;
}

// Why a new file may not take the place of what stands at the path (not a link); 0 when it may.
int ReplaceRefusal(const std::string& fileName, const struct stat& existing) {
    if (S_ISDIR(existing.st_mode)) return EISDIR;
    // A file the user made read-only is not replaced behind their back.
    if (::access(fileName.c_str(), W_OK) != 0) return errno;
    if (KeptForItsOwner(fileName, existing)) return EPERM;
    return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the regular file at the path unless a save still writes it (it holds the file's lock).
// The open never follows a link, and the name must still be the file that was locked when it goes.
void RemoveUnlockedFile(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    FileDescriptor file(fd);
    if (file.Get() < 0) return;
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(named, opened)) return;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return;
    struct stat still {};
    if (::lstat(path.c_str(), &still) != 0 || !SameFile(still, opened)) return;
    ::unlink(path.c_str());
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The files marked by KeepWhenReplaced, each with the name its copy is meant to get. A save file
// may be committed on a worker thread, hence the lock.
struct FileToKeep {
    std::string kept;  // the name its copy is meant to get
    struct stat found;  // the file as it was marked
};

std::map<std::string, FileToKeep>& FilesToKeep() {
    static std::map<std::string, FileToKeep> files;
    return files;
}

// The same file, unchanged since it was marked: another copy of the program may have written a
// good one in its place meanwhile.
bool StillAsMarked(const std::string& fileName, const struct stat& found) {
    struct stat now {};
    return ::lstat(fileName.c_str(), &now) == 0 && now.st_dev == found.st_dev && now.st_ino == found.st_ino &&
           now.st_size == found.st_size && now.st_mtim.tv_sec == found.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == found.st_mtim.tv_nsec;
}

std::mutex& FilesToKeepLock() {
    static std::mutex lock;
    return lock;
}

std::string KeptName(const std::string& fileName, int attempt) {
    std::string name = fileName;
    name += ".unreadable";
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name;
}

bool PathTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FreeKeptName(const std::string& fileName) {
    int attempt = 1;
    while (PathTaken(KeptName(fileName, attempt))) ++attempt;
    return KeptName(fileName, attempt);
}

bool HasContentToKeep(const std::string& fileName) {
    struct stat info {};
    return ::lstat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Copies the file to a name not taken yet; for file systems without hard links.
bool CopyToNewFile(const std::string& from, const std::string& to) {
    const TDataFileRead content = ReadDataFile(from);
    if (content.outcome != TDataFileRead::Outcome::Read) return false;
    FileDescriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (copy.Get() < 0) return false;
    const bool ok = WriteAll(copy.Get(), content.bytes) && ::fsync(copy.Get()) == 0;
    if (copy.Close() && ok) return true;
    ::unlink(to.c_str());
    return false;
}

// With the system's guard on hard links (the usual setting), only the owner of a file, or a user who
// may read and write it, can link it.
bool HardLinksGuarded() {
    const std::optional<std::string> setting = ReadWholeFile("/proc/sys/fs/protected_hardlinks");
    return !setting || !setting->starts_with('0');
}

// Whether KeepOldFile can give the file a second name: a copy needs it readable, a link needs the
// guard above passed.
bool CanBeKept(const std::string& fileName, const struct stat& existing) {
    if (::access(fileName.c_str(), R_OK) == 0) return true;
    return existing.st_uid == ::geteuid() || !HardLinksGuarded();
}

// A second name for the old file, made before the new one takes its place: a hard link when the
// file system has them (nothing is copied), else a copy. Never replaces an earlier kept copy.
void KeepOldFile(const std::string& fileName) {
    const std::lock_guard<std::mutex> locked(FilesToKeepLock());
    const auto marked = FilesToKeep().find(fileName);
    if (marked == FilesToKeep().end()) return;
    if (HasContentToKeep(fileName)) {
        std::string kept = marked->second.kept;
        for (;;) {
            if (::link(fileName.c_str(), kept.c_str()) == 0) break;
            if (errno == EEXIST) {
                kept = FreeKeptName(fileName);
                continue;
            }
            if (CopyToNewFile(fileName, kept)) break;
            const int error = errno;
            throw EFCreateError(Format("Cannot keep the unreadable file \"%s\" as \"%s\" before replacing it. %s",
                                       {utf8::WithControlsEscaped(fileName), utf8::WithControlsEscaped(kept),
                                        std::strerror(error)}));
        }
    }
    FilesToKeep().erase(marked);
}

}  // namespace

void SetAsideWhenMarked(const std::string& fileName) {
    const std::lock_guard<std::mutex> locked(FilesToKeepLock());
    const auto marked = FilesToKeep().find(fileName);
    if (marked == FilesToKeep().end()) return;
    if (HasContentToKeep(fileName) && StillAsMarked(fileName, marked->second.found)) {
        std::string kept = marked->second.kept;
        while (::renameat2(AT_FDCWD, fileName.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EEXIST) {
                const int error = errno;
                throw EFCreateError(Format("Cannot keep the unreadable file \"%s\" as \"%s\". %s",
                                           {utf8::WithControlsEscaped(fileName), utf8::WithControlsEscaped(kept),
                                            std::strerror(error)}));
            }
            kept = FreeKeptName(fileName);
        }
        SyncFolder(FolderOf(fileName));
    }
    FilesToKeep().erase(marked);
}

std::string KeepWhenReplaced(const std::string& fileName) {
    if (!HasContentToKeep(fileName)) return {};
    const std::lock_guard<std::mutex> locked(FilesToKeepLock());
    const auto marked = FilesToKeep().find(fileName);
    if (marked != FilesToKeep().end()) return marked->second.kept;
    FileToKeep file{FreeKeptName(fileName), {}};
    ::lstat(fileName.c_str(), &file.found);
    const std::string kept = file.kept;
    FilesToKeep().emplace(fileName, std::move(file));
    return kept;
}

void SaveFileAtomically(const std::string& fileName, std::string_view bytes) {
    TSaveFileStream file(fileName);
    file.Write(bytes);
    file.Commit();
}

TSaveFileStream::TSaveFileStream(std::string fileName) : fileName_(std::move(fileName)) {
    fd_.Reset(CreateTemporaryFile(fileName_, temporaryName_));
    if (!fd_.Valid()) RaiseCreateError(fileName_, errno);

    // lstat: what stands at the path is replaced, a link included; where a link points is not
    // looked at.
    struct stat existing {};
    if (::lstat(fileName_.c_str(), &existing) != 0 || S_ISLNK(existing.st_mode)) return;
    if (const int refusal = ReplaceRefusal(fileName_, existing)) Fail(refusal);
    if (::fchmod(fd_.Get(), existing.st_mode & 07777) != 0) Fail(errno);
}

TSaveFileStream::~TSaveFileStream() {
    fd_.Close();
    if (!temporaryName_.empty()) ::unlink(temporaryName_.c_str());
}

void TSaveFileStream::Fail(int error) {
    fd_.Close();
    ::unlink(temporaryName_.c_str());
    temporaryName_.clear();
    RaiseCreateError(fileName_, error);
}

void TSaveFileStream::Write(std::string_view bytes) {
    if (!fd_.Valid()) RaiseCreateError(fileName_, EBADF);
    if (!WriteAll(fd_.Get(), bytes)) Fail(errno);
}

void TSaveFileStream::Commit() {
    if (!fd_.Valid()) RaiseCreateError(fileName_, EBADF);
    if (::fsync(fd_.Get()) != 0) Fail(errno);
    // Holds the lock until the rename is done, so that another copy's start leaves the file alone;
    // closing the written descriptor first still tells a failed write.
    const FileDescriptor lock(::dup(fd_.Get()));
    if (!fd_.Close()) Fail(errno);
    try {
        KeepOldFile(fileName_);
    } catch (...) {
        ::unlink(temporaryName_.c_str());
        temporaryName_.clear();
        throw;
    }
    if (::rename(temporaryName_.c_str(), fileName_.c_str()) != 0) Fail(errno);
    temporaryName_.clear();
    SyncFolder(FolderOf(fileName_));
}

void RemoveInterruptedSaves(const std::vector<std::string>& fileNames) {
    std::map<std::string, std::vector<std::string>> namesByFolder;
    for (const std::string& fileName : fileNames) {
        const auto slash = fileName.find_last_of('/');
        namesByFolder[FolderOf(fileName)].push_back(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
    }
    for (const auto& [folder, names] : namesByFolder) {
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) continue;
        std::vector<std::string> leftovers;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            for (const std::string& target : names) {
                if (IsTemporaryNameOf(name, target)) leftovers.emplace_back(name);
            }
        }
        ::closedir(listing);
        for (const std::string& leftover : leftovers) RemoveUnlockedFile(folder + "/" + leftover);
    }
}

std::string WhyNotReplaced(const std::string& fileName) {
    struct stat existing {};
    if (::lstat(fileName.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return {};
    // The new file is made beside the old one before it takes its place.
    if (::access(FolderOf(fileName).c_str(), W_OK | X_OK) != 0) return "its folder may not be written";
    switch (ReplaceRefusal(fileName, existing)) {
        case 0: break;
        case EPERM: return "its folder lets only the file's owner replace it";
        default: return "it may not be written";
    }
    const std::lock_guard<std::mutex> locked(FilesToKeepLock());
    const bool marked = FilesToKeep().contains(fileName);
    if (marked && existing.st_size > 0 && !CanBeKept(fileName, existing)) {
        return "no copy of it can be kept (it can be neither read nor linked)";
    }
    return {};
}
