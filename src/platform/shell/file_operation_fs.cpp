#include "platform/shell/file_operation_engine.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <system_error>

#include "platform/text/utf8.h"

namespace fileops::detail {

std::string ErrorText(int error) { return std::generic_category().message(error); }

std::string ShownPath(const std::string& path) { return utf8::WithControlsEscaped(path); }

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
        const FileDescriptor file(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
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

bool CopyInPlace(const std::string& path, const Stamp& stamp, const std::string& source) {
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || now.st_dev != stamp.copyDevice ||
        now.st_ino != stamp.copyInode || IsFolder(now) != stamp.folder) {
        return false;
    }
    if (stamp.folder) return true;
    if (now.st_size != stamp.copySize) return false;
    return source.empty() || !S_ISREG(now.st_mode) || now.st_size == 0 ||
           NoBytesLostInHoles(path, stamp, source);
}

// Whether the holes of a file's copy are holes of its source too, or zeros there.
bool NoBytesLostInHoles(const std::string& path, const Stamp& stamp, const std::string& source) {
    const FileDescriptor copy(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!copy.Valid()) {
        // A copy with a mode that lets no one read it (as its source had) cannot be checked.
        return errno == EACCES || errno == EPERM;
    }
    if (::fstat(copy.Get(), &info) != 0 || info.st_dev != stamp.copyDevice ||
        info.st_ino != stamp.copyInode) {
        return false;
    }
    // Without holes (the common case), or without a way to find them, there is nothing to compare.
    const off_t hole = ::lseek(copy.Get(), 0, SEEK_HOLE);
    if (hole < 0 || hole >= stamp.copySize) return true;
    // Only the source as it was copied tells which bytes belong in the copy; a source changed
    // since (which a move keeps anyway) tells nothing about them.
    const FileDescriptor from(
        ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!from.Valid() || ::fstat(from.Get(), &info) != 0 || info.st_dev != stamp.device ||
        info.st_ino != stamp.inode || info.st_size != stamp.size ||
        !SameTime(info.st_mtim, stamp.modified)) {
        return true;
    }
    return HolesReadAsZeros(copy.Get(), from.Get(), stamp.copySize, hole);
}

bool IsItemPath(const std::string& path) {
    const std::string name = BaseName(path);
    return !path.empty() && path[0] == '/' && !name.empty() && name != "." && name != "..";
}

}  // namespace fileops::detail
