#pragma once

// One GET and its answer over a connection of its own, read in bounded pieces: the headers up to
// a limit, the body only as fast as the reader takes it. Whatever a server sends, no more than a
// few buffers are ever held, and Close releases the connection at once.
// Qt's network access manager is not used for this: it takes headers without any bound on a
// thread of its own, where an aborted request goes on reading them, and its decoding of a
// compressed answer stalls once the answer expands far beyond what was received.

#include <QByteArray>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/inflater.h"

class QTcpSocket;

class HttpExchange {
public:
    // The most of status lines, header lines and trailers taken, in all.
    static constexpr std::int64_t kMostHeaderBytes = std::int64_t{64} << 10;

    struct Events {
        std::function<void()> heard;    // bytes came from the server
        std::function<void()> head;     // the answer's status and headers are in
        std::function<void()> changed;  // body bytes may be read, or the answer has ended
    };

    HttpExchange(const QUrl& url, const QSslConfiguration& tls, const QNetworkProxy& proxy, Events events);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // Connects and sends the request; the events may come from here on, even before it returns.
    void Start();

    const QUrl& Url() const { return url_; }
    // After the head event.
    int Status() const { return status_; }
    const QString& Reason() const { return reason_; }
    // The header's value, several of the same name joined by ", "; empty when it was not sent.
    QByteArray Header(const QByteArray& name) const;
    // What the headers say the body will be, before any decoding.
    std::optional<std::int64_t> Length() const { return length_; }

    // Reads up to `room` bytes of the decoded body; 0 when nothing waits now.
    std::int64_t Read(char* into, std::int64_t room);
    // Whether the answer is over: read whole, failed or closed. Nothing more comes from Read.
    bool Ended() const { return stage_ == Stage::Whole || stage_ == Stage::Failed || stage_ == Stage::Closed; }
    // Why the answer ended before it was whole; empty otherwise.
    const std::string& Problem() const { return problem_; }
    // Ends the exchange and releases its connection at once; no event comes any more.
    void Close();

private:
    enum class Stage { Connecting, Head, Body, Whole, Failed, Closed };
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkStep { Size, Data, DataEnd, Trailers };

    void Send();
    void Arrived();
    void Disconnected();
    void Errored();
    void Fail(std::string why);
    void ReadHead();
    bool ReadLine(QByteArray& line);
    void TakeHeaderLine(const QByteArray& line);
    void BeginBody();
    std::int64_t Decode(char* into, std::int64_t room);
    std::int64_t ReadRaw(char* into, std::int64_t room);
    std::int64_t ReadChunked(char* into, std::int64_t room);
    bool ReadChunkLine(QByteArray& line);
    void EndBody(bool whole);
    bool ConnectionGone() const;

    QUrl url_;
    Events events_;
    QTcpSocket* socket_ = nullptr;
    Stage stage_ = Stage::Connecting;
    std::string problem_;
    std::int64_t headerBytes_ = 0;
    QByteArray partLine_;  // the start of a line whose end has not come yet
    bool statusRead_ = false;
    int status_ = 0;
    QString reason_;
    std::vector<std::pair<QByteArray, QByteArray>> headers_;  // names in lowercase
    std::optional<std::int64_t> length_;
    Framing framing_ = Framing::None;
    std::int64_t left_ = 0;  // of the body by its length, or of the chunk
    ChunkStep chunkStep_ = ChunkStep::Size;
    bool rawDone_ = false;  // the body's last byte, by its framing, has been read
    bool fedAny_ = false;   // the inflater has had input
    bool reading_ = false;  // within Read, whose caller looks at the outcome itself
    std::unique_ptr<Inflater> inflater_;
    std::unique_ptr<char[]> raw_;  // what goes to the inflater
};
