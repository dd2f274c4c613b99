/*
 * Picks where the data files live and builds their names. ResolveDataFolder tries "data" beside
 * the executable, then "data" under the user's folder. Each is accepted only as a directory the
 * process can write and enter, and the result is the folder with a trailing slash plus any message
 * to show. ExecutableFolder answers a test override when one is set, otherwise the running
 * program's folder; DataFilesIn appends fixed file names to the folder.
 */
#include "config/data_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// Adds a slash unless one already ends the path; an empty path becomes "/".
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// A folder we can keep files in: it exists (made one level deep when missing) and we may write it.
bool UsableFolder(const std::string& folder, int& error) {
    // Made with mode 0777 less the umask; EEXIST passes here because a plain file of that name is
    // caught by the stat below.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    // Both write and search rights are needed to create files inside the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TDataFolder ResolveDataFolder(const std::string& executableFolder, const std::string& userDataFolder) {
    int error = 0;
    const std::string beside = WithSlash(executableFolder) + "data";
    if (UsableFolder(beside, error)) return {WithSlash(beside), {}};
    // A folder of the user's settings that is there but passed over makes them seem lost; an
    // installed copy whose folder holds none has nothing to tell.
    std::string passedOver;
    // The message is built only when the folder beside the program exists; error then holds the
    // reason its check failed.
    if (IsFolder(beside)) {
        passedOver = Format("The data folder \"%s\" beside the program cannot be written (%s), so its settings, "
                            "layouts and favourites are not used. ",
                            {utf8::WithControlsEscaped(beside), std::strerror(error)});
    }
    const std::string own = WithSlash(userDataFolder) + "data";
    // On a fresh account not even ~/.local/share exists yet; the modes follow the user's umask.
    std::error_code ignored;
    // Errors are ignored here; UsableFolder below reports any that matter through error.
    std::filesystem::create_directories(userDataFolder, ignored);
    if (UsableFolder(own, error)) {
        if (!passedOver.empty()) {
            passedOver += Format("The data folder \"%s\" is used instead.", {utf8::WithControlsEscaped(own)});
        }
        return {WithSlash(own), passedOver};
    }
    // error now holds the reason from the user folder's check.
    return {{}, passedOver + Format("The data folder \"%s\" cannot be used (%s). Settings will not be kept after "
                                    "this session.",
                                    {utf8::WithControlsEscaped(own), std::strerror(error)})};
}

namespace {

// A function-local static, set by SetExecutableFolder and read by ExecutableFolder.
std::string& ExecutableFolderOverride() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string ExecutableFolder() {
    const std::string& override = ExecutableFolderOverride();
    if (!override.empty()) return override;
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // Without a readable link the working folder "." is used.
    if (length <= 0) return ".";
    const std::string executable(path, static_cast<std::size_t>(length));
    const auto slash = executable.find_last_of('/');
    // "/usr/bin/prog" gives "/usr/bin"; a program directly under the root gives "/".
    return slash == std::string::npos || slash == 0 ? std::string("/") : executable.substr(0, slash);
}

void SetExecutableFolder(std::string folder) { ExecutableFolderOverride() = std::move(folder); }

TDataFiles DataFilesIn(const std::string& dataFolder) {
    if (dataFolder.empty()) return {};
    const std::string folder = WithSlash(dataFolder);
    return {folder + "layouts.xml",  folder + "settings.xml", folder + "prefs.xml",   folder + "favorites.xml",
            folder + "hotkeys.xml",  folder + "filters.dat",  folder + "toolbars.ini", folder + "states1.dat",
            folder + "states2.dat",  folder + "launcher.dat"};
}
