#pragma once

// Mounted volumes, and the volume questions the status bar and the tabs ask of a path.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MountedVolume {
    std::string mountPoint;  // as the kernel lists it, escapes decoded
    std::string fileSystem;  // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;      // "/dev/sda1", "server:/export", ...
};

// Parses the text of /proc/self/mountinfo.
std::vector<MountedVolume> ParseMountInfo(std::string_view text);

// Whether a mount is one a user browses: a block device or a network share, not a pseudo file
// system (proc, sysfs, cgroup, tmpfs, overlay, squashfs images and the like).
bool IsUserVolume(const MountedVolume& volume);

// The user volumes now mounted, in mount order, each mount point once; "/" is always among them.
std::vector<MountedVolume> UserVolumes();

// Whether the text is a path of the file system (absolute), as opposed to a virtual folder.
bool IsFileSystemPath(std::string_view path);

// A short name of the volume holding the path: its label, else its mount point.
std::string VolumeName(const std::string& path);

// Free bytes available to the user on the volume holding the path, or -1 when unknown.
std::int64_t DiskFree(const std::string& path);

// The numbers of the mounts now in the kernel's table (those statx gives as the mount of a path),
// whatever table SetMountTableFile chose to list volumes from.
std::vector<std::uint64_t> MountIds();

// The file whose changes tell that something was mounted or unmounted, and from which the
// mounted volumes are read.
std::string MountTableFile();
// Reads the mounts from another file in mountinfo form, so that a test lists a known set of
// volumes; an empty path goes back to the kernel's table.
void SetMountTableFile(std::string path);
