#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"

// A mount table for the life of the object that lists the root and one disk mounted on a
// temporary folder, so that the drive bar and My Computer show known volumes, never the
// machine's own drives. The kernel's table comes back afterwards.
class FixtureMounts {
public:
    FixtureMounts();
    ~FixtureMounts();
    FixtureMounts(const FixtureMounts&) = delete;
    FixtureMounts& operator=(const FixtureMounts&) = delete;

    // Where the one disk is mounted.
    const std::string& Disk() const { return disk_.Path(); }

    // Lists one more disk mounted on the folder, or no longer, and tells the program's mount
    // watcher, as the kernel tells it of a change of its own table.
    void MountDisk(const std::string& folder);
    void UnmountDisk(const std::string& folder);

private:
    void WriteTable();

    TempFolder table_;
    TempFolder disk_;
    std::vector<std::string> more_;  // further disks' mount points
};
