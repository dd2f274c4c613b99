#include "platform/net/http_get.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "platform/framework/exceptions.h"
#include "platform/framework/save_file.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// Larger answers are no version file and no updater: a broken or hostile server must not be
// able to fill the memory.
constexpr qint64 kLargestDownload = qint64{256} << 20;
constexpr int kMostRedirects = 5;
// Without a byte for this long the server is taken for gone.
constexpr int kStallTimeoutMs = 30000;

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

std::string Shown(const QUrl& url) { return utf8::Sanitized(url.toDisplayString().toStdString()); }

std::string RefusalOf(const QUrl& url) {
    return Format("the address \"%s\" is refused: only https is used, and plain http only for this computer's "
                  "own loopback addresses",
                  {Shown(url)});
}

QNetworkRequest RequestFor(const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("UtilMind HTTPGet"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setMaximumRedirectsAllowed(kMostRedirects);
    request.setTransferTimeout(kStallTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!ExtraTrusted().isEmpty()) tls.addCaCertificates(ExtraTrusted());
    request.setSslConfiguration(tls);
    return request;
}

// Why the finished answer does not count, or empty when it is a whole 2xx answer.
std::string ProblemWith(QNetworkReply& reply, qint64 received) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return Format("the server answered %d %s", {status.toInt(), utf8::Sanitized(reason.toStdString())});
    }
    if (reply.error() != QNetworkReply::NoError) return utf8::Sanitized(reply.errorString().toStdString());
    if (!status.isValid()) return "the server gave no answer";
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != received) return "the answer stopped short";
    return {};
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

    QNetworkAccessManager manager;
    // This computer's own server is never reached through a proxy; others take the system's.
    if (IsLoopbackHost(url)) {
        manager.setProxy(QNetworkProxy::NoProxy);
    } else {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }
    manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    manager.setAutoDeleteReplies(false);

    QNetworkReply* reply = manager.get(RequestFor(url));
    reply_ = reply;
    aborted_ = false;
    QByteArray body;
    std::string refusal;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&, reply](const QUrl& target) {
        if (Allowed(target)) {
            emit reply->redirectAllowed();
            return;
        }
        refusal = Format("it was sent on to a refused address: %s", {RefusalOf(target)});
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
        body += reply->readAll();
        if (body.size() > kLargestDownload) {
            refusal = "the answer is too large";
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The user may go on working meanwhile; a program that ends leaves this loop early.
    if (!reply->isFinished()) loop.exec();

    const bool ending = !reply->isFinished();
    if (ending) reply->abort();
    if (reply->isOpen()) body += reply->readAll();
    const std::string problem = refusal.empty() ? ProblemWith(*reply, body.size()) : refusal;
    reply_ = nullptr;
    delete reply;
    const bool aborted = ending || aborted_;
    aborted_ = false;
    if (aborted) throw EAbort();
    if (!problem.empty()) fail(problem);
    SaveFileAtomically(FileName, std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

void THttpGet::Abort() {
    if (reply_ == nullptr) return;
    aborted_ = true;
    reply_->abort();
}
