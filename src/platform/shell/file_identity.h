#pragma once

// Which object a path leads to: the same path can come to name another file when the first is
// moved away and a new one made under its name.

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;  // the S_IFMT bits
    bool operator==(const FileIdentity&) const = default;
};

// What the path leads to now, a link itself rather than its target; nothing when the path leads
// nowhere (errno tells why).
inline std::optional<FileIdentity> FileIdentityAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, static_cast<mode_t>(info.st_mode & S_IFMT)};
}
