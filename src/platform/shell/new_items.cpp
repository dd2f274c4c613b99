/*
 * Makes new folders, empty files, template copies and symbolic links, and checks proposed names.
 * Series names such as "base", "base (2)" come from probing with lstat, or from mkdir failing with
 * EEXIST. Template copies, and any item that replaces another, are first built under a random
 * hidden name in the same folder. Publish then renames them onto the target, so the target never
 * shows a half-made item. Failures are thrown as Exception, with names escaped for display.
 * Templates come from a settable source, or else from the desktop's templates location.
 */
#include "platform/shell/new_items.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/framework/exceptions.h"
#include "platform/shell/shell_item.h"
#include "platform/text/collation.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// Far beyond any real folder; only keeps a folder that refuses every name from looping forever.
constexpr int kMaxSeriesNumber = 100000;

// A function-local static, so it exists before any call to SetTemplatesFolderSource; it stays
// empty until one is set.
std::function<std::string()>& TemplatesFolderSource() {
    static std::function<std::string()> source;
    return source;
}

std::string ErrorText(int error) {
    char buffer[256];
    // This is the GNU strerror_r, which returns a char pointer into buffer or to a static text. It
    // is copied into the std::string before buffer goes away.
    return ::strerror_r(error, buffer, sizeof buffer);
}

// Names in messages are shown with their control characters and direction marks written out.
std::string Shown(const std::string& text) { return utf8::WithControlsEscaped(text); }

// "file" gives ".", "/file" gives "/", and "/a/b" gives "/a".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SeriesName(const std::string& base, const std::string& extension, int number) {
    // ("Untitled", ".txt", 1) gives "Untitled.txt", and 3 gives "Untitled (3).txt".
    if (number == 1) return base + extension;
    return base + " (" + std::to_string(number) + ")" + extension;
}

// A name that cannot even be looked up counts as free: making the item then reports why.
bool IsTaken(const std::string& path) {
    struct stat info {};
    // lstat, so a dangling symbolic link still counts as taken.
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsRealFolder(const std::string& path) {
    struct stat info {};
    // lstat, so a symbolic link to a folder is not a real folder and may be replaced.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void RaiseCannotCreate(const std::string& path, int error) {
    throw Exception(Format("Cannot create \"%s\": %s", {Shown(path), ErrorText(error)}));
}

[[noreturn]] void RaiseExists(const std::string& path) {
    throw Exception(Format("An item named \"%s\" already exists.", {Shown(NameOf(path))}));
}

void RefuseToReplaceFolder(const std::string& path) {
    if (IsRealFolder(path)) {
        throw Exception(Format("\"%s\" is a folder and cannot be replaced.", {Shown(NameOf(path))}));
    }
}

std::string TemporaryNameBeside(const std::string& target) {
    // Seeded once per thread. The name stays in the target's folder, so the later rename does not
    // cross file systems.
    static thread_local std::mt19937 random(std::random_device{}());
    return PathInFolder(FolderOf(target), ".kivro-new-" + std::to_string(random() % 1000000000u));
}

// A new file beside the target under a name nobody else has; the mode is narrowed by the umask.
int CreateTemporaryFile(const std::string& target, mode_t mode, std::string& temporaryName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = TemporaryNameBeside(target);
        const int fd = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // O_EXCL never opens an existing file. The first descriptor is returned, or the first
        // failure other than EEXIST with errno intact.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // After 100 taken names, the failure is reported as EEXIST.
    errno = EEXIST;
    return -1;
}

// Puts the finished temporary item in its place. Without `replace` the name is taken only when
// free at that very moment, so an item made meanwhile by someone else is never overwritten.
void Publish(const std::string& temporaryName, const std::string& target, bool replace) {
    int result = replace ? ::rename(temporaryName.c_str(), target.c_str())
                         : ::renameat2(AT_FDCWD, temporaryName.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // EINVAL comes from a file system that lacks the flag, and ENOSYS from a kernel that lacks the
    // call.
    if (result != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the no-replace rename: a hard link fails the same way on a taken name.
        result = ::link(temporaryName.c_str(), target.c_str());
        if (result == 0) {
            ::unlink(temporaryName.c_str());
        } else if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
            // Nor hard links (FAT, some network file systems): the name is checked just before.
            struct stat info {};
            if (::lstat(target.c_str(), &info) == 0) {
                // Set so that the failure below is reported as a taken name.
                errno = EEXIST;
            } else {
                result = ::rename(temporaryName.c_str(), target.c_str());
            }
        }
    }
    if (result == 0) return;
    // errno is saved before the unlink can change it. Every failure removes the temporary item:
    // EEXIST is reported as an existing name, anything else with the system's text.
    const int error = errno;
    ::unlink(temporaryName.c_str());
    if (error == EEXIST) RaiseExists(target);
    RaiseCannotCreate(target, error);
}

// Repeats after partial writes and EINTR. Any other failure returns false and leaves errno set.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies the whole content; errno tells what failed.
bool CopyContent(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A read of 0 bytes is the end of the file.
        if (count == 0) return true;
        if (!WriteAll(to, buffer, static_cast<std::size_t>(count))) return false;
    }
}

// A lone "/" is kept, and "/a//" becomes "/a".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// ("/", "x") gives "/x", ("/home/", "x") gives "/home/x", and ("", "x") gives "/x".
std::string PathInFolder(const std::string& folder, const std::string& name) {
    const std::string base = WithoutTrailingSlashes(folder);
    return base == "/" ? "/" + name : base + "/" + name;
}

// Only proposes a name: it probes each name from 1 up to 99999. If all are taken, it returns the
// name for 100000 unchecked, and the name may be taken before it is used.
std::string UniqueNewName(const std::string& folder, const std::string& base, const std::string& extension) {
    for (int number = 1; number < kMaxSeriesNumber; ++number) {
        const std::string name = SeriesName(base, extension, number);
        if (!IsTaken(PathInFolder(folder, name))) return name;
    }
    return SeriesName(base, extension, kMaxSeriesNumber);
}

std::string MakeNewFolder(const std::string& folder, const std::string& base) {
    for (int number = 1; number <= kMaxSeriesNumber; ++number) {
        const std::string path = PathInFolder(folder, SeriesName(base, "", number));
        // mkdir checks and creates in one step, so EEXIST moves on to the next number and any
        // other error stops. The mode is narrowed by the umask.
        if (::mkdir(path.c_str(), 0777) == 0) return path;
        if (errno != EEXIST) {
            throw Exception(Format("Cannot create a folder in \"%s\": %s", {Shown(folder), ErrorText(errno)}));
        }
    }
    throw Exception(Format("Cannot create a folder in \"%s\": every name from \"%s\" to \"%s\" is taken.",
                           {Shown(folder), Shown(base), Shown(SeriesName(base, "", kMaxSeriesNumber))}));
}

void MakeEmptyFile(const std::string& path, bool replace) {
    if (!replace) {
        // O_EXCL makes an existing item an error instead of truncating it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) RaiseExists(path);
            RaiseCannotCreate(path, errno);
        }
        ::close(fd);
        return;
    }
    // The old item stays in place until the rename over it succeeds.
    RefuseToReplaceFolder(path);
    std::string temporaryName;
    const int fd = CreateTemporaryFile(path, 0666, temporaryName);
    if (fd < 0) RaiseCannotCreate(path, errno);
    ::close(fd);
    Publish(temporaryName, path, true);
}

void CopyTemplate(const std::string& templatePath, const std::string& targetPath, bool replace) {
    if (replace) RefuseToReplaceFolder(targetPath);
    // Non-blocking, so that a pipe posing as a template cannot hang the window before it is refused.
    const int source = ::open(templatePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) {
        throw Exception(Format("Cannot read the template \"%s\": %s", {Shown(templatePath), ErrorText(errno)}));
    }
    struct stat info {};
    // Checked on the opened descriptor, so it is the same object that will be read.
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(source);
        throw Exception(Format("The template \"%s\" is not a file.", {Shown(templatePath)}));
    }
    // The new document keeps the template's permissions, but its owner can always edit it.
    const mode_t mode = (info.st_mode & 0777) | S_IRUSR | S_IWUSR;
    std::string temporaryName;
    const int target = CreateTemporaryFile(targetPath, mode, temporaryName);
    if (target < 0) {
        const int error = errno;
        ::close(source);
        RaiseCannotCreate(targetPath, error);
    }
    // fsync makes the content reach the disk before the name appears. errno is saved right away,
    // before the closes change it.
    const bool copied = CopyContent(source, target) && ::fsync(target) == 0;
    const int error = errno;
    ::close(source);
    // A failed close also discards the copy. The error then comes from close when copying went
    // well, and from the saved errno otherwise.
    if (::close(target) != 0 || !copied) {
        ::unlink(temporaryName.c_str());
        RaiseCannotCreate(targetPath, copied ? errno : error);
    }
    // Without replace, Publish refuses a name taken since the copy began.
    Publish(temporaryName, targetPath, replace);
}

void MakeLink(const std::string& targetOfLink, const std::string& linkPath, bool replace) {
    if (!replace) {
        // symlink fails with EEXIST on any existing name, so no temporary link is needed.
        if (::symlink(targetOfLink.c_str(), linkPath.c_str()) == 0) return;
        if (errno == EEXIST) RaiseExists(linkPath);
        RaiseCannotCreate(linkPath, errno);
    }
    RefuseToReplaceFolder(linkPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporaryName = TemporaryNameBeside(linkPath);
        // A clash with an existing random name fails with EEXIST and tries a new name, up to 100
        // times.
        if (::symlink(targetOfLink.c_str(), temporaryName.c_str()) == 0) {
            Publish(temporaryName, linkPath, true);
            return;
        }
        if (errno != EEXIST) RaiseCannotCreate(linkPath, errno);
    }
    RaiseCannotCreate(linkPath, EEXIST);
}

void SetTemplatesFolderSource(std::function<std::string()> source) { TemplatesFolderSource() = std::move(source); }

std::string TemplatesFolder() {
    // A set source wins, and its answer is used as it is, even when empty.
    if (TemplatesFolderSource()) return TemplatesFolderSource()();
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::TemplatesLocation));
    const QString home = QDir::cleanPath(QDir::homePath());
    // These three count as no templates folder: TemplateFiles then lists nothing.
    if (folder.isEmpty() || folder == home || folder == QStringLiteral("/")) return {};
    // Converted to the local 8-bit file-name encoding that the system calls expect.
    return QFile::encodeName(folder).toStdString();
}

std::vector<std::string> TemplateFiles() {
    const std::string folder = TemplatesFolder();
    if (folder.empty()) return {};
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    struct Entry {
        std::string key;
        std::string name;
    };
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;
        struct stat info {};
        // Flags of 0 follow symbolic links, so a link to a regular file counts as a template.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        // The sort key comes from the sanitized name, but the raw name is kept for the path.
        entries.push_back({CollationKey(utf8::Sanitized(name)), name});
    }
    ::closedir(dir);
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
        const int order = CompareKeys(a.key, b.key);
        // Names with equal keys fall back to byte order, so the order does not depend on readdir.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const Entry& entry : entries) paths.push_back(PathInFolder(folder, entry.name));
    return paths;
}

// Checks only the text. It returns an empty string when the name is acceptable, and otherwise the
// message to show.
std::string ValidateNameText(const std::string& name) {
    if (name.empty()) return "A name cannot be empty.";
    if (name == "." || name == "..") return Format("\"%s\" cannot be used as a name.", {name});
    if (name.find('/') != std::string::npos) return "A name cannot contain \"/\".";
    // A std::string can hold an embedded NUL, which C calls would cut the name at.
    if (name.find('\0') != std::string::npos) return "A name cannot contain a null character.";
    // Counted in bytes, so a UTF-8 name with multi-byte characters reaches NAME_MAX in fewer
    // characters.
    if (name.size() > NAME_MAX) return Format("The name is too long: at most %d bytes are allowed.", {NAME_MAX});
    return {};
}

std::string ValidateNewName(const std::string& folder, const std::string& name) {
    std::string problem = ValidateNameText(name);
    if (!problem.empty()) return problem;
    struct stat info {};
    // lstat, so a dangling link counts as existing. The answer holds only at this moment.
    if (::lstat(PathInFolder(folder, name).c_str(), &info) == 0) {
        return Format("An item named \"%s\" already exists.", {Shown(name)});
    }
    return {};
}
