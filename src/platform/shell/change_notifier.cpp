#include "platform/shell/change_notifier.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/shell/volumes.h"

namespace {

// One read takes whole events only, at most this many bytes (room for 512 short names).
constexpr std::size_t kReadBuffer = 16384;
// Reads per turn of the event loop: at most about 2,000 events, a small part of a turn. More
// waiting in the kernel's queue makes the notifier ready again at once, after the timers, input
// and painting that wait on this turn.
constexpr int kReadsPerTurn = 4;

constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

TChangeNotifier::TChangeNotifier() {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0) {
        folderEvents_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
        connect(folderEvents_.get(), &QSocketNotifier::activated, this, [this] { ReadFolderEvents(); });
    }
}

TChangeNotifier::~TChangeNotifier() {
    folderEvents_.reset();
    if (inotify_ >= 0) ::close(inotify_);
}

void TChangeNotifier::RegisterControlWatch(ChangeWatcher* pane) {
    PaneWatch& watch = panes_[pane];
    if (watch.dispatch) return;
    watch.dispatch = std::make_unique<QTimer>();
    watch.dispatch->setSingleShot(true);
    connect(watch.dispatch.get(), &QTimer::timeout, this, [this, pane] { Deliver(pane); });
}

void TChangeNotifier::UnregisterControlWatch(ChangeWatcher* pane) {
    const auto found = panes_.find(pane);
    if (found == panes_.end()) return;
    StopWatching(found->second);
    panes_.erase(found);
}

void TChangeNotifier::SetControlWatchFolder(ChangeWatcher* pane, const std::string& parsingName) {
    const auto found = panes_.find(pane);
    if (found == panes_.end()) return;
    PaneWatch& watch = found->second;
    StopWatching(watch);
    watch.folder = parsingName;
    if (IsFileSystemPath(parsingName) && inotify_ >= 0) {
        watch.descriptor = ::inotify_add_watch(inotify_, parsingName.c_str(), kFolderEvents);
    }
}

// The kernel gives the same descriptor back while the path leads to the folder watched.
void TChangeNotifier::RenewControlWatch(ChangeWatcher* pane, const std::string& parsingName) {
    const auto found = panes_.find(pane);
    if (found == panes_.end() || found->second.folder != parsingName) return;
    if (!IsFileSystemPath(parsingName) || inotify_ < 0) return;
    PaneWatch& watch = found->second;
    const int previous = watch.descriptor;
    watch.descriptor = ::inotify_add_watch(inotify_, parsingName.c_str(), kFolderEvents);
    if (previous != watch.descriptor) ReleaseDescriptor(previous);
}

void TChangeNotifier::StopWatching(PaneWatch& watch) {
    const int descriptor = watch.descriptor;
    watch.descriptor = -1;
    watch.pending.Clear();
    if (watch.dispatch) watch.dispatch->stop();
    ReleaseDescriptor(descriptor);
}

// A watch descriptor is shared by every pane showing the same folder; it goes with the last one.
void TChangeNotifier::ReleaseDescriptor(int descriptor) {
    if (descriptor < 0) return;
    const bool stillUsed = std::any_of(panes_.begin(), panes_.end(),
                                       [&](const auto& entry) { return entry.second.descriptor == descriptor; });
    if (!stillUsed) ::inotify_rm_watch(inotify_, descriptor);
}

void TChangeNotifier::Collect(PaneWatch& watch, const std::string* name) {
    if (name == nullptr) {
        watch.pending.AddEverything();
    } else {
        watch.pending.AddName(*name);
    }
    // The delay runs from the first change, so a folder that changes all the time is still shown.
    if (!watch.dispatch->isActive()) watch.dispatch->start(ChangeDispatchDelay);
}

void TChangeNotifier::ReadFolderEvents() {
    alignas(inotify_event) char buffer[kReadBuffer];
    for (int reads = 0; reads < kReadsPerTurn; ++reads) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const bool whole = (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0 ||
                               event->len == 0;
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            for (auto& [pane, watch] : panes_) {
                const bool concerned = (event->mask & IN_Q_OVERFLOW) ? watch.descriptor >= 0 : watch.descriptor == event->wd;
                if (!concerned) continue;
                if (event->mask & IN_IGNORED) watch.descriptor = -1;  // the kernel dropped the watch
                Collect(watch, whole || name == ".hidden" ? nullptr : &name);
            }
        }
    }
}

void TChangeNotifier::Deliver(ChangeWatcher* pane) {
    const auto found = panes_.find(pane);
    if (found == panes_.end()) return;
    if (found->second.pending.Empty()) return;
    FolderChanges changes = found->second.pending.Take();
    changes.folder = found->second.folder;
    pane->FolderChanged(changes);
}

namespace {

QPointer<TChangeNotifier>& TheNotifier() {
    static QPointer<TChangeNotifier> notifier;
    return notifier;
}

}  // namespace

TChangeNotifier& GlobalChangeNotifier() {
    QPointer<TChangeNotifier>& notifier = TheNotifier();
    if (notifier.isNull()) {
        notifier = new TChangeNotifier;
        notifier->setParent(QCoreApplication::instance());
    }
    return *notifier;
}

TChangeNotifier* ExistingChangeNotifier() { return TheNotifier().data(); }
