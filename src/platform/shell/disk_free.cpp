/*
 * Finds the free space of a folder's volume on detached worker threads and hands each answer back
 * to the main thread through the Qt event loop. Ask records the folder in pending_ and starts a
 * thread. A second Ask for the same folder only sets the again flag. Deliver, on the main thread,
 * either starts the question once more or drops the pending record, then calls OnAnswer. The
 * worker reaches the query only through a weak pointer to the shared self_ cell, so a query
 * destroyed in the meantime gets no answer. The free-space source can be swapped under a mutex.
 */
#include "platform/shell/disk_free.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/framework/data_file_reader.h"
#include "platform/shell/volumes.h"

namespace {

// Guards sourceOverride, which SetDiskFreeSource may write from any thread.
std::mutex sourceLock;
DiskFreeSource sourceOverride;

// Returns a copy taken under the lock, so a started worker keeps the source it began with even if
// another is put in place afterwards.
DiskFreeSource CurrentSource() {
    const std::lock_guard lock(sourceLock);
    if (sourceOverride) return sourceOverride;
    return [](const std::string& path) { return DiskFree(path); };
}

// Matches whole names only: "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not "/mnt/ab"; the root
// holds every path.
bool Holds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return true;
    return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The mount holding the path: the longest mount point that is a leading part of it.
std::string MountPointOf(const std::string& path) {
    // Starting from the root means a path under no listed mount, or a mount table that cannot be
    // read (taken as empty text), falls back to "/".
    std::string best = "/";
    const std::string table = ReadWholeFile(MountTableFile()).value_or("");
    for (const MountedVolume& volume : ParseMountInfo(table)) {
        // Only a strictly longer mount point replaces the best so far, so for "/home/u/x" with
        // mounts "/" and "/home" the result is "/home".
        if (volume.mountPoint.size() > best.size() && Holds(volume.mountPoint, path)) best = volume.mountPoint;
    }
    return best;
}

// Trailing slashes are dropped first: "/media/usb/" gives "usb", while "/" and "///" stay "/"; a
// name with no slash comes back whole.
std::string LastName(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == "/") return path;
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::string VolumeShortName(const std::string& path) { return LastName(MountPointOf(path)); }

void SetDiskFreeSource(DiskFreeSource source) {
    const std::lock_guard lock(sourceLock);
    sourceOverride = std::move(source);
}

// self_ holds a pointer back to this object, and threads get only weak references to it, so once
// the query is destroyed their answers find nothing to deliver.
DiskFreeQuery::DiskFreeQuery() : self_(std::make_shared<DiskFreeQuery*>(this)) {}

DiskFreeQuery::~DiskFreeQuery() = default;

void DiskFreeQuery::Ask(const std::string& folder) {
    const auto asked =
        std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.folder == folder; });
    if (asked != pending_.end()) {
        asked->again = true;
        return;
    }
    pending_.push_back({folder});
    Start(folder);
}

// The thread is left to itself: one blocked on a dead mount must not hold up the program's exit.
// When no thread can be made the question is forgotten, so that a later update asks again.
void DiskFreeQuery::Start(const std::string& folder) {
    std::weak_ptr<DiskFreeQuery*> weakSelf = self_;
    try {
        StartThread(folder, weakSelf);
    } catch (const std::system_error&) {
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [&](const Pending& p) { return p.folder == folder; }),
                       pending_.end());
    }
}

void DiskFreeQuery::StartThread(const std::string& folder, const std::weak_ptr<DiskFreeQuery*>& weakSelf) {
    std::thread([folder, source = CurrentSource(), weakSelf] {
        DiskFreeAnswer answer{folder, VolumeShortName(folder), source(folder)};
        QCoreApplication* application = QCoreApplication::instance();
        // Without an application object there is no event loop to deliver on, so the answer is
        // dropped.
        if (application == nullptr) return;
        // Queued to the application object, the lambda runs on the main thread; the weak pointer
        // is locked only then, when the answer is actually delivered.
        QMetaObject::invokeMethod(
            application,
            [answer = std::move(answer), weakSelf] {
                if (const auto self = weakSelf.lock()) (*self)->Deliver(answer);
            },
            Qt::QueuedConnection);
    }).detach();
}

void DiskFreeQuery::Deliver(const DiskFreeAnswer& answer) {
    const auto asked =
        std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.folder == answer.folder; });
    // An answer arriving after a repeated Ask may predate the change that caused it, so the
    // question runs once more; the pending record stays, and this answer is still passed to
    // OnAnswer.
    if (asked != pending_.end() && asked->again) {
        asked->again = false;
        Start(answer.folder);
    } else if (asked != pending_.end()) {
        pending_.erase(asked);
    }
    if (OnAnswer) OnAnswer(answer);
}
