/*
 * Runs one HTTP/1.1 GET over a TCP or TLS socket of its own and reads the answer as a state
 * machine: Connecting, Head, Body, then Whole, Failed or Closed. Socket signals drive Send (after
 * connect, or after the TLS handshake), Arrived, Disconnected and Errored. ReadHead collects
 * status and header lines within kMostHeaderBytes, then BeginBody picks the framing and an
 * optional gzip or deflate inflater. The body is pulled by the caller through Read, which takes
 * raw bytes by framing in ReadRaw or ReadChunked and decodes them in kRawPiece pieces. Fail
 * records the reason and aborts the socket.
 */
#include "platform/net/http_exchange.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

#include "platform/text/format.h"

namespace {

// What the connection holds for us at a time: beyond it the server's bytes wait in the network.
constexpr qint64 kSocketBuffer = qint64{64} << 10;
// What is read at a time for the decoder: each piece of compressed input is decoded before more
// is taken.
constexpr qint64 kRawPiece = qint64{16} << 10;
// A chunk's size line, with any extensions; longer ones are no chunk line.
constexpr qint64 kLongestChunkLine = 4096;

// LF, then CR, is stripped, so a line ending in a bare LF is taken as well: "abc\r\n" gives "abc".
QByteArray WithoutLineEnd(QByteArray line) {
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

std::string HeadersTooLarge() {
    // With the 64 KiB limit this says 64 (65536 >> 10).
    return Format("the answer's headers are too large: more than %d KiB", {HttpExchange::kMostHeaderBytes >> 10});
}

// The number that every comma-separated part of a Content-Length gives (servers may repeat it);
// nothing when they differ or one is no number.
std::optional<std::int64_t> LengthOf(const QByteArray& value) {
    // "42, 42" gives 42, "42, 43" or "-5" gives nothing, and so does a number too large for
    // toLongLong.
    std::optional<std::int64_t> length;
    for (const QByteArray& part : value.split(',')) {
        const QByteArray digits = part.trimmed();
        bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qlonglong number = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || (length && *length != number)) return std::nullopt;
        length = number;
    }
    return length;
}

}  // namespace

HttpExchange::HttpExchange(const QUrl& url, const QSslConfiguration& tls, const QNetworkProxy& proxy, Events events)
    : url_(url), events_(std::move(events)) {
    if (url_.scheme() == QLatin1String("https")) {
        // The socket has no Qt parent; this object owns it and deletes it in the destructor.
        auto* secure = new QSslSocket;
        secure->setSslConfiguration(tls);
        // The socket is the connection's context, so these lambdas go with it.
        QObject::connect(secure, &QSslSocket::encrypted, secure, [this] { Send(); });
        socket_ = secure;
    } else {
        socket_ = new QTcpSocket;
        QObject::connect(socket_, &QTcpSocket::connected, socket_, [this] { Send(); });
    }
    socket_->setProxy(proxy);
    // Bounds what Qt buffers; the rest stays in the network until Read drains the buffer.
    socket_->setReadBufferSize(kSocketBuffer);
    QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this] { Arrived(); });
    QObject::connect(socket_, &QTcpSocket::disconnected, socket_, [this] { Disconnected(); });
    QObject::connect(socket_, &QTcpSocket::errorOccurred, socket_, [this] { Errored(); });
}

HttpExchange::~HttpExchange() {
    // Every handler checks Ended first, so one that runs while the socket is deleted does nothing.
    stage_ = Stage::Closed;
    delete socket_;
}

void HttpExchange::Start() {
    const bool secure = url_.scheme() == QLatin1String("https");
    // The scheme's default port when the URL names none.
    const auto port = static_cast<quint16>(url_.port(secure ? 443 : 80));
    if (secure) {
        static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(url_.host(), port);
    } else {
        socket_->connectToHost(url_.host(), port);
    }
}

// Names must be given in lowercase, as they are stored; two headers "a" and "b" of one name give
// "a, b".
QByteArray HttpExchange::Header(const QByteArray& name) const {
    QByteArray value;
    for (const auto& [key, text] : headers_) {
        if (key != name) continue;
        if (!value.isEmpty()) value += ", ";
        value += text;
    }
    return value;
}

void HttpExchange::Close() {
    // A Whole or Failed stage and its problem are kept; abort drops the connection and any
    // buffered bytes at once.
    if (!Ended()) stage_ = Stage::Closed;
    socket_->abort();
}

// One request per connection: the connection is the answer's end when nothing else marks it.
void HttpExchange::Send() {
    // The stage guard sends the request once.
    if (stage_ != Stage::Connecting) return;
    stage_ = Stage::Head;
    QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url_.hasQuery()) target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray host = url_.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1();
    // Connection: close asks the server to end the connection after the answer, which the
    // UntilClose framing relies on.
    socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                   "\r\nAccept: */*\r\nUser-Agent: UtilMind HTTPGet\r\nAccept-Encoding: gzip, deflate\r\n"
                   "Cache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n\r\n");
}

void HttpExchange::Arrived() {
    if (Ended()) return;
    events_.heard();
    if (stage_ == Stage::Head) {
        ReadHead();
    } else if (stage_ == Stage::Body) {
        // Nothing is read here in Body: the reader pulls the bytes through Read.
        events_.changed();
    }
}

void HttpExchange::Disconnected() {
    if (stage_ == Stage::Head) ReadHead();  // what came last may be waiting still
    if (Ended()) return;
    if (stage_ == Stage::Body) return events_.changed();  // the reader takes what is left
    // A status line already read tells a cut answer from a silent server.
    Fail(statusRead_ ? "the answer stopped short" : "the server gave no answer");
}

void HttpExchange::Errored() {
    // A remote close is left to Disconnected, where the framing decides whether the answer was
    // whole.
    if (Ended() || socket_->error() == QAbstractSocket::RemoteHostClosedError) return;
    Fail(socket_->errorString().toStdString());
}

void HttpExchange::Fail(std::string why) {
    if (Ended()) return;
    problem_ = std::move(why);
    stage_ = Stage::Failed;
    socket_->abort();
    if (!reading_) events_.changed();
}

// Takes whole lines while they come; a line that cannot end within the limit fails at once.
void HttpExchange::ReadHead() {
    QByteArray line;
    while (stage_ == Stage::Head) {
        // The check comes before the line is taken, so an unended line fails as soon as it cannot
        // fit: with 65530 bytes counted, 6 pending bytes need 65537 and fail.
        const bool whole = ReadLine(line);
        // A line still open has at least its end to come.
        if (headerBytes_ + line.size() + (whole ? 0 : 1) > kMostHeaderBytes) return Fail(HeadersTooLarge());
        if (!whole) return;
        // Counts the line with its ending.
        headerBytes_ += line.size();
        TakeHeaderLine(WithoutLineEnd(line));
    }
}

// A line is taken out of the connection's buffer even while it is not whole: the buffer stops
// the reading from the network once full, and only an empty one is filled again.
bool HttpExchange::ReadLine(QByteArray& line) {
    if (socket_->canReadLine()) {
        line = partLine_ + socket_->readLine();
        partLine_.clear();
        return true;
    }
    // Whatever is buffered joins the pending line, which is handed back so its size can be
    // checked.
    partLine_ += socket_->readAll();
    line = partLine_;
    return false;
}

void HttpExchange::TakeHeaderLine(const QByteArray& line) {
    if (!statusRead_) {
        // "HTTP/1.1 200 OK"
        const QList<QByteArray> parts = line.split(' ');
        bool ok = parts.size() >= 2 && parts[0].startsWith("HTTP/") && parts[1].size() == 3;
        status_ = ok ? parts[1].toInt(&ok) : 0;
        if (!ok) return Fail("the server's answer is not HTTP");
        reason_ = QString::fromLatin1(line.mid(parts[0].size() + 1 + parts[1].size()).trimmed());
        statusRead_ = true;
        return;
    }
    if (line.isEmpty()) {
        // An interim answer ("100 Continue") is followed by the real one.
        if (status_ >= 100 && status_ < 200 && status_ != 101) {
            statusRead_ = false;
            // The interim answer's headers go, but headerBytes_ keeps counting, so the limit
            // covers all of them.
            headers_.clear();
            return;
        }
        return BeginBody();
    }
    // A folded line continues the previous header's value after one space.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !headers_.empty()) {
        headers_.back().second += ' ' + line.trimmed();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // No colon, or an empty name, fails.
    if (colon <= 0) return Fail("the server's answer has a damaged header");
    headers_.emplace_back(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
}

void HttpExchange::BeginBody() {
    const QByteArray transfer = Header("transfer-encoding").toLower();
    const QByteArray length = Header("content-length");
    // These answers have no body, whatever their headers say.
    if (status_ < 200 || status_ == 204 || status_ == 304) {
        framing_ = Framing::None;
    } else if (!transfer.isEmpty()) {
        // Transfer-Encoding wins over Content-Length; only when chunked is the last coding are
        // chunks read, otherwise up to the close: "gzip, chunked" is Chunked, "chunked, gzip" is
        // UntilClose.
        framing_ = transfer.split(',').last().trimmed() == "chunked" ? Framing::Chunked : Framing::UntilClose;
    } else if (!length.isEmpty()) {
        length_ = LengthOf(length);
        if (!length_) return Fail("the server's answer has a damaged header");
        framing_ = Framing::Length;
        left_ = *length_;
    } else {
        framing_ = Framing::UntilClose;
    }
    const QByteArray encoding = Header("content-encoding").toLower();
    // A list of several codings matches none of these and fails below.
    if (encoding == "gzip" || encoding == "x-gzip") {
        inflater_ = std::make_unique<Inflater>(Inflater::Format::Gzip);
    } else if (encoding == "deflate") {
        inflater_ = std::make_unique<Inflater>(Inflater::Format::Deflate);
    } else if (!encoding.isEmpty() && encoding != "identity") {
        return Fail(Format("the answer is encoded as \"%s\", which cannot be read", {encoding.toStdString()}));
    }
    // The raw buffer is needed only for decoding.
    if (inflater_) raw_ = std::make_unique<char[]>(kRawPiece);
    stage_ = Stage::Body;
    events_.head();
    // The head handler may close or fail the exchange; changed comes only while the body is still
    // open.
    if (stage_ == Stage::Body) events_.changed();
}

std::int64_t HttpExchange::Read(char* into, std::int64_t room) {
    // 0 both when nothing waits and after the end; Ended tells the two apart.
    if (stage_ != Stage::Body) return 0;
    reading_ = true;
    std::int64_t produced = 0;
    if (!inflater_) {
        produced = ReadRaw(into, room);
        if (rawDone_) EndBody(true);
    } else {
        produced = Decode(into, room);
    }
    reading_ = false;
    return produced;
}

// Takes compressed input only once what came before is decoded and given out.
std::int64_t HttpExchange::Decode(char* into, std::int64_t room) {
    std::int64_t produced = 0;
    while (produced < room && stage_ == Stage::Body) {
        std::int64_t fed = 0;
        // Input is taken only when the inflater asks, so at most kRawPiece compressed bytes wait
        // in it.
        if (inflater_->WantsInput()) {
            fed = ReadRaw(raw_.get(), kRawPiece);
            if (fed > 0) {
                inflater_->Feed(raw_.get(), fed);
                fedAny_ = true;
            }
        }
        const std::int64_t decoded = inflater_->Decode(into + produced, room - produced);
        if (decoded < 0) {
            Fail("the compressed answer is damaged");
            break;
        }
        produced += decoded;
        // The end of the compressed stream makes the answer whole, even with raw bytes left.
        if (inflater_->Ended()) {
            EndBody(true);
        } else if (rawDone_ && inflater_->WantsInput()) {
            EndBody(!fedAny_);
        } else if (decoded == 0 && fed == 0) {
            break;
        }
    }
    return produced;
}

void HttpExchange::EndBody(bool whole) {
    if (!whole) return Fail("the answer stopped short");
    stage_ = Stage::Whole;
    // Abort releases the connection; nothing more is wanted from it.
    socket_->abort();
}

bool HttpExchange::ConnectionGone() const {
    // Closed and drained: no byte can come any more.
    return socket_->state() == QAbstractSocket::UnconnectedState && socket_->bytesAvailable() == 0;
}

std::int64_t HttpExchange::ReadRaw(char* into, std::int64_t room) {
    switch (framing_) {
        case Framing::None:
            // No body: the first Read ends the answer.
            rawDone_ = true;
            return 0;
        case Framing::Length: {
            // Never more than remains; a failed read counts as 0, and a length of 0 is done at
            // once.
            const std::int64_t got = std::max<qint64>(0, socket_->read(into, std::min(room, left_)));
            left_ -= got;
            // Once the connection is gone no event comes any more: its end is seen here or never.
            if (left_ == 0) {
                rawDone_ = true;
            } else if (ConnectionGone()) {
                Fail("the answer stopped short");
            }
            return got;
        }
        case Framing::UntilClose: {
            const std::int64_t got = std::max<qint64>(0, socket_->read(into, room));
            // Without any framing the answer ends only with the connection and its drained buffer.
            if (ConnectionGone()) rawDone_ = true;
            return got;
        }
        case Framing::Chunked:
            return ReadChunked(into, room);
    }
    return 0;
}

std::int64_t HttpExchange::ReadChunked(char* into, std::int64_t room) {
    std::int64_t produced = 0;
    QByteArray line;
    // The steps go Size, Data, DataEnd (the empty line after the data), then Size again; a size of
    // 0 leads to Trailers, ended by an empty line.
    while (produced < room && stage_ == Stage::Body && !rawDone_) {
        if (chunkStep_ == ChunkStep::Data) {
            // Chunk data goes straight into the caller's buffer, up to what is left of the chunk.
            const std::int64_t got = std::max<qint64>(0, socket_->read(into + produced, std::min(room - produced, left_)));
            if (got == 0) {
                if (ConnectionGone()) Fail("the answer stopped short");
                break;
            }
            produced += got;
            left_ -= got;
            if (left_ == 0) chunkStep_ = ChunkStep::DataEnd;
            continue;
        }
        if (!ReadChunkLine(line)) break;
        if (chunkStep_ == ChunkStep::Size) {
            const QByteArray size = line.split(';').first().trimmed();
            // At most 15 hex digits, so the size fits in 64 bits; "1a;ext=1" gives "1a", which is
            // 26.
            bool ok = !size.isEmpty() && size.size() <= 15;
            left_ = ok ? size.toLongLong(&ok, 16) : 0;
            // A leading minus parses, so a negative size is refused here.
            if (!ok || left_ < 0) {
                Fail("the server's answer has a damaged chunk");
                break;
            }
            chunkStep_ = left_ == 0 ? ChunkStep::Trailers : ChunkStep::Data;
        } else if (chunkStep_ == ChunkStep::DataEnd) {
            if (!line.isEmpty()) {
                Fail("the server's answer has a damaged chunk");
                break;
            }
            chunkStep_ = ChunkStep::Size;
        } else {
            // Trailers count against the header limit, with 2 for the stripped CRLF.
            headerBytes_ += line.size() + 2;
            if (headerBytes_ > kMostHeaderBytes) {
                Fail(HeadersTooLarge());
                break;
            }
            if (line.isEmpty()) rawDone_ = true;
        }
    }
    return produced;
}

bool HttpExchange::ReadChunkLine(QByteArray& line) {
    const bool whole = ReadLine(line);
    // Checked before wholeness, so a line without an end also fails once 4096 bytes pile up.
    if (line.size() >= kLongestChunkLine) {
        Fail("the server's answer has a damaged chunk");
        return false;
    }
    if (!whole) {
        if (ConnectionGone()) Fail("the answer stopped short");
        return false;
    }
    line = WithoutLineEnd(line);
    return true;
}
