/*
 * Writes a mount table in the kernel's mountinfo format into a temporary folder and makes the
 * program read it instead of the real one. The table has fixed lines for the root, one disk on a
 * temporary folder and /proc, then one line per extra mount point in `more_`. MountDisk and
 * UnmountDisk change that list, rewrite the whole file and then tell the program's mount watcher.
 * The constructor writes the file before pointing the program at it, and the destructor resets
 * that setting.
 */
#include "support/fixture_mounts.h"

#include "platform/shell/mount_watcher.h"
#include "platform/shell/volumes.h"

namespace {

// As the kernel writes a mount point: blank, tab, newline and backslash as "\ooo" (temporary
// folders are named after the program, "kivroFile 2-…").
std::string Escaped(const std::string& path) {
    // Each escaped byte becomes three octal digits: a blank (32) gives "\040", a tab gives "\011"
    // and a backslash (92) gives "\134".
    std::string out;
    for (const char c : path) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const auto byte = static_cast<unsigned char>(c);
            out += {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                    static_cast<char>('0' + (byte & 7))};
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

FixtureMounts::FixtureMounts() {
    WriteTable();
    SetMountTableFile(table_ / "mountinfo");
}

void FixtureMounts::MountDisk(const std::string& folder) {
    // A folder mounted twice is listed twice.
    more_.push_back(folder);
    WriteTable();
    // The table is rewritten before the watcher is told, so that it reads the new table.
    GlobalMountWatcher().TableChanged();
}

void FixtureMounts::UnmountDisk(const std::string& folder) {
    // Removes every entry for the folder, so one call undoes repeated mounts of it.
    std::erase(more_, folder);
    WriteTable();
    GlobalMountWatcher().TableChanged();
}

void FixtureMounts::WriteTable() {
    std::string table = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/fixture1 rw\n"
                        "35 21 8:17 / " + Escaped(disk_.Path()) + " rw,relatime shared:2 - ext4 /dev/fixture2 rw\n"
                        "40 21 0:5 / /proc rw - proc proc rw\n";
    // Extra lines get IDs from 50 upward, after the fixed lines' 21, 35 and 40. The same number
    // serves as minor device number and device name, and it follows the list's order, so
    // unmounting one disk renumbers those listed after it.
    int id = 50;
    for (const std::string& folder : more_) {
        const std::string number = std::to_string(id++);
        table += number + " 21 8:" + number + " / " + Escaped(folder) + " rw - ext4 /dev/fixture" + number + " rw\n";
    }
    WriteTextFile(table_ / "mountinfo", table);
}

// Runs before the members are destroyed, so the program stops reading the table while table_ still
// exists.
FixtureMounts::~FixtureMounts() { SetMountTableFile({}); }
