#include "platform/net/http_get.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"
#include "support/update_server.h"

namespace {

constexpr const char* kPath = "/files/kivroFile/kivroFile2.upd";
constexpr const char* kContent = "[kivroFile]\nVERSION=2.1.3\n";

std::string Sha256(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// How the server says it ended the answer at the path ("complete" or "closed"), with the body
// bytes it sent; empty while it has not ended.
std::pair<std::string, long long> EndOf(const UpdateServer& server, const std::string& path) {
    for (const std::string& line : server.Ends()) {
        if (line.rfind(path + ' ', 0) != 0) continue;
        const std::string rest = line.substr(path.size() + 1);
        const auto blank = rest.find(' ');
        return {rest.substr(0, blank), std::stoll(rest.substr(blank + 1))};
    }
    return {};
}

class HttpGetTest : public testing::Test {
protected:
    void SetUp() override { WriteTextFile(target, "old copy"); }
    void TearDown() override { SetExtraTrustedCertificates({}); }

    // Downloads; returns the error message, or empty when the download counted.
    std::string Fetch(const std::string& url) { return Fetch(get, url); }
    std::string Fetch(THttpGet& download, const std::string& url) {
        download.URL = url;
        download.FileName = target;
        try {
            download.Get();
        } catch (const Exception& error) {
            return error.Message();
        }
        return {};
    }

    // As a full disk would: writes beyond 1 MiB fail (with EFBIG rather than the signal).
    std::string FetchWhileFilesStopAt1MiB(const std::string& url) {
        struct rlimit previous {};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = previous;
        small.rlim_cur = 1 << 20;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::string message = Fetch(url);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        return message;
    }

    // Every file in the folder: no temporary file may stay behind.
    std::vector<std::string> FolderContent() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    TempFolder folder;
    std::string target = folder / "kivroFile2.upd";
    THttpGet get;
};

TEST_F(HttpGetTest, AWholeAnswerReplacesTheFile) {
    UpdateServer server;
    server.Put(kPath, kContent);
    EXPECT_EQ(Fetch(server.Address() + kPath), "");
    EXPECT_EQ(ReadTextFile(target), kContent);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"});
    EXPECT_EQ(get.Sha256(), Sha256(kContent));
}

// The body is never held whole: an answer over the limit fails as soon as that shows, reading
// stops there and the connection is closed, so that a server sending for ever is cut off at once.
// An answer of exactly the limit counts.
TEST_F(HttpGetTest, AnswersOverTheLimitAreCutOffThere) {
    UpdateServer server;
    constexpr long long kLimit = 1 << 20;
    constexpr long long kHuge = 1LL << 30;
    server.SetBehaviour(R"({"/length-over": {"size": )" + std::to_string(kHuge) + R"(},
                           "/no-length-over": {"size": )" + std::to_string(kHuge) + R"(, "no_length": true},
                           "/endless": {"endless": true},
                           "/one-over": {"size": )" + std::to_string(kLimit + 1) + R"(, "no_length": true},
                           "/at-limit": {"size": )" + std::to_string(kLimit) + R"(},
                           "/at-limit-no-length": {"size": )" + std::to_string(kLimit) + R"(, "no_length": true},
                           "/at-limit-chunked": {"chunked": )" + std::to_string(kLimit) + R"(, "chunk": 10},
                           "/one-over-chunked": {"chunked": )" + std::to_string(kLimit + 1) + R"(, "chunk": 10}})");
    const struct {
        std::string path;
        bool counts;
        long long mostReceived;  // of the body taken in
    } cases[] = {
        {"/length-over", false, 0},  // refused on its headers
        {"/no-length-over", false, kLimit},
        {"/endless", false, kLimit},
        {"/one-over", false, kLimit},
        {"/at-limit", true, kLimit},
        {"/at-limit-no-length", true, kLimit},
        // Small chunks: the connection's buffer often ends within a chunk's framing.
        {"/at-limit-chunked", true, kLimit},
        {"/one-over-chunked", false, kLimit},
    };
    for (const auto& c : cases) {
        THttpGet download;
        download.MostBytes = kLimit;
        const std::string message = Fetch(download, server.Address() + c.path);
        EXPECT_LE(download.Received(), c.mostReceived) << c.path;
        if (c.counts) {
            EXPECT_EQ(message, "") << c.path;
            EXPECT_EQ(ReadTextFile(target), std::string(kLimit, 'x')) << c.path;
            WriteTextFile(target, "old copy");
            continue;
        }
        EXPECT_NE(message.find("too large"), std::string::npos) << c.path << ": " << message;
        EXPECT_EQ(ReadTextFile(target), "old copy") << c.path;
        EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"}) << c.path;
        // These may have been sent whole before the close.
        if (c.path == "/one-over" || c.path == "/one-over-chunked") continue;
        // The server finds the connection closed: nothing goes on reading.
        ASSERT_TRUE(WaitUntil([&] { return !EndOf(server, c.path).first.empty(); }, 20000)) << c.path;
        const auto [end, sent] = EndOf(server, c.path);
        EXPECT_EQ(end, "closed") << c.path;
        // What the socket buffers of both ends can hold, beyond what was taken in.
        EXPECT_LT(sent, kLimit + (64LL << 20)) << c.path;
    }
}

// Headers are taken up to 64 KiB in all: a server that sends header lines without end, or one
// header without end, is cut off there, so that neither memory nor the connection is held.
TEST_F(HttpGetTest, HeadersWithoutEndAreCutOff) {
    UpdateServer server;
    server.SetBehaviour(R"({"/lines": {"header_flood": "lines"}, "/value": {"header_flood": "value"}})");
    for (const std::string path : {"/lines", "/value"}) {
        THttpGet download;
        download.SilenceMs = 10000;
        const std::string message = Fetch(download, server.Address() + path);
        EXPECT_NE(message.find("the answer's headers are too large: more than 64 KiB"), std::string::npos)
            << path << ": " << message;
        EXPECT_EQ(download.Received(), 0) << path;
        EXPECT_EQ(ReadTextFile(target), "old copy") << path;
        EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"}) << path;
        ASSERT_TRUE(WaitUntil([&] { return !EndOf(server, path).first.empty(); }, 20000)) << path;
        const auto [end, sent] = EndOf(server, path);
        EXPECT_EQ(end, "closed") << path;
        // What the socket buffers of both ends can hold, beyond the 64 KiB read.
        EXPECT_LT(sent, 64LL << 20) << path;
    }
}

// The limit counts the answer as it is after decoding: a small compressed answer that expands
// past it is cut off as soon as it does, and is never decoded further.
TEST_F(HttpGetTest, CompressedAnswersCountAsDecoded) {
    UpdateServer server;
    constexpr long long kLimit = 64 << 10;
    server.SetBehaviour(R"({"/small": {"gzip": 1000}, "/at-limit": {"gzip": 65536}, "/over": {"gzip": 204800},
                           "/bomb": {"gzip": 1073741824}, "/deflate": {"gzip": 1000, "window_bits": 15},
                           "/bare-deflate": {"gzip": 1000, "window_bits": -15},
                           "/deflate-bomb": {"gzip": 1073741824, "window_bits": 15}})");
    const struct {
        std::string path;
        long long decoded;  // what the server compressed, 0 for an answer over the limit
    } cases[] = {{"/small", 1000},    {"/at-limit", kLimit},    {"/over", 0},           {"/bomb", 0},
                 {"/deflate", 1000}, {"/bare-deflate", 1000}, {"/deflate-bomb", 0}};
    for (const auto& c : cases) {
        THttpGet download;
        download.MostBytes = kLimit;
        download.SilenceMs = 10000;
        const std::string message = Fetch(download, server.Address() + c.path);
        EXPECT_LE(download.Received(), kLimit) << c.path;
        if (c.decoded > 0) {
            EXPECT_EQ(message, "") << c.path;
            EXPECT_EQ(ReadTextFile(target), std::string(static_cast<std::size_t>(c.decoded), '\0')) << c.path;
            WriteTextFile(target, "old copy");
            continue;
        }
        EXPECT_NE(message.find("the answer is too large: more than 64 KiB"), std::string::npos)
            << c.path << ": " << message;
        EXPECT_EQ(ReadTextFile(target), "old copy") << c.path;
        EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"}) << c.path;
    }
    // Compressing a gibibyte takes the server seconds: the close comes long before its end.
    ASSERT_TRUE(WaitUntil([&] { return !EndOf(server, "/bomb").first.empty(); }, 20000));
    EXPECT_EQ(EndOf(server, "/bomb").first, "closed");
}

// A long chunked answer is read on to the limit, also where the connection's buffer fills up in
// the middle of a chunk's framing.
TEST_F(HttpGetTest, ALongChunkedAnswerIsReadToTheLimit) {
    UpdateServer server;
    server.SetBehaviour(R"({"/endless": {"endless": true}})");
    const std::string message = Fetch(server.Address() + "/endless");
    EXPECT_NE(message.find("the answer is too large: more than 256 MiB"), std::string::npos) << message;
    EXPECT_GT(get.Received(), 255LL << 20);
    EXPECT_LE(get.Received(), 256LL << 20);
}

// A disk that takes no more ends the download with the reason, and leaves nothing behind.
TEST_F(HttpGetTest, AFileThatCannotBeWrittenFailsTheDownload) {
    UpdateServer server;
    server.SetBehaviour(R"({"/big": {"size": 4194304}})");
    const std::string message = FetchWhileFilesStopAt1MiB(server.Address() + "/big");
    EXPECT_NE(message.find("Cannot create file"), std::string::npos) << message;
    EXPECT_EQ(ReadTextFile(target), "old copy");
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"});
}

// The first write that fails ends the download: the rest of a large answer is not read.
TEST_F(HttpGetTest, AFailedWriteEndsTheDownloadAtOnce) {
    UpdateServer server;
    constexpr long long kBody = 256LL << 20;
    server.SetBehaviour(R"({"/huge": {"size": )" + std::to_string(kBody) + "}}");
    const std::string message = FetchWhileFilesStopAt1MiB(server.Address() + "/huge");
    EXPECT_NE(message.find("Cannot create file"), std::string::npos) << message;
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"});
    EXPECT_LT(get.Received(), 64LL << 20);
    ASSERT_TRUE(WaitUntil([&] { return !EndOf(server, "/huge").first.empty(); }, 20000));
    const auto [end, sent] = EndOf(server, "/huge");
    EXPECT_EQ(end, "closed");
    EXPECT_LT(sent, 64LL << 20);
}

// A server that says nothing, or keeps sending a byte now and then, is given up.
TEST_F(HttpGetTest, SilenceAndSlownessEndADownload) {
    UpdateServer server;
    const std::string release = folder / "release";
    server.SetBehaviour(R"({"/silent": {"hold": ")" + release + R"("}, "/trickle": {"trickle": 0.05},
                           "/trickle-past-silence": {"trickle": 0.05}})");
    const struct {
        std::string path;
        int silenceMs;
        int deadlineMs;
        std::string reason;
    } cases[] = {
        {"/silent", 1000, 600000, "no answer for 1 second"},
        {"/trickle", 600000, 1000, "did not end within 1 second"},
        // Each byte that comes is heard: the silence never runs out, the deadline does.
        {"/trickle-past-silence", 1000, 3000, "did not end within 3 seconds"},
    };
    for (const auto& c : cases) {
        THttpGet download;
        download.SilenceMs = c.silenceMs;
        download.DeadlineMs = c.deadlineMs;
        const std::string message = Fetch(download, server.Address() + c.path);
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.path << ": " << message;
        EXPECT_EQ(ReadTextFile(target), "old copy") << c.path;
        EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"}) << c.path;
    }
    ASSERT_TRUE(WaitUntil([&] { return !EndOf(server, "/trickle").first.empty(); }, 20000));
    EXPECT_EQ(EndOf(server, "/trickle").first, "closed");
    WriteTextFile(release, "");
}

// However a download ends, its connection goes with it, also where the server would keep it open.
TEST_F(HttpGetTest, TheConnectionIsClosedHoweverTheDownloadEnds) {
    UpdateServer server;
    server.SetBehaviour(R"({"/whole": {"size": 1000, "stall_after": 1000},
                           "/silent": {"size": 1000000, "stall_after": 100},
                           "/aborted": {"size": 1000000, "stall_after": 100}})");
    const struct {
        std::string path;
        std::string outcome;
    } cases[] = {{"/whole", ""}, {"/silent", "no answer for 1 second"}, {"/aborted", "Operation aborted"}};
    for (const auto& c : cases) {
        THttpGet download;
        download.SilenceMs = c.path == "/silent" ? 1000 : 600000;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (c.path == "/aborted" && download.Received() > 0) download.Abort();
        });
        poll.start(10);
        const std::string outcome = Fetch(download, server.Address() + c.path);
        if (c.outcome.empty()) {
            EXPECT_EQ(outcome, "") << c.path;
        } else {
            EXPECT_NE(outcome.find(c.outcome), std::string::npos) << c.path << ": " << outcome;
        }
        ASSERT_TRUE(WaitUntil([&] { return !EndOf(server, c.path).first.empty(); }, 20000)) << c.path;
        EXPECT_EQ(EndOf(server, c.path).first, "closed") << c.path;
    }
}

TEST_F(HttpGetTest, FailedDownloadsLeaveTheOldFileAndSayWhy) {
    UpdateServer server;
    const std::string offLoopback = "http://192.0.2.1/files/kivroFile/kivroFile2.upd";
    server.SetBehaviour(R"({"/missing": {"status": 404},
                           "/error": {"status": 500},
                           "/cut": {"cut": true},
                           "/away": {"redirect": ")" + offLoopback + R"("},
                           "/ftp": {"redirect": "ftp://127.0.0.1/files/x"},
                           "/loop": {"redirect": "/loop"},
                           "/choices": {"status": 300, "body": true},
                           "/not-modified": {"status": 304, "body": true}})");
    server.Put("/cut", std::string(100000, 'x'));
    server.Put("/choices", kContent);
    server.Put("/not-modified", kContent);
    const int closedPort = UnusedLoopbackPort();
    const struct {
        std::string url;
        std::string reason;
    } cases[] = {
        {server.Address() + "/missing", "the server answered 404"},
        {server.Address() + "/error", "the server answered 500"},
        {server.Address() + "/cut", ""},
        {"http://127.0.0.1:" + std::to_string(closedPort) + kPath, "refused"},
        {offLoopback, "plain http only for this computer"},
        {server.Address() + "/away", "redirected to a place that is not allowed: http://192.0.2.1"},
        {server.Address() + "/ftp", "redirected to a place that is not allowed: ftp://127.0.0.1"},
        {server.Address() + "/loop", "too many redirects"},
        // A redirect without a place to go is no answer either, whatever its body.
        {server.Address() + "/choices", "the server answered 300"},
        {server.Address() + "/not-modified", "the server answered 304"},
        {"ftp://127.0.0.1/file", "is refused"},
    };
    for (const auto& c : cases) {
        const std::string message = Fetch(c.url);
        EXPECT_NE(message, "") << c.url;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.url << ": " << message;
        EXPECT_EQ(ReadTextFile(target), "old copy") << c.url;
        EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"}) << c.url;
    }
}

// Up to five redirects are followed, each to a place of its own, relative places included.
TEST_F(HttpGetTest, RedirectsWithinTheRulesAreFollowed) {
    UpdateServer server;
    server.Put(kPath, kContent);
    server.SetBehaviour(R"({"/moved": {"redirect": ")" + server.Address() + kPath + R"("},
                           "/r1": {"redirect": "/r2"}, "/r2": {"redirect": "r3"},
                           "/r3": {"redirect": ")" + server.Address() + R"(/r4"}, "/r4": {"redirect": "/r5"},
                           "/r5": {"redirect": ")" + std::string(kPath) + R"("}})");
    for (const std::string path : {"/moved", "/r1"}) {
        WriteTextFile(target, "old copy");
        EXPECT_EQ(Fetch(server.Address() + path), "") << path;
        EXPECT_EQ(ReadTextFile(target), kContent) << path;
    }
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/moved", kPath, "/r1", "/r2", "/r3", "/r4", "/r5", kPath}));
}

TEST_F(HttpGetTest, EveryRedirectStatusIsFollowed) {
    UpdateServer server;
    server.Put(kPath, kContent);
    for (const int status : {301, 302, 303, 307, 308}) {
        const std::string path = "/moved-" + std::to_string(status);
        server.SetBehaviour(R"({")" + path + R"(": {"redirect": ")" + kPath + R"(", "status": )" +
                            std::to_string(status) + "}}");
        WriteTextFile(target, "old copy");
        EXPECT_EQ(Fetch(server.Address() + path), "") << status;
        EXPECT_EQ(ReadTextFile(target), kContent) << status;
        EXPECT_EQ(server.Requests().back(), kPath) << status;
    }
}

TEST_F(HttpGetTest, HttpsCountsOnlyWithATrustedCertificate) {
    UpdateServer server(UpdateServer::Scheme::Https);
    server.Put(kPath, kContent);
    const std::string untrusted = Fetch(server.Address() + kPath);
    EXPECT_NE(untrusted, "");
    EXPECT_EQ(ReadTextFile(target), "old copy");

    SetExtraTrustedCertificates(server.Authority());
    EXPECT_EQ(Fetch(server.Address() + kPath), "");
    EXPECT_EQ(ReadTextFile(target), kContent);
}

// The wait goes on processing events: a timer runs meanwhile and its abort ends the download.
TEST_F(HttpGetTest, AbortEndsAWaitingDownload) {
    UpdateServer server;
    server.Put(kPath, kContent);
    const std::string release = folder / "release";
    server.SetBehaviour(R"({")" + std::string(kPath) + R"(": {"hold": ")" + release + R"("}})");
    get.URL = server.Address() + kPath;
    get.FileName = target;
    bool busyMeanwhile = false;
    // Polled, not waited for: the download has to go on between two looks.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (server.Requests().empty() || busyMeanwhile) return;
        busyMeanwhile = get.Busy();
        get.Abort();
    });
    poll.start(10);
    EXPECT_THROW(get.Get(), EAbort);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"});
    WriteTextFile(release, "");
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(get.Busy());
    EXPECT_EQ(ReadTextFile(target), "old copy");
}

}  // namespace
