#pragma once

#include <string>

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

private:
    TempFolder table_;
    TempFolder disk_;
};
