#pragma once

// The free space of the volume that holds a folder, asked off the main thread: statvfs on a
// network mount whose server is gone can block for minutes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The short name the status bar gives the volume holding the path: the last name of its mount
// point, "/" for the root. Read from the mount table only, so a dead volume still has a name.
std::string VolumeShortName(const std::string& path);

struct DiskFreeAnswer {
    std::string folder;      // as asked
    std::string volumeName;  // VolumeShortName of the folder
    std::int64_t freeBytes = -1;  // available to the user; -1 when the volume cannot be read
};

// Where the free bytes of a path come from (DiskFree of volumes.h unless a test puts another
// source in place); called on a worker thread. An empty function restores the real one.
using DiskFreeSource = std::function<std::int64_t(const std::string& path)>;
void SetDiskFreeSource(DiskFreeSource source);

// Asks for the free space of folders, one thread per question so that a question that hangs
// keeps no other waiting. Answers arrive on the main thread, in `OnAnswer`, unless the asker is
// gone by then.
class DiskFreeQuery {
public:
    DiskFreeQuery();
    ~DiskFreeQuery();
    DiskFreeQuery(const DiskFreeQuery&) = delete;
    DiskFreeQuery& operator=(const DiskFreeQuery&) = delete;

    std::function<void(const DiskFreeAnswer& answer)> OnAnswer;

    // A folder already being asked about is asked again only once its answer came, so that a
    // volume that never answers holds one thread, not one per update.
    void Ask(const std::string& folder);

private:
    struct Pending {
        std::string folder;
        bool again = false;  // asked again while the question ran: its answer may be old
    };

    void Start(const std::string& folder);
    static void StartThread(const std::string& folder, const std::weak_ptr<DiskFreeQuery*>& weakSelf);
    void Deliver(const DiskFreeAnswer& answer);

    std::vector<Pending> pending_;
    std::shared_ptr<DiskFreeQuery*> self_;
};
