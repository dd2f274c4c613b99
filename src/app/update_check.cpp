// The update check: the version file from the maker's site, the question, and the hand-over to a
// freshly fetched updater whose checksum the version file gives. Nothing is ever run that was
// not fetched and checked by this very check: an updater lying in the data folder is not trusted.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <sys/stat.h>

#include "app/app_manager.h"
#include "app/web_site.h"
#include "platform/framework/application.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "platform/framework/profile_string.h"
#include "platform/shell/desktop_entry.h"
#include "platform/text/ascii.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"
#include "window/main_form.h"

namespace {

constexpr const char* kOwnVersion = "2.1.2";
constexpr const char* kExeFileName = "kivroFile2.exe";
constexpr const char* kUpdaterExe = "kivroUpdater.exe";
constexpr const char* kSection = "kivroFile";

// The version file is a few lines; the updater is a program. Each download ends at its limit of
// size and time, whatever the server does.
constexpr std::int64_t kLargestVersionFile = std::int64_t{64} << 10;
constexpr int kVersionFileDeadlineMs = 60 * 1000;
constexpr std::int64_t kLargestUpdater = std::int64_t{256} << 20;
constexpr int kUpdaterDeadlineMs = 10 * 60 * 1000;

std::string UpdateBaseURL() { return WebSiteAddress() + "/files/kivroFile/"; }
std::string UpdaterURL() { return WebSiteAddress() + "/files/kivroUpdater/"; }

// One check at a time: the command stays disabled while one runs, so that its waits cannot start
// a second one, and a direct call meanwhile returns at once.
class RunningCheck {
public:
    explicit RunningCheck(TAction* command) : command_(command) {
        running_ = true;
        if (command_ != nullptr) command_->Enabled = false;
    }
    ~RunningCheck() {
        running_ = false;
        if (command_ != nullptr) command_->Enabled = true;
    }
    RunningCheck(const RunningCheck&) = delete;
    RunningCheck& operator=(const RunningCheck&) = delete;
    static bool Running() { return running_; }

private:
    static inline bool running_ = false;
    TAction* command_;
};

// A new folder of the system's temporary folder that only the user may enter (mode 0700), so that
// nobody can swap the updater between its check and its start.
void MakePrivateFolder(std::optional<QTemporaryDir>& folder) {
    folder.emplace(QDir::tempPath() + QStringLiteral("/kivroFile-update-XXXXXX"));
    if (!folder->isValid()) {
        throw Exception(Format("Cannot make a temporary folder: %s.", {folder->errorString().toStdString()}));
    }
}

// Returns the SHA-256 of what was fetched.
std::string Download(const std::string& url, const std::string& fileName, std::int64_t mostBytes, int deadlineMs) {
    THttpGet& get = Form1->GetUpdate;
    get.URL = url;
    get.FileName = fileName;
    get.MostBytes = mostBytes;
    get.DeadlineMs = deadlineMs;
    get.Get();
    return get.Sha256();
}

bool IsSha256Text(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        const char lower = ascii::ToLower(c);
        if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f'))) return false;
    }
    return true;
}

// Fetches the updater into the folder, checks it against the checksum and only then makes it
// executable; returns its absolute name. The checksum is taken of the bytes as they were written,
// in a folder nobody else may enter, so the file is not read again.
std::string FetchUpdater(const QTemporaryDir& folder, const std::string& sha256) {
    const std::string updater = QDir(folder.path()).absoluteFilePath(QString::fromLatin1(kUpdaterExe)).toStdString();
    const std::string fetched = Download(UpdaterURL() + kUpdaterExe, updater, kLargestUpdater, kUpdaterDeadlineMs);
    if (!ascii::EqualIgnoringCase(fetched, sha256)) {
        throw Exception("The fetched updater does not match the checksum that the version file gives; it was not started.");
    }
    if (::chmod(updater.c_str(), S_IRWXU) != 0) throw Exception("The fetched updater cannot be made executable.");
    return updater;
}

// Starts the checked updater with the update folder, the program's name and the running file's
// name, each as an argument of its own.
void StartUpdater(const std::string& updater) {
    StartRequest request;
    request.target = updater;
    request.args = {UpdateBaseURL(), kExeFileName,
                    QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString()};
    StartDetached(request);
}

// The hand-over. The window is shown while the updater comes, so that the user sees the program
// still there and can end it, which aborts the download; once the updater is checked the window
// is hidden for good and the program ends. On any failure the window stays and the program runs on.
void HandOver(TAppManager& manager, const std::optional<std::string>& sha256) {
    try {
        if (!sha256 || !IsSha256Text(*sha256)) {
            throw Exception("The version file gives no SHA256 checksum of the updater, so the updater cannot be checked.");
        }
        std::optional<QTemporaryDir> folder;
        MakePrivateFolder(folder);
        Form1->show();
        const std::string updater = FetchUpdater(*folder, *sha256);
        Form1->hide();
        StartUpdater(updater);
        // The updater runs from the folder: it is its own to remove.
        folder->setAutoRemove(false);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        MessageDlg(Format("The update failed. %s", {error.Message()}), mtError, mbOK);
        Form1->show();
        return;
    }
    manager.UpdateClosing = true;
    Form1->close();
    Application->Terminate();
}

// Where the version file is kept: the data folder, or a private temporary folder without one.
std::string VersionFileName(std::optional<QTemporaryDir>& scratch) {
    if (!DataDir.empty()) return DataDir + UpdateFileName;
    MakePrivateFolder(scratch);
    return QDir(scratch->path()).absoluteFilePath(QString::fromLatin1(UpdateFileName)).toStdString();
}

struct TVersionFile {
    std::string version;
    std::optional<std::string> sha256;
};

// The version file from the site; nothing, after telling why, when it cannot be had or names no
// version.
std::optional<TVersionFile> FetchVersionFile() {
    std::optional<QTemporaryDir> scratch;
    try {
        const std::string versionFile = VersionFileName(scratch);
        Download(UpdateBaseURL() + UpdateFileName, versionFile, kLargestVersionFile, kVersionFileDeadlineMs);
        const TDataFileRead read = ReadDataFile(versionFile);
        const std::optional<std::string> version =
            read.outcome == TDataFileRead::Outcome::Read ? ReadProfileString(read.bytes, kSection, "VERSION") : std::nullopt;
        if (!version || version->empty()) throw Exception("The version file names no version.");
        return TVersionFile{*version, ReadProfileString(read.bytes, kSection, "SHA256")};
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ShowMessage(Format("The check for an update failed. %s", {error.Message()}));
        return std::nullopt;
    }
}

}  // namespace

void TAppManager::CheckForUpdate() {
    if (RunningCheck::Running()) return;
    RunningCheck running(Form1->Actions.Find("CheckForUpdate"));
    const std::optional<TVersionFile> current = FetchVersionFile();
    if (!current) return;
    const std::string shown = utf8::WithControlsEscaped(current->version);
    if (current->version == kOwnVersion) {
        ShowMessage(Format("You have the latest version (%s) of kivroFile.", {shown}));
        return;
    }
    Form1->hide();
    if (MessageDlg(Format("A new kivroFile (%s) update has been released!  Update automatically?", {shown}),
                   mtInformation, mbYes | mbNo, mbNo) != mrYes) {
        Form1->show();
        return;
    }
    HandOver(*this, current->sha256);
}
