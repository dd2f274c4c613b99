/*
 * Tests that VolumeShortName names a path's volume by the last part of its mount point, and "/"
 * for the root.
 */
#include "platform/shell/disk_free.h"

#include <gtest/gtest.h>

#include "support/fixture_mounts.h"

namespace {

TEST(DiskFree, AVolumeIsNamedByTheLastNameOfItsMountPoint) {
    const FixtureMounts mounts;  // "/" and one disk
    const std::string disk = mounts.Disk();
    // The disk's name is the text after the last slash of its mount point.
    const std::string diskName = disk.substr(disk.find_last_of('/') + 1);
    struct Case {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"the root", "/", "/"},
        {"a folder on the root", "/usr/share", "/"},
        {"the disk", disk, diskName},
        {"the disk with a slash", disk + "/", diskName},
        {"a folder on the disk", disk + "/a/b", diskName},
        {"a sibling whose name begins like the disk's", disk + "-other/a", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VolumeShortName(c.path), c.expected);
    }
}

}  // namespace
