// The update check against a real web server on 127.0.0.1, with the message boxes answered by
// the test and a stand-in updater that records how it was started.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "app/app_manager.h"
#include "config/settings_store.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/net/http_get.h"
#include "support/environment_override.h"
#include "support/main_window.h"
#include "support/update_server.h"
#include "window/main_form.h"

namespace {

constexpr const char* kVersionPath = "/files/kivroFile/kivroFile2.upd";
constexpr const char* kUpdaterPath = "/files/kivroUpdater/kivroUpdater.exe";
constexpr const char* kQuestion = "A new kivroFile (2.2.0) update has been released!  Update automatically?";

std::string Sha256(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A script that writes its own name and its arguments, one a line, to the record file.
std::string StandIn(const std::string& record) {
    return "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record + ".part' && mv '" + record + ".part' '" + record +
           "'\n";
}

std::string VersionFile(const std::string& version, const std::string& sha256) {
    return "[kivroFile]\nVERSION=" + version + "\nSHA256=" + sha256 + "\n";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A closed window ends the message loop. Asked while no loop runs, that end would stay pending
// and end every later wait at once; a short run of the loop takes it.
void TakeTheEndOfTheLoop() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class UpdateCheckTest : public MainWindowSuite {
protected:
    void SetUp() override {
        env.Set("KIVROFILE_UPDATE_SITE", server.Address());
        // The updater's private folders land here, where the test can look at them.
        env.Set("TMPDIR", temp.Path());
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            windowShownAtBox.push_back(form->isVisible());
            return request.buttons == (mbYes | mbNo) ? answer : mrOk;
        });
        // The second start-up stage runs first: it would show the window in the middle of a check.
        ASSERT_TRUE(WaitUntil([] { return !form->FirstTimeTimer->Enabled(); }));
        form->show();
        updater = StandIn(record);
        server.Put(kUpdaterPath, updater);
    }
    // A box asked for once the test is over (by a timer the test left behind) is answered, never
    // shown: on the offscreen screen nobody would close it, and the test program would hang until
    // its time ran out.
    void TearDown() override {
        SetMessageBoxResponder([](const MessageBoxRequest& request) {
            ADD_FAILURE() << "a message box after the end of its test: " << request.text;
            return request.buttons == (mbYes | mbNo) ? mrNo : mrOk;
        });
    }

    // A check that does not end fails the test rather than holding the test program: a watchdog
    // aborts its download and closes any window it waits for.
    void Check() {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        bool stuck = false;
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            stuck = true;
            form->GetUpdate.Abort();
            CloseModalWindows();
        });
        watchdog.start(kLongestCheckMs);
        form->Actions.Find("CheckForUpdate")->Execute();
        EXPECT_FALSE(stuck) << "the check did not end within " << kLongestCheckMs / 1000 << " seconds";
    }

    // Runs the action once the updater has been asked for, while its answer is held back; returns
    // whether the window was shown at that moment. The held answer is let go afterwards.
    bool WhileTheUpdaterComes(const std::function<void()>& action) {
        const std::string release = records / "release";
        server.SetBehaviour(R"({"/files/kivroUpdater/kivroUpdater.exe": {"hold": ")" + release + R"("}})");
        server.Put(kVersionPath, VersionFile("2.2.0", Sha256(updater)));
        // Polled, not waited for: the check has to go on between two looks.
        QTimer poll;
        bool shown = false, done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || !Contains(server.Requests(), kUpdaterPath)) return;
            done = true;
            shown = form->isVisible();
            if (action) action();
            WriteTextFile(release, "");
        });
        poll.start(10);
        Check();
        WriteTextFile(release, "");
        EXPECT_TRUE(done) << "the updater was never asked for";
        return shown;
    }

    static constexpr int kLongestCheckMs = 30000;

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes) texts.push_back(box.text);
        return texts;
    }

    std::vector<std::string> TempContent() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    UpdateServer server;
    TempFolder temp;
    TempFolder records;
    EnvironmentOverride env;
    std::string record = records / "started";
    std::string updater;
    std::vector<MessageBoxRequest> boxes;
    std::vector<bool> windowShownAtBox;
    TModalResult answer = mrNo;
};

TEST_F(UpdateCheckTest, TheSameVersionIsTheLatest) {
    server.Put(kVersionPath, VersionFile("2.1.2", Sha256(updater)));
    Check();
    EXPECT_EQ(Texts(), std::vector<std::string>{"You have the latest version (2.1.2) of kivroFile."});
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kVersionPath});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ReadTextFile(DataDir + "kivroFile2.upd"), VersionFile("2.1.2", Sha256(updater)));
}

// The site's certificate is checked: the same server counts only once its authority is trusted.
TEST_F(UpdateCheckTest, OverHttpsTheCertificateIsChecked) {
    UpdateServer secure(UpdateServer::Scheme::Https);
    secure.Put(kVersionPath, VersionFile("2.1.2", ""));
    env.Set("KIVROFILE_UPDATE_SITE", secure.Address());
    Check();
    SetExtraTrustedCertificates(secure.Authority());
    Check();
    SetExtraTrustedCertificates({});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind("The check for an update failed. Cannot download", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[1].text, "You have the latest version (2.1.2) of kivroFile.");
}

// Only a version file that names a version counts: anything else is a failed check, never "the
// latest version".
TEST_F(UpdateCheckTest, AVersionThatCannotBeHadIsAFailedCheck) {
    const struct {
        const char* name;
        std::string behaviour;
        std::string content;
        std::string reason;
    } cases[] = {
        {"404", R"({"/files/kivroFile/kivroFile2.upd": {"status": 404}})", "", "the server answered 404"},
        {"closed mid-body", R"({"/files/kivroFile/kivroFile2.upd": {"cut": true}})", VersionFile("2.2.0", "ab"), ""},
        {"off-loopback plain redirect", R"({"/files/kivroFile/kivroFile2.upd": {"redirect": "http://192.0.2.1/x.upd"}})",
         "", "redirected to a place that is not allowed: http://192.0.2.1"},
        {"no VERSION key", "{}", "[kivroFile]\nSHA256=ab\n", "names no version"},
        {"empty VERSION", "{}", "[kivroFile]\nVERSION=\n", "names no version"},
        {"an error page", "{}", "<html>Sorry</html>", "names no version"},
        {"100 MiB with its length", R"({"/files/kivroFile/kivroFile2.upd": {"size": 104857600}})", "", "too large"},
        {"100 MiB without a length",
         R"({"/files/kivroFile/kivroFile2.upd": {"size": 104857600, "no_length": true}})", "", "too large"},
        {"endless header lines", R"({"/files/kivroFile/kivroFile2.upd": {"header_flood": "lines"}})", "",
         "the answer's headers are too large: more than 64 KiB"},
        {"one endless header", R"({"/files/kivroFile/kivroFile2.upd": {"header_flood": "value"}})", "",
         "the answer's headers are too large: more than 64 KiB"},
        {"a gibibyte gzip-encoded", R"({"/files/kivroFile/kivroFile2.upd": {"gzip": 1073741824}})", "",
         "the answer is too large: more than 64 KiB"},
        {"a redirect not followed",
         R"({"/files/kivroFile/kivroFile2.upd": {"status": 300, "body": true}})", VersionFile("2.2.0", "ab"),
         "the server answered 300"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        server.SetBehaviour(c.behaviour);
        server.Put(kVersionPath, c.content);
        Check();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text.rfind("The check for an update failed. ", 0), 0u) << c.name << ": " << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << c.name << ": " << boxes[0].text;
        EXPECT_TRUE(form->isVisible()) << c.name;
        // The version file is a few lines: nothing larger ever reaches the data folder.
        if (Exists(DataDir + "kivroFile2.upd")) {
            EXPECT_LE(std::filesystem::file_size(DataDir + "kivroFile2.upd"), 65536u) << c.name;
        }
    }
    EXPECT_FALSE(Exists(record));
}

TEST_F(UpdateCheckTest, NoServerIsAFailedCheck) {
    env.Set("KIVROFILE_UPDATE_SITE", "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()));
    Check();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The check for an update failed. Cannot download", 0), 0u) << boxes[0].text;
}

// Older and newer alike are offered; No brings the window back and changes nothing else.
TEST_F(UpdateCheckTest, AnotherVersionIsOfferedAndNoKeepsTheProgram) {
    for (const std::string version : {"2.1.1", "2.2.0"}) {
        boxes.clear();
        windowShownAtBox.clear();
        server.Put(kVersionPath, VersionFile(version, Sha256(updater)));
        Check();
        ASSERT_EQ(boxes.size(), 1u) << version;
        EXPECT_EQ(boxes[0].text, "A new kivroFile (" + version + ") update has been released!  Update automatically?");
        EXPECT_EQ(boxes[0].type, mtInformation);
        EXPECT_EQ(boxes[0].buttons, mbYes | mbNo);
        EXPECT_EQ(boxes[0].defaultButton, mbNo) << "a reflex Enter must not end the program";
        EXPECT_FALSE(windowShownAtBox[0]) << "the window is hidden while the question is asked";
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(server.Requests(), std::vector<std::string>(2, kVersionPath));
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(AppManager->UpdateClosing);
}

// The version comes from outside: a direction override in it must not turn the question around.
TEST_F(UpdateCheckTest, ControlCharactersOfTheVersionAreShownEscaped) {
    server.Put(kVersionPath, VersionFile("2.2\xE2\x80\xAE" "0.1\x01", Sha256(updater)));
    Check();
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "A new kivroFile (2.2\\u202E0.1\\u0001) update has been released!  Update automatically?"});
}

// An updater that cannot be trusted or started is never run: the error is told, the window comes
// back, the program runs on and the private folder is gone.
TEST_F(UpdateCheckTest, AnUpdaterThatFailsItsCheckOrStartIsNotRun) {
    answer = mrYes;
    const std::string notAProgram = "\x7f" "ELF but not really";
    const struct {
        const char* name;
        std::string sha256;
        std::string served;
        std::string behaviour;
        std::string reason;
    } cases[] = {
        {"wrong checksum", Sha256("something else"), updater, "{}", "does not match the checksum"},
        {"no checksum", "", updater, "{}", "no SHA256 checksum"},
        {"malformed checksum", "abc", updater, "{}", "no SHA256 checksum"},
        {"updater missing", Sha256(updater), updater, R"({"/files/kivroUpdater/kivroUpdater.exe": {"status": 404}})",
         "the server answered 404"},
        {"updater cut", Sha256(updater), updater, R"({"/files/kivroUpdater/kivroUpdater.exe": {"cut": true}})",
         "Cannot download"},
        {"start fails", Sha256(notAProgram), notAProgram, "{}", "Cannot start"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        server.SetBehaviour(c.behaviour);
        server.Put(kUpdaterPath, c.served);
        server.Put(kVersionPath, VersionFile("2.2.0", c.sha256));
        Check();
        ASSERT_EQ(boxes.size(), 2u) << c.name;
        EXPECT_EQ(boxes[1].type, mtError) << c.name;
        EXPECT_NE(boxes[1].text.find(c.reason), std::string::npos) << c.name << ": " << boxes[1].text;
        EXPECT_TRUE(form->isVisible()) << c.name;
        EXPECT_TRUE(TempContent().empty()) << c.name;
    }
    EXPECT_FALSE(Exists(record));
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(AppManager->UpdateClosing);
}

// While a check waits for the server the window goes on working, its command is disabled and a
// second check starts nothing; afterwards the command works again.
TEST_F(UpdateCheckTest, OneCheckAtATime) {
    server.Put(kVersionPath, VersionFile("2.1.2", ""));
    const std::string release = records / "release";
    server.SetBehaviour(R"({"/files/kivroFile/kivroFile2.upd": {"hold": ")" + release + R"("}})");
    TAction* command = form->Actions.Find("CheckForUpdate");
    bool enabledMeanwhile = true, secondRan = true;
    QTimer::singleShot(0, [&] {
        WaitUntil([&] { return !server.Requests().empty(); });
        enabledMeanwhile = command->Enabled;
        secondRan = command->Execute();
        AppManager->CheckForUpdate();  // also straight, not through the command
        WriteTextFile(release, "");
    });
    Check();
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Texts(), std::vector<std::string>{"You have the latest version (2.1.2) of kivroFile."});
    EXPECT_TRUE(command->Enabled);
    Check();
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(UpdateCheckTest, TheHelpMenuOffersTheCheckLast) {
    std::vector<std::string> captions;
    for (const auto& item : form->HelpMenu.Items.Items) {
        captions.push_back(item->Action != nullptr ? item->Action->Caption : item->Caption);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"About...", "Online Help", "Check For Update"}));
}

// Yes with a good updater: it is started from its private folder, never from the data folder,
// with its three arguments; every data file is saved and the program ends, even with CloseToTray.
class UpdateHandOverTest : public UpdateCheckTest {};

TEST_F(UpdateHandOverTest, YesStartsTheCheckedUpdaterAndEndsTheProgram) {
    answer = mrYes;
    const std::string planted = records / "planted";
    WriteTextFile(DataDir + "kivroUpdater.exe", StandIn(planted));
    ::chmod((DataDir + "kivroUpdater.exe").c_str(), 0700);
    Settings->SetValue("CloseToTray", true);
    const std::string dataFiles[] = {SettingsFile, PrefsFile,     ToolbarsFile,  HotkeysFile,
                                     FiltersFile,  StatesFile[1], StatesFile[2], LauncherFile};
    for (const std::string& file : dataFiles) std::filesystem::remove(file);
    form->FilterBox->addItem(QStringLiteral("*.txt"));  // an empty filter history is not written
    server.Put(kVersionPath, VersionFile("2.2.0", Sha256(updater)));

    Check();

    ASSERT_TRUE(WaitUntil([&] { return Exists(record); }, 30000));
    const std::vector<std::string> started = Lines(ReadTextFile(record));
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(std::filesystem::path(started[0]).parent_path().parent_path(), std::filesystem::path(temp.Path()));
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(started[0]).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(started[1], server.Address() + "/files/kivroFile/");
    EXPECT_EQ(started[2], "kivroFile2.exe");
    EXPECT_EQ(started[3], "update_check_test");
    EXPECT_FALSE(Exists(planted));
    EXPECT_EQ(Texts(), std::vector<std::string>{kQuestion});
    for (const std::string& file : dataFiles) EXPECT_TRUE(Exists(file)) << file;
    EXPECT_TRUE(AppManager->UpdateClosing);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Application->Terminated());
    std::filesystem::remove_all(std::filesystem::path(started[0]).parent_path());
    TakeTheEndOfTheLoop();
}

// After Yes the window stays shown while the updater comes, so that the user sees that the program
// is still there and can end it; it is hidden once the updater is checked, for the hand-over.
class UpdaterDownloadTest : public UpdateCheckTest {};

TEST_F(UpdaterDownloadTest, TheWindowStaysShownUntilTheUpdaterIsChecked) {
    answer = mrYes;
    EXPECT_TRUE(WhileTheUpdaterComes(nullptr));
    EXPECT_EQ(Texts(), std::vector<std::string>{kQuestion});
    EXPECT_FALSE(windowShownAtBox.at(0));
    ASSERT_TRUE(WaitUntil([&] { return Exists(record); }, 30000));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Application->Terminated());
    TakeTheEndOfTheLoop();
}

// Closing the window, or Exit, while the updater comes ends the program as at any other time: the
// download is aborted silently, nothing is started and the private folder is gone.
class UpdaterCloseTest : public UpdateCheckTest {
protected:
    void StopWhileTheUpdaterComes(const std::function<void()>& stop) {
        answer = mrYes;
        EXPECT_TRUE(WhileTheUpdaterComes(stop));
        TakeTheEndOfTheLoop();
        EXPECT_EQ(Texts(), std::vector<std::string>{kQuestion});
        EXPECT_FALSE(form->GetUpdate.Busy());
        // An updater that was started keeps its folder.
        EXPECT_TRUE(TempContent().empty());
        EXPECT_FALSE(AppManager->UpdateClosing);
        EXPECT_TRUE(form->Actions.Find("CheckForUpdate")->Enabled);
    }
};
class UpdaterExitTest : public UpdaterCloseTest {};

TEST_F(UpdaterCloseTest, ClosingTheWindowAbortsTheUpdaterDownload) {
    StopWhileTheUpdaterComes([] { form->close(); });
    EXPECT_FALSE(form->isVisible());
}

TEST_F(UpdaterExitTest, ExitAbortsTheUpdaterDownload) {
    const std::string settings = SettingsFile;
    std::filesystem::remove(settings);
    StopWhileTheUpdaterComes([] { form->Actions.Find("ApplicationClose")->Execute(); });
    EXPECT_TRUE(Exists(settings));
}

// Closing the window while the version file is on its way aborts the download silently.
class UpdateCloseTest : public UpdateCheckTest {};

TEST_F(UpdateCloseTest, ClosingTheWindowAbortsTheDownload) {
    const std::string release = records / "release";
    server.Put(kVersionPath, VersionFile("2.2.0", Sha256(updater)));
    server.SetBehaviour(R"({"/files/kivroFile/kivroFile2.upd": {"hold": ")" + release + R"("}})");
    std::filesystem::remove(DataDir + "kivroFile2.upd");
    QTimer::singleShot(0, [&] {
        WaitUntil([&] { return !server.Requests().empty(); });
        form->close();
    });
    Check();
    TakeTheEndOfTheLoop();
    WriteTextFile(release, "");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->GetUpdate.Busy());
    EXPECT_FALSE(Exists(DataDir + "kivroFile2.upd"));
    EXPECT_TRUE(form->Actions.Find("CheckForUpdate")->Enabled);
}

}  // namespace
