/*
 * Reads mounts from a table in /proc/self/mountinfo form, decoding each line's mount point, file
 * system type and source. It keeps the mounts a user browses: network shares and /dev devices, one
 * per mount point, always including "/". The table file can be switched under a lock for tests.
 * Labels and free space come from QStorageInfo.
 */
#include "platform/shell/volumes.h"

#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <sys/stat.h>
#include <utility>

#include "platform/framework/data_file_reader.h"
#include "platform/text/split.h"

namespace {

// Mount points in mountinfo escape blank, tab, newline and backslash as octal "\ooo".
std::string DecodeOctalEscapes(std::string_view text) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(text.size());
    // Only a backslash followed by three octal digits is decoded: "\040" gives 4*8 = 32, a blank.
    // Any other backslash is kept as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
            isOctal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<MountedVolume> ParseMountInfo(std::string_view text) {
    std::vector<MountedVolume> volumes;
    for (const std::string_view line : SplitNonEmpty(text, '\n')) {
        const std::vector<std::string_view> fields = SplitNonEmpty(line, ' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        // Needs the mount point at index 4 and, after the "-" separator, both the type and the
        // source.
        if (fields.size() < 5 || separator == fields.end() || fields.end() - separator < 3) continue;
        volumes.push_back({DecodeOctalEscapes(fields[4]), std::string(separator[1]), DecodeOctalEscapes(separator[2])});
    }
    return volumes;
}

bool IsUserVolume(const MountedVolume& volume) {
    static constexpr std::array<std::string_view, 12> kNetworkFileSystems = {
        "cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs", "9p", "afs", "ceph", "glusterfs", "davfs"};
    if (std::find(kNetworkFileSystems.begin(), kNetworkFileSystems.end(), volume.fileSystem) !=
        kNetworkFileSystems.end()) {
        return true;
    }
    // Snap packages and other read-only images come as squashfs on loop devices.
    return volume.source.starts_with("/dev/") && volume.fileSystem != "squashfs";
}

std::vector<MountedVolume> UserVolumes() {
    // A missing table gives empty text, so only "/" is listed.
    const std::string text = ReadWholeFile(MountTableFile()).value_or("");
    std::vector<MountedVolume> volumes;
    bool haveRoot = false;
    for (const MountedVolume& volume : ParseMountInfo(text)) {
        if (!IsUserVolume(volume)) continue;
        // Bind mounts of single files (containers mount /etc/hosts so) are no volumes to browse.
        const bool seen = std::any_of(volumes.begin(), volumes.end(), [&](const MountedVolume& known) {
            return known.mountPoint == volume.mountPoint;
        });
        if (seen || !IsFolder(volume.mountPoint)) continue;
        haveRoot = haveRoot || volume.mountPoint == "/";
        volumes.push_back(volume);
    }
    // Put first, with no type or source, when the table did not list "/".
    if (!haveRoot) volumes.insert(volumes.begin(), MountedVolume{"/", "", ""});
    return volumes;
}

// Always reads the kernel's table; from_chars takes each line's leading number and stops at the
// first blank.
std::vector<std::uint64_t> MountIds() {
    const std::string text = ReadWholeFile("/proc/self/mountinfo").value_or("");
    std::vector<std::uint64_t> ids;
    for (const std::string_view line : SplitNonEmpty(text, '\n')) {
        std::uint64_t id = 0;
        if (std::from_chars(line.data(), line.data() + line.size(), id).ec == std::errc()) ids.push_back(id);
    }
    return ids;
}

bool IsFileSystemPath(std::string_view path) { return path.starts_with('/'); }

std::string VolumeName(const std::string& path) {
    const QStorageInfo volume(QString::fromStdString(path));
    // Falls back to the path itself when QStorageInfo knows no volume, and to the root path when
    // there is no label.
    if (!volume.isValid()) return path;
    const QString label = volume.name();
    return (label.isEmpty() ? volume.rootPath() : label).toStdString();
}

std::int64_t DiskFree(const std::string& path) {
    const QStorageInfo volume(QString::fromStdString(path));
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

namespace {

// Read by the folder readers' worker threads.
std::mutex mountTableLock;
std::string mountTableOverride;

}  // namespace

std::string MountTableFile() {
    const std::lock_guard lock(mountTableLock);
    // The copy is made under the lock, since worker threads read it while a test may be changing
    // it.
    return mountTableOverride.empty() ? std::string("/proc/self/mountinfo") : mountTableOverride;
}

void SetMountTableFile(std::string path) {
    const std::lock_guard lock(mountTableLock);
    mountTableOverride = std::move(path);
}
