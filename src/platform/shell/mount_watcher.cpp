/*
 * Turns changes to this process's mount table into a MountsChanged signal. The kernel flags the
 * open table with an exceptional condition; the first notifier activation starts a single-shot
 * timer, activations while it runs are absorbed, and its timeout emits once. GlobalMountWatcher
 * keeps one instance, owned by the application.
 */
#include "platform/shell/mount_watcher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Changes within 100 ms of the first are reported together.
constexpr int kSettleMs = 100;

}  // namespace

// Each poll that reports the change also takes it as seen: nothing needs to be read.
TMountWatcher::TMountWatcher() {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &TMountWatcher::TableChanged);
    kernelTable_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    // Without the table there is no notifier, and only direct calls to TableChanged emit.
    if (kernelTable_ < 0) return;
    kernelEvents_ = std::make_unique<QSocketNotifier>(kernelTable_, QSocketNotifier::Exception);
    connect(kernelEvents_.get(), &QSocketNotifier::activated, this, [this] {
        if (!settle_.isActive()) settle_.start();
    });
}

TMountWatcher::~TMountWatcher() {
    kernelEvents_.reset();
    if (kernelTable_ >= 0) ::close(kernelTable_);
}

void TMountWatcher::TableChanged() {
    // Stopping the timer lets a direct call take the place of a pending timeout, so that pending
    // timeout does not emit a second time.
    settle_.stop();
    emit MountsChanged();
}

TMountWatcher& GlobalMountWatcher() {
    // QPointer turns null when the watcher is deleted along with the application, so a later call
    // makes a new one.
    static QPointer<TMountWatcher> watcher;
    if (watcher.isNull()) {
        watcher = new TMountWatcher;
        watcher->setParent(QCoreApplication::instance());
    }
    return *watcher;
}
