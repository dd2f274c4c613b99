#include "platform/framework/session_end.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/framework/application.h"

namespace {

// A signal handler may do next to nothing: it writes one byte, and the main loop does the rest.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

TSessionEndWatcher::TSessionEndWatcher(std::function<void()> onSessionEnd, QObject* parent)
    : QObject(parent), onSessionEnd_(std::move(onSessionEnd)) {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Ended(); });
    }
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    TakePending();  // signals that came after an earlier watcher had gone ask this one nothing
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, [this] { DeliverPending(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

// The watcher goes as the program ends, and a signal that comes after it asks for nothing more
// than that: with the system's action back it would kill the program before it has ended (status
// 143 instead of 0). The handler stays; its bytes are never read.
TSessionEndWatcher::~TSessionEndWatcher() = default;

// Signals that came together are one request.
bool TSessionEndWatcher::DeliverPending() {
    const bool pending = TakePending();
    if (pending) Ended();
    return pending;
}

bool TSessionEndWatcher::TakePending() {
    if (signalPipe[0] < 0) return false;
    bool pending = false;
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) pending = true;
    return pending;
}

void TSessionEndWatcher::Ended() {
    GuardedCall([this] { onSessionEnd_(); });
}
