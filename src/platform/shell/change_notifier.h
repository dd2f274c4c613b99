#pragma once

// Tells panes that the folder they show changed on disk. Raw changes (inotify) are collected per
// pane and delivered together once the delivery delay has passed since the first of them. The kernel's queue is read a slice at a time, so that
// a folder changing without pause never keeps the event loop from painting and taking input.

#include <QObject>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/pending_changes.h"

class QSocketNotifier;
class QTimer;

// What a pane offers the notifier.
class ChangeWatcher {
public:
    virtual void FolderChanged(const FolderChanges& changes) = 0;

protected:
    ~ChangeWatcher() = default;
};

class TChangeNotifier : public QObject {
    Q_OBJECT

public:
    TChangeNotifier();
    ~TChangeNotifier() override;

    // Milliseconds from the first raw change to the delivery of all changes gathered meanwhile.
    int ChangeDispatchDelay = 750;

    void RegisterControlWatch(ChangeWatcher* pane);
    void UnregisterControlWatch(ChangeWatcher* pane);
    // Watches the folder the pane shows (a path, or a virtual folder's parsing name). A folder
    // that cannot be watched (limits, some network file systems) is silently not watched; My
    // Computer follows the mounts through the mount watcher, not here.
    void SetControlWatchFolder(ChangeWatcher* pane, const std::string& parsingName);
    // Watches again what the path leads to now, when it is the folder the pane's watch was set
    // on: a folder removed and made again, or covered by a mount, is another folder to the kernel,
    // and the watch stayed with the old one or went with it. Pending changes are kept.
    void RenewControlWatch(ChangeWatcher* pane, const std::string& parsingName);

private:
    struct PaneWatch {
        std::string folder;
        int descriptor = -1;       // inotify watch, or -1
        TPendingChanges pending;
        std::unique_ptr<QTimer> dispatch;
    };

    void ReadFolderEvents();
    void StopWatching(PaneWatch& watch);
    void ReleaseDescriptor(int descriptor);
    void Collect(PaneWatch& watch, const std::string* name);
    void Deliver(ChangeWatcher* pane);

    int inotify_ = -1;
    std::unique_ptr<QSocketNotifier> folderEvents_;
    std::map<ChangeWatcher*, PaneWatch> panes_;
};

// The notifier every pane registers with; made on first use.
TChangeNotifier& GlobalChangeNotifier();
// The notifier if it was made, else null (for panes going away).
TChangeNotifier* ExistingChangeNotifier();
