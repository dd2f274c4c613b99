#include "platform/shell/clipboard_watch.h"

#include <poll.h>
#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/shell/x11_selection_reader.h"

namespace {

// How long the watch waits for one answer of the clipboard's owner before it takes the clipboard
// for one without files; only the watch's own thread waits.
constexpr std::chrono::milliseconds kPatience{5000};

// The forms the toolkit pastes text from.
const std::vector<std::string>& TextFormats() {
    static const std::vector<std::string> formats{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING",
                                                  "TEXT"};
    return formats;
}

bool IsTextFormat(const std::string& target) {
    return std::find(TextFormats().begin(), TextFormats().end(), target) != TextFormats().end();
}

// What is asked of the owner: which of these it offers.
std::vector<std::string> WantedFormats() {
    std::vector<std::string> wanted = FileClipboardFormats();
    wanted.insert(wanted.end(), TextFormats().begin(), TextFormats().end());
    return wanted;
}

class ClipboardWatch final : public QObject {
public:
    static ClipboardWatch* Start();
    ~ClipboardWatch() override;
    ClipboardWatch(const ClipboardWatch&) = delete;
    ClipboardWatch& operator=(const ClipboardWatch&) = delete;

    std::shared_ptr<const ClipboardFiles> Files() { return Latest().files; }
    bool HoldsText() { return Latest().text; }

private:
    struct Reading {
        // Shared, so that asking whether Paste is offered copies no list of a million names.
        std::shared_ptr<const ClipboardFiles> files = std::make_shared<const ClipboardFiles>();
        bool text = false;
        bool ownerSilent = false;
    };

    ClipboardWatch(QClipboard* clipboard, int wakeFd, std::unique_ptr<X11SelectionReader> reader);

    Reading Latest();
    void Changed();
    void Publish(std::uint64_t generation, Reading reading);
    std::uint64_t PublishedGeneration() const;

    // On the worker thread.
    void Work();
    std::optional<Reading> ReadOffer();  // nothing when woken for something newer
    void Wake() const;
    void TakeWakes() const;
    void WaitForWake() const;

    QClipboard* clipboard_;
    int wakeFd_;
    std::unique_ptr<X11SelectionReader> reader_;
    // Each change of the clipboard is a generation; what was read for an older one is dropped.
    std::atomic<std::uint64_t> wanted_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::uint64_t published_ = 0;
    Reading read_;
    std::thread worker_;
};

ClipboardWatch* ClipboardWatch::Start() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return nullptr;
    auto reader = std::make_unique<X11SelectionReader>("CLIPBOARD", wakeFd, kPatience);
    if (!reader->IsOpen() || !reader->ServerReportsSelectionChanges()) {
        reader.reset();
        close(wakeFd);
        return nullptr;
    }
    return new ClipboardWatch(QGuiApplication::clipboard(), wakeFd, std::move(reader));
}

ClipboardWatch::ClipboardWatch(QClipboard* clipboard, int wakeFd, std::unique_ptr<X11SelectionReader> reader)
    : QObject(QCoreApplication::instance()), clipboard_(clipboard), wakeFd_(wakeFd), reader_(std::move(reader)) {
    connect(clipboard_, &QClipboard::dataChanged, this, &ClipboardWatch::Changed);
    Changed();  // what the clipboard held before the program started
    worker_ = std::thread([this] { Work(); });
}

ClipboardWatch::~ClipboardWatch() {
    stopping_ = true;
    Wake();
    worker_.join();
    reader_.reset();
    close(wakeFd_);
}

// An owner that was busy when the clipboard changed hands may answer by now: asking about the
// clipboard asks it again, in the background; the answer serves the next question.
ClipboardWatch::Reading ClipboardWatch::Latest() {
    const std::lock_guard lock(mutex_);
    if (published_ != wanted_.load()) return {};
    if (read_.ownerSilent) {
        read_.ownerSilent = false;
        ++wanted_;
        Wake();
    }
    return read_;
}

// The program's own data is read from the toolkit at once; reading it through the server would
// only keep the worker waiting on this thread.
void ClipboardWatch::Changed() {
    const std::uint64_t generation = ++wanted_;
    if (clipboard_->ownsClipboard()) Publish(generation, {});
    Wake();
}

void ClipboardWatch::Publish(std::uint64_t generation, Reading reading) {
    const std::lock_guard lock(mutex_);
    if (generation <= published_) return;
    published_ = generation;
    read_ = std::move(reading);
}

std::uint64_t ClipboardWatch::PublishedGeneration() const {
    const std::lock_guard lock(mutex_);
    return published_;
}

void ClipboardWatch::Work() {
    for (;;) {
        TakeWakes();
        if (stopping_) return;
        const std::uint64_t generation = wanted_.load();
        if (generation == PublishedGeneration()) {
            WaitForWake();
            continue;
        }
        if (std::optional<Reading> reading = ReadOffer()) Publish(generation, std::move(*reading));
    }
}

// Only the files are read; for text, that it is offered decides whether Paste is.
std::optional<ClipboardWatch::Reading> ClipboardWatch::ReadOffer() {
    using Outcome = X11SelectionReader::Outcome;
    Reading reading;
    const X11SelectionReader::Offer offer = reader_->Offered(WantedFormats());
    if (offer.outcome == Outcome::Woken) return std::nullopt;
    reading.ownerSilent = offer.outcome == Outcome::Silent;
    ClipboardFormats formats;
    for (const std::string& target : offer.targets) {
        if (IsTextFormat(target)) {
            reading.text = true;
            continue;
        }
        X11SelectionReader::Reply reply = reader_->Read(target);
        if (reply.outcome == Outcome::Woken) return std::nullopt;
        reading.ownerSilent = reading.ownerSilent || reply.outcome == Outcome::Silent;
        if (reply.outcome == Outcome::Answered) formats.emplace(target, std::move(reply.data));
    }
    reading.files = std::make_shared<const ClipboardFiles>(FilesFromFormats(formats));
    return reading;
}

void ClipboardWatch::Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void ClipboardWatch::TakeWakes() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
}

void ClipboardWatch::WaitForWake() const {
    pollfd wake{wakeFd_, POLLIN, 0};
    while (poll(&wake, 1, -1) < 0 && errno == EINTR) {
    }
}

QPointer<ClipboardWatch>& Watch() {
    static QPointer<ClipboardWatch> watch;
    return watch;
}

}  // namespace

void WatchClipboard() {
    static bool started = false;
    if (started || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    started = true;
    Watch() = ClipboardWatch::Start();
}

std::shared_ptr<const ClipboardFiles> WatchedClipboardFiles() {
    if (Watch().isNull()) return nullptr;
    return Watch()->Files();
}

std::optional<bool> WatchedClipboardHoldsText() {
    if (Watch().isNull()) return std::nullopt;
    return Watch()->HoldsText();
}
