#include "platform/net/http_get.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"
#include "support/update_server.h"

namespace {

constexpr const char* kPath = "/files/kivroFile/kivroFile2.upd";
constexpr const char* kContent = "[kivroFile]\nVERSION=2.1.3\n";

class HttpGetTest : public testing::Test {
protected:
    void SetUp() override { WriteTextFile(target, "old copy"); }
    void TearDown() override { SetExtraTrustedCertificates({}); }

    // Downloads; returns the error message, or empty when the download counted.
    std::string Fetch(const std::string& url) {
        THttpGet get;
        get.URL = url;
        get.FileName = target;
        try {
            get.Get();
        } catch (const Exception& error) {
            return error.Message();
        }
        return {};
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
};

TEST_F(HttpGetTest, AWholeAnswerReplacesTheFile) {
    UpdateServer server;
    server.Put(kPath, kContent);
    EXPECT_EQ(Fetch(server.Address() + kPath), "");
    EXPECT_EQ(ReadTextFile(target), kContent);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"kivroFile2.upd"});
}

TEST_F(HttpGetTest, FailedDownloadsLeaveTheOldFileAndSayWhy) {
    UpdateServer server;
    const std::string offLoopback = "http://192.0.2.1/files/kivroFile/kivroFile2.upd";
    server.SetBehaviour(R"({"/missing": {"status": 404},
                           "/error": {"status": 500},
                           "/cut": {"cut": true},
                           "/away": {"redirect": ")" + offLoopback + R"("}})");
    server.Put("/cut", std::string(100000, 'x'));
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
        {server.Address() + "/away", "sent on to a refused address"},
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

TEST_F(HttpGetTest, RedirectsWithinTheRulesAreFollowed) {
    UpdateServer server;
    server.Put(kPath, kContent);
    server.SetBehaviour(R"({"/moved": {"redirect": ")" + server.Address() + kPath + R"("}})");
    EXPECT_EQ(Fetch(server.Address() + "/moved"), "");
    EXPECT_EQ(ReadTextFile(target), kContent);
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
    THttpGet get;
    get.URL = server.Address() + kPath;
    get.FileName = target;
    bool busyMeanwhile = false;
    QTimer::singleShot(0, [&] {
        WaitUntil([&] { return !server.Requests().empty(); });
        busyMeanwhile = get.Busy();
        get.Abort();
    });
    EXPECT_THROW(get.Get(), EAbort);
    WriteTextFile(release, "");
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(get.Busy());
    EXPECT_EQ(ReadTextFile(target), "old copy");
}

}  // namespace
