#pragma once

// Tells when a volume was mounted or unmounted. The kernel marks its mount table with an
// exceptional condition on every change. My Computer, the drive bar and the panes (whose folder
// may have been on a volume that went away) follow it.

#include <QObject>
#include <QTimer>
#include <memory>

class QSocketNotifier;

class TMountWatcher : public QObject {
    Q_OBJECT

public:
    TMountWatcher();
    ~TMountWatcher() override;

    // Emits MountsChanged. The kernel's signal leads here; a test that rewrote the table it reads
    // instead of the kernel's (SetMountTableFile), which gives no signal, calls it itself.
    void TableChanged();

signals:
    void MountsChanged();

private:
    int kernelTable_ = -1;
    std::unique_ptr<QSocketNotifier> kernelEvents_;
    // A burst of changes (a container starting mounts dozens) is told once.
    QTimer settle_;
};

// The one watcher of the program; made on first use.
TMountWatcher& GlobalMountWatcher();
