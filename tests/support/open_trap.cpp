/*
 * Holds the first opening of one file with fanotify permission events until a step has run. The
 * constructor makes a notification group, marks the file for open-permission events and starts a
 * thread. The thread waits on the group and on an eventfd that the destructor writes to stop it.
 * If any setup call fails, no thread starts, and Armed reports false.
 */
#include "support/open_trap.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

OpenTrap::OpenTrap(const std::string& fileName, std::function<void()> atFirstOpen)
    : atFirstOpen_(std::move(atFirstOpen)) {
    // Permission events need the content class. Nonblocking reads return EAGAIN when poll was
    // woken with nothing left to read. The last flags apply to the descriptor the kernel opens for
    // each event.
    events_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    if (events_ < 0) return;
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    // Marks only that path; on failure the descriptors already opened are closed by the
    // destructor.
    if (stop_ < 0 || ::fanotify_mark(events_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, fileName.c_str()) != 0) return;
    thread_ = std::thread([this] { Answer(); });
}

OpenTrap::~OpenTrap() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // Makes the eventfd counter non-zero, which wakes the thread's poll.
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
        thread_.join();
    }
    // Closing the group lets any opening still held go through.
    if (stop_ >= 0) ::close(stop_);
    if (events_ >= 0) ::close(events_);
}

void OpenTrap::Answer() {
    pollfd waiting[] = {{events_, POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop descriptor is checked before the group, so nothing is handled after the
        // destructor asks to stop.
        if (waiting[1].revents != 0) return;
        if (waiting[0].revents != 0 && !AnswerEvents()) return;
    }
}

// False when the group cannot be read any more.
bool OpenTrap::AnswerEvents() {
    alignas(fanotify_event_metadata) char buffer[4096];
    const ssize_t length = ::read(events_, buffer, sizeof buffer);
    // EAGAIN and EINTR leave the group usable; any other error ends the thread.
    if (length < 0) return errno == EAGAIN || errno == EINTR;
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        if ((event->mask & FAN_OPEN_PERM) != 0) {
            if (!sprung_) {
                // Runs on the trap thread while the opener is still blocked in open.
                atFirstOpen_();
                sprung_ = true;
            }
            // Every open-permission event is answered FAN_ALLOW, the first one only after the
            // step.
            const fanotify_response allow{event->fd, FAN_ALLOW};
            [[maybe_unused]] const ssize_t written = ::write(events_, &allow, sizeof allow);
        }
        // Each event carries an open descriptor on the file, which must be closed.
        if (event->fd >= 0) ::close(event->fd);
    }
    return true;
}
