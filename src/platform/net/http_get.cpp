#include "platform/net/http_get.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>

#include "platform/framework/exceptions.h"
#include "platform/framework/save_file.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

constexpr int kMostRedirects = 5;
// What the connection holds for us at a time: an answer is taken in pieces of this size and
// written out, so that neither the connection nor we ever hold it whole.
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

QNetworkRequest RequestFor(const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("UtilMind HTTPGet"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!ExtraTrusted().isEmpty()) tls.addCaCertificates(ExtraTrusted());
    request.setSslConfiguration(tls);
    return request;
}

// Why the finished answer does not count, or empty when it is a whole 2xx answer.
std::string ProblemWith(QNetworkReply& reply, qint64 received) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Anything but a 2xx is no answer, a redirect that is not followed included ("300 Multiple
    // Choices", or one that names no place), whatever its body.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return Format("the server answered %d %s", {status.toInt(), Shown(reason)});
    }
    if (reply.error() != QNetworkReply::NoError) return Shown(reply.errorString());
    if (!status.isValid()) return "the server gave no answer";
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != received) return "the answer stopped short";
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
        explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
        ~Running() { flag_ = false; }
        bool& flag_;
    } running(running_);
    aborted_ = false;
    TSaveFileStream file(FileName);

    QNetworkAccessManager manager;
    // This computer's own server is never reached through a proxy; others take the system's.
    if (IsLoopbackHost(url)) {
        manager.setProxy(QNetworkProxy::NoProxy);
    } else {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }
    // Redirects are followed here, one request each: the network layer's own following loses the
    // answer after two of them when the server closes each connection.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager.setAutoDeleteReplies(false);

    QNetworkReply* reply = nullptr;  // of the request under way
    std::unique_ptr<QNetworkReply> finished;
    std::string refusal;
    // Ends the answer at once, closing its connection: nothing more of it is read.
    const auto stop = [&](std::string why) {
        if (refusal.empty()) refusal = std::move(why);
        if (reply != nullptr) reply->abort();
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto take = [&] {
        while (refusal.empty() && reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(kReadBuffer);
            if (piece.isEmpty()) return;
            if (received_ + piece.size() > MostBytes) return stop(TooLarge(MostBytes));
            try {
                file.Write(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
            } catch (const Exception& error) {
                return stop(error.Message());
            }
            hash.addData(piece);
            received_ += piece.size();
        }
    };

    QTimer silence, deadline;
    silence.setSingleShot(true);
    deadline.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, [&] { stop(Format("no answer for %s", {Duration(SilenceMs)})); });
    QObject::connect(&deadline, &QTimer::timeout,
                     [&] { stop(Format("the download did not end within %s", {Duration(DeadlineMs)})); });
    const auto heard = [&] { silence.start(SilenceMs); };
    heard();
    deadline.start(DeadlineMs);

    QEventLoop loop;
    QUrl place = url;
    bool ending = false;
    for (int redirects = 0;;) {
        QUrl next;  // where the answer sends us on to
        reply = manager.get(RequestFor(place));
        reply->setReadBufferSize(kReadBuffer);
        finished.reset(reply);
        reply_ = reply;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            heard();
            const QByteArray location = reply->rawHeader("Location");
            if (IsFollowed(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) && !location.isEmpty()) {
                next = reply->url().resolved(QUrl::fromEncoded(location));
                if (!next.isValid()) next = QUrl(QString::fromLatin1(location));
                reply->abort();  // its body is not wanted
                return;
            }
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > MostBytes) stop(TooLarge(MostBytes));
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            heard();
            if (next.isEmpty()) take();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The user may go on working meanwhile; a program that ends leaves this loop early.
        if (!reply->isFinished()) loop.exec();

        ending = !reply->isFinished();
        if (ending) reply->abort();
        if (ending || aborted_ || !refusal.empty() || next.isEmpty()) break;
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
    if (!ending && refusal.empty() && reply->isOpen()) take();
    const std::string problem = refusal.empty() ? ProblemWith(*reply, received_) : refusal;
    reply_ = nullptr;
    reply = nullptr;
    finished.reset();
    if (ending || aborted_) throw EAbort();
    if (!problem.empty()) fail(problem);
    // Flushing a large file to disk can take seconds: the window goes on meanwhile.
    if (!RunAside([&] { file.Commit(); })) throw EAbort();
    sha256_ = hash.result().toHex().toStdString();
}

void THttpGet::Abort() {
    if (reply_ == nullptr) return;
    aborted_ = true;
    reply_->abort();
}
