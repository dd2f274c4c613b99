#include "platform/net/http_get.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/framework/exceptions.h"
#include "platform/framework/save_file.h"
#include "platform/net/http_exchange.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

constexpr int kMostRedirects = 5;
// An answer is taken in pieces of this size and written out, so that we never hold it whole.
constexpr qint64 kReadBuffer = qint64{64} << 10;

QList<QSslCertificate>& ExtraTrusted() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

bool IsLoopbackHost(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool Allowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && IsLoopbackHost(url);
}

std::string Shown(const QString& text) { return utf8::WithControlsEscaped(text.toStdString()); }
std::string Shown(const QUrl& url) { return Shown(url.toDisplayString()); }

// "scheme://host[:port]": where a redirect pointed, without what followed.
std::string PlaceOf(const QUrl& url) {
    return Shown(url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

std::string RefusalOf(const QUrl& url) {
    return Format("the address \"%s\" is refused: only https is used, and plain http only for this computer's "
                  "own loopback addresses",
                  {Shown(url)});
}

std::string Count(long long count, const char* unit) {
    return Format("%d %s%s", {count, unit, count == 1 ? "" : "s"});
}

std::string Duration(int ms) {
    if (ms >= 60000 && ms % 60000 == 0) return Count(ms / 60000, "minute");
    return Count((ms + 999) / 1000, "second");
}

std::string Size(qint64 bytes) {
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0) return Format("%d MiB", {bytes >> 20});
    if (bytes >= (1 << 10) && bytes % (1 << 10) == 0) return Format("%d KiB", {bytes >> 10});
    return Count(bytes, "byte");
}

std::string TooLarge(qint64 mostBytes) {
    return Format("the answer is too large: more than %s", {Size(mostBytes)});
}

// The system's certificate authorities, with the tests' own.
QSslConfiguration TlsConfiguration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!ExtraTrusted().isEmpty()) tls.addCaCertificates(ExtraTrusted());
    return tls;
}

// This computer's own server is never reached through a proxy; others take the system's, one
// that can carry the encrypted connection through.
QNetworkProxy ProxyFor(const QUrl& url) {
    if (IsLoopbackHost(url)) return QNetworkProxy::NoProxy;
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
        if (proxy.type() == QNetworkProxy::NoProxy || proxy.capabilities().testFlag(QNetworkProxy::TunnelingCapability)) {
            return proxy;
        }
    }
    return QNetworkProxy::NoProxy;
}

// Why the finished answer does not count, or empty when it is a whole 2xx answer.
std::string ProblemWith(const HttpExchange& answer) {
    const int status = answer.Status();
    // Anything but a 2xx is no answer, a redirect that is not followed included ("300 Multiple
    // Choices", or one that names no place), whatever its body.
    if (status != 0 && (status < 200 || status > 299)) {
        const QString reason = answer.Reason().trimmed();
        if (reason.isEmpty()) return Format("the server answered %d", {status});
        return Format("the server answered %d %s", {status, Shown(reason)});
    }
    if (!answer.Problem().empty()) return Shown(QString::fromStdString(answer.Problem()));
    if (status == 0) return "the server gave no answer";
    return {};
}

// The answers that send the request on to their Location.
bool IsFollowed(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Runs the work on a worker thread while the events go on; false when the program began to end
// meanwhile (the work is finished all the same before this returns).
bool RunAside(const std::function<void()>& work) {
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    if (!watcher.isFinished()) loop.exec();
    const bool ending = !watcher.isFinished();
    watcher.waitForFinished();
    if (failure) std::rethrow_exception(failure);
    return !ending;
}

// Writes the pieces of an answer to the file and checksums them on a thread of its own, so that a
// slow disk never holds the window. The pieces are read into a fixed set of buffers: while all of
// them wait for the disk, the answer is read no further, so that nothing grows without bound, and
// nothing is allocated per piece.
class PieceWriter {
public:
    struct Piece {
        std::unique_ptr<char[]> bytes;
        qint64 size = 0;
    };

    // Room runs on the context's thread when a buffer is free again after Buffer found none, or
    // when the writer has failed.
    PieceWriter(TSaveFileStream& file, QObject& context, std::function<void()> room)
        : file_(file), context_(context), room_(std::move(room)) {
        for (int i = 0; i < kBuffers; ++i) free_.push_back(std::make_unique<char[]>(kReadBuffer));
        pieces_.reserve(kBuffers);
        thread_ = std::thread([this] { Run(); });
    }
    ~PieceWriter() { Stop(); }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // A buffer of kReadBuffer bytes for the next piece, or none while every buffer waits.
    std::unique_ptr<char[]> Buffer() {
        const std::lock_guard<std::mutex> locked(lock_);
        waiting_ = free_.empty();
        if (waiting_) return nullptr;
        std::unique_ptr<char[]> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }
    // Hands the buffer back with the piece read into it; an empty piece only returns the buffer.
    void Add(Piece piece) {
        const std::lock_guard<std::mutex> locked(lock_);
        if (piece.size <= 0 || !failure_.empty()) {
            free_.push_back(std::move(piece.bytes));
            return;
        }
        pieces_.push_back(std::move(piece));
        changed_.notify_all();
    }
    std::string Failure() const {
        const std::lock_guard<std::mutex> locked(lock_);
        return failure_;
    }
    // Waits until every piece added has been written or the writer has failed; for a worker thread.
    void Finish() {
        std::unique_lock<std::mutex> locked(lock_);
        changed_.wait(locked, [this] { return (pieces_.empty() && !writing_) || !failure_.empty(); });
    }
    // Of what was written, after Finish.
    std::string Sha256() const {
        const std::lock_guard<std::mutex> locked(lock_);
        return hash_.result().toHex().toStdString();
    }
    // Drops what waits and ends the thread once the piece in hand is written.
    void Stop() {
        {
            const std::lock_guard<std::mutex> locked(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    static constexpr int kBuffers = 16;

    void Run() {
        std::unique_lock<std::mutex> locked(lock_);
        for (;;) {
            changed_.wait(locked, [this] { return stopping_ || (!pieces_.empty() && failure_.empty()); });
            if (stopping_) return;
            Piece piece = std::move(pieces_.front());
            pieces_.erase(pieces_.begin());
            writing_ = true;
            locked.unlock();
            std::string failure;
            try {
                file_.Write(std::string_view(piece.bytes.get(), static_cast<std::size_t>(piece.size)));
                hash_.addData(QByteArrayView(piece.bytes.get(), piece.size));
            } catch (const Exception& error) {
                failure = error.Message();
            }
            locked.lock();
            writing_ = false;
            free_.push_back(std::move(piece.bytes));
            if (!failure.empty()) failure_ = std::move(failure);
            changed_.notify_all();
            if (waiting_ || !failure_.empty()) {
                waiting_ = false;
                QMetaObject::invokeMethod(&context_, room_, Qt::QueuedConnection);
            }
        }
    }

    TSaveFileStream& file_;
    QObject& context_;
    const std::function<void()> room_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<char[]>> free_;
    std::vector<Piece> pieces_;  // in order, at most kBuffers
    bool waiting_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::string failure_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    std::thread thread_;
};

}  // namespace

bool DownloadAllowed(const std::string& url) {
    return Allowed(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void SetExtraTrustedCertificates(const QList<QSslCertificate>& certificates) { ExtraTrusted() = certificates; }

void THttpGet::Get() {
    const QUrl url(QString::fromStdString(URL), QUrl::StrictMode);
    const auto fail = [&](const std::string& why) {
        throw Exception(Format("Cannot download \"%s\": %s.", {Shown(url), why}));
    };
    if (Busy()) fail("another download is still running");
    if (!Allowed(url)) fail(RefusalOf(url));
    sha256_.clear();
    received_ = 0;
    struct Running {
        Running(bool& flag, std::function<void()>& abort) : flag_(flag), abort_(abort) { flag_ = true; }
        ~Running() {
            flag_ = false;
            abort_ = nullptr;
        }
        bool& flag_;
        std::function<void()>& abort_;
    } running(running_, abort_);
    aborted_ = false;
    std::optional<TSaveFileStream> file(std::in_place, FileName);

    // Redirects are followed here, one request and one connection each, the redirect's answer
    // dropped at once, its body unread.
    std::unique_ptr<HttpExchange> exchange;  // of the request under way
    std::string refusal;
    // Moves what has come to the writer, a few pieces at a time so that the window goes on; the
    // rest after a turn of the event loop, or once the writer has a buffer free again.
    std::function<void()> take;
    // Ends the wait for the answer once it is over and all of it has been taken.
    std::function<void()> checkDone;
    // Ends the answer at once, closing its connection: nothing more of it is read.
    const auto stop = [&](std::string why) {
        if (refusal.empty()) refusal = std::move(why);
        if (exchange == nullptr) return;
        exchange->Close();
        checkDone();
    };
    QTimer silence, deadline;
    silence.setSingleShot(true);
    deadline.setSingleShot(true);
    const auto heard = [&] { silence.start(SilenceMs); };

    QEventLoop loop;
    QUrl next;  // where the answer under way sends us on to
    bool done = false;
    checkDone = [&] {
        if (exchange == nullptr || done) return;
        if (refusal.empty() && !aborted_ && next.isEmpty() && !exchange->Ended()) return;
        done = true;
        loop.quit();
    };
    abort_ = [&] {
        if (exchange == nullptr) return;
        exchange->Close();
        checkDone();
    };
    QObject context;  // of the calls queued to take; gone, with them, before what take uses
    PieceWriter writer(*file, context, [&] {
        if (exchange == nullptr || done) return;
        heard();
        take();
    });
    take = [&] {
        if (exchange == nullptr || done) return;
        if (const std::string failure = writer.Failure(); !failure.empty()) return stop(failure);
        bool more = true;  // the last piece filled its buffer: more may wait
        for (int pieces = 0; refusal.empty() && more && pieces < 4 && !exchange->Ended(); ++pieces) {
            PieceWriter::Piece piece{writer.Buffer()};
            if (piece.bytes == nullptr) return;
            piece.size = exchange->Read(piece.bytes.get(), kReadBuffer);
            more = piece.size == kReadBuffer;
            if (received_ + piece.size > MostBytes) {
                writer.Add({std::move(piece.bytes), 0});
                return stop(TooLarge(MostBytes));
            }
            received_ += piece.size;
            writer.Add(std::move(piece));
        }
        if (refusal.empty() && more && !exchange->Ended()) {
            QMetaObject::invokeMethod(&context, take, Qt::QueuedConnection);
        } else {
            checkDone();
        }
    };
    const auto headIn = [&] {
        const QByteArray location = exchange->Header("location");
        if (IsFollowed(exchange->Status()) && !location.isEmpty()) {
            next = exchange->Url().resolved(QUrl::fromEncoded(location));
            if (!next.isValid()) next = QUrl(QString::fromLatin1(location));
            exchange->Close();  // its body is not wanted
            return checkDone();
        }
        if (exchange->Length() && *exchange->Length() > MostBytes) stop(TooLarge(MostBytes));
    };

    QObject::connect(&silence, &QTimer::timeout, [&] { stop(Format("no answer for %s", {Duration(SilenceMs)})); });
    QObject::connect(&deadline, &QTimer::timeout,
                     [&] { stop(Format("the download did not end within %s", {Duration(DeadlineMs)})); });
    heard();
    deadline.start(DeadlineMs);

    QUrl place = url;
    bool ending = false;
    std::optional<QSslConfiguration> tls;
    for (int redirects = 0;;) {
        // The first TLS configuration loads the TLS library, a wait of its own: done aside as well.
        if (!tls && place.scheme() == QLatin1String("https") && !RunAside([&] { tls = TlsConfiguration(); })) {
            ending = true;
            break;
        }
        if (aborted_ || !refusal.empty()) break;
        next.clear();
        done = false;
        exchange.reset();
        exchange = std::make_unique<HttpExchange>(place, tls.value_or(QSslConfiguration()), ProxyFor(place),
                                                  HttpExchange::Events{heard, headIn, [&] {
                                                                           if (next.isEmpty()) return take();
                                                                           checkDone();
                                                                       }});
        exchange->Start();
        checkDone();
        // The user may go on working meanwhile; a program that ends leaves this loop early.
        if (!done) loop.exec();
        if (!done) {
            ending = true;
            exchange->Close();
            break;
        }
        if (aborted_ || !refusal.empty() || next.isEmpty()) break;
        if (++redirects > kMostRedirects) {
            refusal = "too many redirects";
            break;
        }
        if (!Allowed(next)) {
            refusal = Format("redirected to a place that is not allowed: %s", {PlaceOf(next)});
            break;
        }
        place = next;
    }
    silence.stop();
    deadline.stop();
    std::string problem = refusal;
    if (problem.empty() && !ending && !aborted_) problem = ProblemWith(*exchange);
    abort_ = nullptr;
    // Whatever ended the answer, its connection goes now.
    if (exchange != nullptr) exchange->Close();
    exchange.reset();
    // The disk's part goes aside: flushing a large file, or removing one, takes a while.
    const auto giveUp = [&] { RunAside([&] { writer.Stop(); file.reset(); }); };
    if (ending || aborted_) {
        giveUp();
        throw EAbort();
    }
    if (!problem.empty()) {
        giveUp();
        fail(problem);
    }
    std::string failure;
    const bool committed = RunAside([&] {
        writer.Finish();
        failure = writer.Failure();
        if (failure.empty()) file->Commit();
    });
    if (!failure.empty()) {
        giveUp();
        fail(failure);
    }
    if (!committed) throw EAbort();
    sha256_ = writer.Sha256();
}

void THttpGet::Abort() {
    if (!running_) return;
    aborted_ = true;
    if (abort_) abort_();
}
