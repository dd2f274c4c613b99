/*
 * Converts between lists of local file paths and the clipboard formats other file managers
 * exchange, and reads the current clipboard without asking another program that holds it.
 * MakeFilesMimeData writes every format at once. FilesFromMimeData copies the file formats out of
 * a QMimeData, and FilesFromFormats parses them, preferring the GNOME list and falling back to the
 * URI list. The clipboard helpers all go through Clipboard, which is null outside a GUI
 * application and calls WatchClipboard. When another program owns the clipboard, the watch's
 * result is used in place of its data.
 */
#include "platform/shell/file_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/shell/clipboard_watch.h"
#include "platform/text/ascii.h"
#include "platform/text/percent.h"
#include "platform/text/split.h"

namespace {

constexpr char kUriListFormat[] = "text/uri-list";
constexpr char kGnomeFilesFormat[] = "x-special/gnome-copied-files";
constexpr char kKdeCutFormat[] = "application/x-kde-cutselection";

// ASCII letters only are compared without case, as URI schemes and host names are matched.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && ascii::EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The path of a "file:" URI of this machine ("file:///p", "file://localhost/p", "file:/p").
std::optional<std::string> LocalPathOf(std::string_view uri) {
    uri = Trimmed(uri);
    if (!StartsWithNoCase(uri, "file:")) return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // The host must be empty or exactly "localhost" in any case; "localhost.example" fails the
        // length test.
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    // Query and fragment are cut before decoding, so an encoded "%3F" in a file name survives as a
    // literal "?".
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path = PercentDecoded(rest);
    // A decoded "%00" would give a path with a NUL byte, which cannot name a file, so the URI is
    // refused.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

// Lines are split on "\n"; blank lines and "#" comment lines of the URI list format are skipped,
// and URIs that are not local files are dropped without notice.
std::vector<std::string> LocalPathsOfLines(std::string_view text) {
    std::vector<std::string> paths;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (auto path = LocalPathOf(line)) paths.push_back(std::move(*path));
    }
    return paths;
}

// The view points into the array's bytes and is valid only while that QByteArray lives.
std::string_view ViewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

struct GnomeList {
    bool cut = false;
    std::vector<std::string> paths;
};

// "copy" or "cut" on the first line, then one URI per line.
std::optional<GnomeList> ReadGnomeList(const ClipboardFormats& formats) {
    const auto held = formats.find(kGnomeFilesFormat);
    if (held == formats.end()) return std::nullopt;
    std::string_view text = ViewOf(held->second);
    const auto end = text.find('\n');
    const std::string_view action = Trimmed(text.substr(0, end));
    // Any first line other than "cut" or "copy" means this is no GNOME list, and the caller falls
    // back to the URI list.
    if (action != "cut" && action != "copy") return std::nullopt;
    GnomeList list;
    list.cut = action == "cut";
    // A list with only the action line names no files.
    if (end != std::string_view::npos) list.paths = LocalPathsOfLines(text.substr(end + 1));
    return list;
}

bool KdeCutMarked(const ClipboardFormats& formats) {
    const auto held = formats.find(kKdeCutFormat);
    // The marker counts as cut when its trimmed text begins with '1'; "0", empty data or a missing
    // format mean copy.
    return held != formats.end() && Trimmed(ViewOf(held->second)).starts_with('1');
}

// Null in a program without a GUI application, where QGuiApplication::clipboard cannot be used;
// each caller also makes sure the watch runs before touching the clipboard.
QClipboard* Clipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    WatchClipboard();
    return QGuiApplication::clipboard();
}

}  // namespace

// Example: "/tmp/a" and "/tmp/b" cut give a URI list of the two URIs each ended by CRLF, a GNOME
// list of "cut" then one URI per line, the KDE marker "1", and the two paths on separate lines as
// text.
QMimeData* MakeFilesMimeData(const std::vector<std::string>& paths, bool cut) {
    QByteArray uriList;
    QByteArray gnomeList(cut ? "cut" : "copy");
    std::string plainText;
    for (const std::string& path : paths) {
        const QByteArray uri = QByteArray::fromStdString(FileUri(path));
        uriList += uri + "\r\n";
        gnomeList += '\n' + uri;
        if (!plainText.empty()) plainText += '\n';
        plainText += path;
    }
    auto* data = new QMimeData;
    data->setData(kUriListFormat, uriList);
    data->setData(kGnomeFilesFormat, gnomeList);
    data->setData(kKdeCutFormat, cut ? "1" : "0");
    data->setText(QString::fromUtf8(plainText.data(), static_cast<qsizetype>(plainText.size())));
    return data;
}

const std::vector<std::string>& FileClipboardFormats() {
    static const std::vector<std::string> formats{kGnomeFilesFormat, kUriListFormat, kKdeCutFormat};
    return formats;
}

ClipboardFiles FilesFromFormats(const ClipboardFormats& formats) {
    ClipboardFiles files;
    const std::optional<GnomeList> gnome = ReadGnomeList(formats);
    if (gnome) files.paths = gnome->paths;
    // The URI list is read only when the GNOME list is absent or named no local files.
    if (const auto uriList = formats.find(kUriListFormat); files.paths.empty() && uriList != formats.end()) {
        files.paths = LocalPathsOfLines(ViewOf(uriList->second));
    }
    // With no local paths the cut flag is dropped too, so an empty result never reads as cut.
    if (files.paths.empty()) return {};
    // The GNOME action decides whenever that list parsed, even when its paths were empty and the
    // URI list supplied the files.
    files.cut = gnome ? gnome->cut : KdeCutMarked(formats);
    return files;
}

// Only the file formats are copied out, so the same parser serves clipboard data and data from
// another program.
ClipboardFiles FilesFromMimeData(const QMimeData* data) {
    if (data == nullptr) return {};
    ClipboardFormats formats;
    for (const std::string& format : FileClipboardFormats()) {
        const QString name = QString::fromStdString(format);
        if (data->hasFormat(name)) formats.emplace(format, data->data(name));
    }
    return FilesFromFormats(formats);
}

// Another program's clipboard is read as it changes, off the main thread: asking it here could
// keep the window waiting for as long as that program takes to answer, or forever.
namespace {

// When this program owns the clipboard, its data is read directly; otherwise the watch's result is
// used when it has one, and only without one is the clipboard itself read.
std::shared_ptr<const ClipboardFiles> SharedClipboardFiles() {
    QClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) return std::make_shared<const ClipboardFiles>();
    if (!clipboard->ownsClipboard()) {
        if (std::shared_ptr<const ClipboardFiles> watched = WatchedClipboardFiles()) return watched;
    }
    return std::make_shared<const ClipboardFiles>(FilesFromMimeData(clipboard->mimeData(QClipboard::Clipboard)));
}

}  // namespace

ClipboardFiles ClipboardFilesNow() { return *SharedClipboardFiles(); }

bool ClipboardHasFiles() { return !SharedClipboardFiles()->paths.empty(); }

void PutFilesOnClipboard(const std::vector<std::string>& paths, bool cut) {
    QClipboard* clipboard = Clipboard();
    if (clipboard != nullptr) clipboard->setMimeData(MakeFilesMimeData(paths, cut), QClipboard::Clipboard);
}

void ClearCutFromClipboard() {
    QClipboard* clipboard = Clipboard();
    // Only a listing marked cut is cleared; the check reads the clipboard the same way
    // ClipboardHasFiles does.
    if (clipboard && SharedClipboardFiles()->cut) clipboard->clear(QClipboard::Clipboard);
}
