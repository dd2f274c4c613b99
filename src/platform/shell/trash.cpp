/*
 * Finds the user's trash folders and empties them, and moves single items into a trash. Emptying
 * removes everything under each folder's files/ and info/ with descriptor-relative calls that
 * never follow a link. Moving first writes an info file with the item's path and deletion time,
 * then renames the item under the same name into files/. The home trash is tried when it shares
 * the item's device; otherwise the trash folders at the top of the item's volume are tried.
 * PlaceInTrash sorts paths by where they lie, so MoveToTrash can refuse items already in a trash
 * or forming one.
 */
#include "platform/shell/trash.h"

#include <QStorageInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/framework/file_descriptor.h"
#include "platform/shell/volumes.h"
#include "platform/text/percent.h"
#include "platform/text/utf8.h"

namespace trash {

namespace {

// A function-local static that tests fill through SetVolumeRootsSource; while it holds no
// function, EmptyAllTrashFolders asks QStorageInfo instead.
std::function<std::vector<std::string>()>& VolumeRootsSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

std::vector<std::string> MountedVolumeRoots() {
    std::vector<std::string> roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) roots.push_back(volume.rootPath().toStdString());
    }
    return roots;
}

// lstat, so a link to a folder is not a real folder and a trash reached through a link is never
// used; info is left filled for the caller's owner and mode checks.
bool IsRealFolder(const std::string& path, struct stat& info) {
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Avoids a doubled slash after the root: "/" and ".Trash" give "/.Trash", while "/media/usb" gives
// "/media/usb/.Trash".
std::string JoinPath(const std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

void RemoveContents(int folder);

// Opens a subfolder without following a link; a folder we may not enter is given owner rights.
int OpenSubfolder(int parent, const char* name, const struct stat& info) {
    int child = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0 && errno == EACCES &&
        ::fchmodat(parent, name, (info.st_mode & 07777) | S_IRWXU, 0) == 0) {
        child = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return child;
}

// Non-folders, links included, are unlinked directly; a folder is emptied depth first and then
// removed. Failures are ignored, so a leftover only makes the last unlinkat fail.
void RemoveEntry(int parent, const char* name) {
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlinkat(parent, name, 0);
        return;
    }
    const int child = OpenSubfolder(parent, name, info);
    if (child >= 0) {
        // Removing entries needs write and search rights on the folder, so owner rights are added
        // when any of the three is missing.
        if ((info.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(child, (info.st_mode & 07777) | S_IRWXU);
        RemoveContents(child);
        ::close(child);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Takes ownership of the descriptor's duplicate only; the caller closes its own.
void RemoveContents(int folder) {
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate and `folder` stays open for the unlinkat calls.
    const int listing = ::dup(folder);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    // Every name is read and the listing is closed before anything is removed, so the stream is
    // never read while the folder changes.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) RemoveEntry(folder, name.c_str());
}

}  // namespace

// XDG_DATA_HOME counts only when it starts with a slash; otherwise the path is built under
// $HOME/.local/share.
std::string HomeTrashFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return JoinPath(dataHome, "Trash");
    const char* home = std::getenv("HOME");
    return JoinPath(JoinPath(home != nullptr ? home : "", ".local/share"), "Trash");
}

std::vector<std::string> TrashFolders(const std::string& homeTrash,
                                      const std::vector<std::string>& volumeRoots, uid_t uid) {
    std::vector<std::string> folders;
    struct stat info {};
    if (IsRealFolder(homeTrash, info)) folders.push_back(homeTrash);
    const std::string uidText = std::to_string(uid);
    for (const std::string& root : volumeRoots) {
        const std::string shared = JoinPath(root, ".Trash");
        // The user's folder in a shared .Trash counts only under the sticky bit and when the user
        // owns it; .Trash-$uid is checked either way.
        if (IsRealFolder(shared, info) && (info.st_mode & S_ISVTX) != 0) {
            const std::string own = JoinPath(shared, uidText);
            if (IsRealFolder(own, info) && info.st_uid == uid) folders.push_back(own);
        }
        const std::string personal = JoinPath(root, ".Trash-" + uidText);
        if (IsRealFolder(personal, info) && info.st_uid == uid) folders.push_back(personal);
    }
    return folders;
}

// files and info are opened relative to the trash descriptor without following links, so a link in
// place of any of the three is never entered.
void EmptyTrashFolder(const std::string& trashFolder) {
    const int trash = ::open(trashFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (trash < 0) return;
    for (const char* part : {"files", "info"}) {
        const int folder = ::openat(trash, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        RemoveContents(folder);
        ::close(folder);
    }
    ::unlinkat(trash, "directorysizes", 0);
    ::close(trash);
}

void EmptyAllTrashFolders() {
    const auto& source = VolumeRootsSource();
    const std::vector<std::string> roots = source ? source() : MountedVolumeRoots();
    for (const std::string& folder : TrashFolders(HomeTrashFolder(), roots, ::getuid())) {
        EmptyTrashFolder(folder);
    }
}

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kMaxNameBytes = NAME_MAX;
// Appended to the files/ name to give the info file's name, so TrashName keeps its 10 bytes free.
constexpr std::string_view kInfoSuffix = ".trashinfo";

std::string ErrorText(int error) { return std::generic_category().message(error); }

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The device of the path, or of its nearest existing ancestor when it is not made yet.
bool DeviceOfNearest(std::string path, dev_t& device) {
    struct stat info {};
    // The home trash need not exist yet, so its nearest existing ancestor tells which device it
    // would be on.
    while (::stat(path.c_str(), &info) != 0) {
        if (path == "/" || path.empty()) return false;
        path = ParentOf(path);
    }
    device = info.st_dev;
    return true;
}

// The highest folder above `folder` still on the same file system: the volume's $topdir.
std::string TopDirectory(std::string folder, dev_t device) {
    struct stat info {};
    // For "/media/usb/docs" on a volume mounted at "/media/usb", the parent "/media" is on another
    // device, so "/media/usb" is returned.
    while (folder != "/") {
        const std::string up = ParentOf(folder);
        if (::stat(up.c_str(), &info) != 0 || info.st_dev != device) break;
        folder = up;
    }
    return folder;
}

bool IsOwnRealFolder(const std::string& path) {
    struct stat info {};
    return IsRealFolder(path, info) && info.st_uid == ::getuid();
}

// An existing entry (EEXIST) is accepted only if it is a real folder the user owns, so a file or a
// foreign link at that name fails.
bool MakeOwnFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsOwnRealFolder(path);
}

// Ancestors are made from the second component down, failures ignored: for
// "/home/u/.local/share/Trash" it tries "/home", "/home/u", and so on. Only the last one is
// checked.
bool MakeFolderPath(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    return MakeOwnFolder(path);
}

std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The name tried in files/ at the given attempt: "a.txt", then "a.2.txt", "a.3.txt"…, short
// enough that the info file's name stays within the file system's limit.
std::string TrashName(std::string_view name, int attempt) {
    // A leading dot or no dot means no extension, so ".bashrc" at attempt 2 gives ".bashrc.2" and
    // "a.txt" gives "a.2.txt".
    std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos) dot = name.size();
    const std::string_view extension = name.substr(dot);
    // Appended rather than "." + string: GCC 12 warns falsely (-Wrestrict) on the latter at -O3.
    const std::string number = attempt > 1 ? std::string(".").append(std::to_string(attempt)) : "";
    // With NAME_MAX at 255, room is 245, so candidate plus ".trashinfo" fits one name.
    const std::size_t room = kMaxNameBytes - kInfoSuffix.size();
    if (name.size() + number.size() <= room) {
        return std::string(name.substr(0, dot)) + number + std::string(extension);
    }
    // When the name is too long, the extension keeps at most half the room and the stem is cut so
    // stem, number and extension fill what is left.
    const std::size_t extensionRoom = std::min(extension.size(), room / 2);
    const std::string tail = utf8::CutAtCharacter(extension, extensionRoom);
    return utf8::CutAtCharacter(name.substr(0, dot), room - number.size() - tail.size()) + number + tail;
}

// Retries writes cut short by a signal; a zero-byte write or another error gives false.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A path without a slash comes back whole, since npos + 1 wraps to 0.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string result = real;
    std::free(real);
    return result;
}

// A trash folder by its place: the home trash, or one a volume holds for some user.
bool IsTrashFolder(const std::string& folder, const std::string& homeTrash) {
    // Only names are compared, never owners, so a volume trash of any user matches.
    const std::string name = BaseName(folder);
    if (folder == homeTrash) return true;
    if (name.starts_with(".Trash-") && IsDigits(std::string_view(name).substr(7))) return true;
    return IsDigits(name) && BaseName(ParentOf(folder)) == ".Trash";
}

// The first mount point below the folder, from the kernel's table; empty when there is none.
std::string MountPointInside(const std::string& folder) {
    const FileDescriptor table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    std::string text;
    char chunk[16384];
    ssize_t length = 0;
    while (table.Valid() && (length = ::read(table.Get(), chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(length));
    }
    // The trailing slash keeps "/mnt/a" from matching a mount at "/mnt/ab".
    const std::string prefix = folder == "/" ? folder : folder + "/";
    for (const MountedVolume& mount : ParseMountInfo(text)) {
        if (mount.mountPoint.starts_with(prefix)) return mount.mountPoint;
    }
    return {};
}

// WrongDevice marks a cross-device rename (EXDEV), letting MoveToTrash try the volume's own trash.
enum class TrashResult { Done, WrongDevice, Failed };

// Puts the item into one trash folder; the item is renamed, never copied.
TrashResult TrashInto(const std::string& trashFolder, const std::string& topDir,
                      const std::string& item, std::string& error) {
    const auto fail = [&error](int code) {
        error = ErrorText(code);
        return code == EXDEV ? TrashResult::WrongDevice : TrashResult::Failed;
    };
    const FileDescriptor trash(::open(trashFolder.c_str(), kFolderFlags));
    if (!trash.Valid()) return fail(errno);
    for (const char* part : {"files", "info"}) {
        if (::mkdirat(trash.Get(), part, 0700) != 0 && errno != EEXIST) return fail(errno);
    }
    const FileDescriptor files(::openat(trash.Get(), "files", kFolderFlags));
    const FileDescriptor info(::openat(trash.Get(), "info", kFolderFlags));
    if (!files.Valid() || !info.Valid()) return fail(errno);

    // Absolute for the home trash (empty topDir), else relative: topDir "/media/usb" and item
    // "/media/usb/docs/a.txt" store "docs/a.txt".
    const std::string stored = topDir.empty() ? item
                               : topDir == "/" ? item.substr(1)
                                               : item.substr(topDir.size() + 1);
    const std::string content = "[Trash Info]\nPath=" + PercentEncodedPath(stored) +
                                "\nDeletionDate=" + LocalTimeStamp() + "\n";
    const std::string name = item.substr(item.rfind('/') + 1);
    struct stat taken {};
    // A name already in files/ is skipped. O_EXCL claims the info file, so two processes never
    // share one name. Only after it is written is the item renamed under that name.
    for (int attempt = 1; attempt < 100000; ++attempt) {
        const std::string candidate = TrashName(name, attempt);
        if (::fstatat(files.Get(), candidate.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
        const std::string infoName = candidate + std::string(kInfoSuffix);
        const int infoFile = ::openat(info.Get(), infoName.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (infoFile < 0 && errno == EEXIST) continue;
        if (infoFile < 0) return fail(errno);
        const bool written = WriteAll(infoFile, content);
        // Saved before close, which may overwrite errno.
        const int writeError = errno;
        if (::close(infoFile) != 0 || !written) {
            const int code = written ? errno : writeError;
            ::unlinkat(info.Get(), infoName.c_str(), 0);
            return fail(code);
        }
        int renamed = ::renameat2(AT_FDCWD, item.c_str(), files.Get(), candidate.c_str(),
                                  RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {
            // No RENAME_NOREPLACE on this file system: the name was free a moment ago.
            renamed = ::renameat(AT_FDCWD, item.c_str(), files.Get(), candidate.c_str());
        }
        if (renamed == 0) return TrashResult::Done;
        const int renameError = errno;
        ::unlinkat(info.Get(), infoName.c_str(), 0);
        // EEXIST (a racing entry) tries the next name; any other rename failure, EXDEV included,
        // ends here with the info file removed.
        if (renameError != EEXIST) return fail(renameError);
    }
    error = "no free name in the trash";
    return TrashResult::Failed;
}

// The trash folders of the volume's $topdir that may take the user's items, made when missing.
std::vector<std::string> VolumeTrashFolders(const std::string& topDir) {
    // Unlike TrashFolders, missing per-user folders are made here, 0700. The shared .Trash/$uid is
    // listed first, so it is tried first.
    std::vector<std::string> folders;
    const std::string uidText = std::to_string(::getuid());
    const std::string shared = JoinPath(topDir, ".Trash");
    struct stat info {};
    if (IsRealFolder(shared, info) && (info.st_mode & S_ISVTX) != 0) {
        const std::string own = JoinPath(shared, uidText);
        if (MakeOwnFolder(own)) folders.push_back(own);
    }
    const std::string personal = JoinPath(topDir, ".Trash-" + uidText);
    if (MakeOwnFolder(personal)) folders.push_back(personal);
    return folders;
}

}  // namespace

// Needs only an absolute path with a resolvable parent; the item itself need not exist. Otherwise
// a default TrashPlace is returned.
TrashPlace PlaceInTrash(const std::string& path) {
    std::string item = path;
    while (item.size() > 1 && item.back() == '/') item.pop_back();
    const std::string parent = RealPath(ParentOf(item));
    if (parent.empty() || item.empty() || item[0] != '/') return {};
    const std::string homeTrash = RealPath(HomeTrashFolder());
    TrashPlace place;
    const std::string itemName = BaseName(item);
    // Part of a trash: the trash folder itself, or files or info directly inside one.
    const bool trashPart = itemName == "files" || itemName == "info";
    place.trashFolder = IsTrashFolder(JoinPath(parent, itemName), homeTrash) ||
                        (trashPart && IsTrashFolder(parent, homeTrash));
    // Parent ".../Trash/files" with item "a.txt" gives record ".../Trash/info/a.txt.trashinfo";
    // deeper items are in the trash with no record.
    for (std::string folder = parent; folder != "/"; folder = ParentOf(folder)) {
        const std::string name = BaseName(folder);
        if ((name != "files" && name != "info") || !IsTrashFolder(ParentOf(folder), homeTrash)) {
            continue;
        }
        place.inTrash = true;
        if (name == "files" && folder == parent) {
            place.record = JoinPath(JoinPath(ParentOf(folder), "info"),
                                    BaseName(item) + std::string(kInfoSuffix));
        }
        return place;
    }
    return place;
}

std::string MoveToTrash(const std::string& path) {
    std::string item = path;
    while (item.size() > 1 && item.back() == '/') item.pop_back();
    const std::string name = item.substr(item.rfind('/') + 1);
    // Trailing slashes are dropped, so "/home/u/docs/" names docs, and "/" is refused since its
    // name is empty.
    if (item.empty() || item[0] != '/' || name.empty() || name == "." || name == "..") {
        return "it is not a file or folder";
    }
    struct stat info {};
    // lstat, so a link is trashed as itself and its own device picks the trash.
    if (::lstat(item.c_str(), &info) != 0) return ErrorText(errno);
    char* parent = ::realpath(ParentOf(item).c_str(), nullptr);
    if (parent == nullptr) return ErrorText(errno);
    const std::string folder = parent;
    std::free(parent);
    // Only the parent is resolved, so the recorded path has no links in its folders while the item
    // keeps its name.
    item = JoinPath(folder, name);
    // Its record would point into the trash, and the record it has at nothing.
    const TrashPlace place = PlaceInTrash(item);
    if (place.inTrash) return "it is in the trash already";
    // Gone into itself, it would leave the trash without the folders that make it.
    if (place.trashFolder) return "it is part of the trash itself";
    if (S_ISDIR(info.st_mode)) {
        const std::string mountPoint = MountPointInside(item);
        if (!mountPoint.empty()) {
            return "another file system is mounted inside it, at \"" + utf8::WithControlsEscaped(mountPoint) + "\"";
        }
    }

    std::string error = "there is no trash on its volume";
    const std::string home = HomeTrashFolder();
    dev_t homeDevice = 0;
    if (DeviceOfNearest(home, homeDevice) && homeDevice == info.st_dev) {
        if (!MakeFolderPath(home)) return "the trash folder \"" + utf8::WithControlsEscaped(home) + "\" cannot be made";
        const TrashResult result = TrashInto(home, "", item, error);
        // Success or a real failure ends here; only WrongDevice falls through to the volume's
        // trash folders.
        if (result != TrashResult::WrongDevice) return result == TrashResult::Done ? "" : error;
    }
    // Each volume trash is tried in turn; the last error is returned when none takes the item.
    const std::string topDir = TopDirectory(folder, info.st_dev);
    for (const std::string& trashFolder : VolumeTrashFolders(topDir)) {
        if (TrashInto(trashFolder, topDir, item, error) == TrashResult::Done) return "";
    }
    return error;
}

void SetVolumeRootsSource(std::function<std::vector<std::string>()> source) {
    VolumeRootsSource() = std::move(source);
}

}  // namespace trash
