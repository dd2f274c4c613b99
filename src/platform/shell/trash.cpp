#include "platform/shell/trash.h"

#include <QStorageInfo>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace trash {

namespace {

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

bool IsRealFolder(const std::string& path, struct stat& info) {
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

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

void RemoveEntry(int parent, const char* name) {
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlinkat(parent, name, 0);
        return;
    }
    const int child = OpenSubfolder(parent, name, info);
    if (child >= 0) {
        if ((info.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(child, (info.st_mode & 07777) | S_IRWXU);
        RemoveContents(child);
        ::close(child);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Takes ownership of the descriptor's duplicate only; the caller closes its own.
void RemoveContents(int folder) {
    const int listing = ::dup(folder);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) RemoveEntry(folder, name.c_str());
}

}  // namespace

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
        if (IsRealFolder(shared, info) && (info.st_mode & S_ISVTX) != 0) {
            const std::string own = JoinPath(shared, uidText);
            if (IsRealFolder(own, info) && info.st_uid == uid) folders.push_back(own);
        }
        const std::string personal = JoinPath(root, ".Trash-" + uidText);
        if (IsRealFolder(personal, info) && info.st_uid == uid) folders.push_back(personal);
    }
    return folders;
}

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

void SetVolumeRootsSource(std::function<std::vector<std::string>()> source) {
    VolumeRootsSource() = std::move(source);
}

}  // namespace trash
