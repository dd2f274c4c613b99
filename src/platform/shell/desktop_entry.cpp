/*
 * Reads desktop entries and mimeapps.list files, finds the installed applications that handle a
 * MIME type, turns an entry's Exec value into command lines, and starts programs or opens
 * documents without waiting for them. ReadKeyFile parses the shared key-file format into groups,
 * and ParseDesktopEntry takes the "Desktop Entry" group, choosing the Name that best fits the
 * messages locale. ApplicationsForMimeType walks the config folders and then the data folders in
 * order of precedence, weighing installed entries against added, default and removed associations.
 * Launch expands Exec through SplitExec, CheckFieldCodes and CommandLine, may wrap each line for a
 * terminal, and hands every line to StartDetached. StartDetached calls the seam set by
 * SetLauncherSeam when one is set, and Qt otherwise; every failure is thrown as an Exception
 * naming the target with its controls escaped.
 */
#include "platform/shell/desktop_entry.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

#include "platform/framework/exceptions.h"
#include "platform/framework/data_file_reader.h"
#include "platform/shell/terminal.h"
#include "platform/text/ascii.h"
#include "platform/text/format.h"
#include "platform/text/percent.h"
#include "platform/text/split.h"
#include "platform/text/utf8.h"

namespace {

// ---- key files (desktop entries and mimeapps.list share the format) ----

struct KeyFileGroup {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // raw values, in file order

    // A linear search over the entries. The pointer it returns points into the entries and stays
    // valid only while the group is left unchanged.
    const std::string* Find(std::string_view key) const {
        for (const auto& [k, value] : entries) {
            if (k == key) return &value;
        }
        return nullptr;
    }
};

// Groups come back in file order. A group name that repeats makes a second group, and FindGroup
// only ever returns the first of them. For example, "[A]\nx=1\nx=2" yields group A holding only
// x=1.
std::vector<KeyFileGroup> ReadKeyFile(std::string_view text) {
    std::vector<KeyFileGroup> groups;
    for (const std::string_view rawLine : SplitNonEmpty(text, '\n')) {
        const std::string_view line = Trimmed(rawLine);
        if (line.empty() || line.front() == '#') continue;
        // "[Desktop Entry]" gives the group name "Desktop Entry"; "[]" gives an empty name.
        if (line.front() == '[' && line.back() == ']') {
            groups.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        // The line is split at its first '=', so a value may itself contain '='. For example,
        // "Exec=a=b" has key "Exec" and value "a=b".
        const auto equals = line.find('=');
        // Lines before the first group, and lines that are no key, belong to nothing we read.
        if (groups.empty() || equals == std::string_view::npos) continue;
        const std::string key(Trimmed(line.substr(0, equals)));
        if (key.empty() || groups.back().Find(key) != nullptr) continue;  // the first of a repeated key counts
        // Spaces around the '=' are dropped from both sides. Escapes stay raw here and are undone
        // only when a value is read through UnescapedString or StringList.
        groups.back().entries.emplace_back(key, std::string(Trimmed(line.substr(equals + 1))));
    }
    return groups;
}

const KeyFileGroup* FindGroup(const std::vector<KeyFileGroup>& groups, std::string_view name) {
    for (const KeyFileGroup& group : groups) {
        if (group.name == name) return &group;
    }
    return nullptr;
}

// Undoes the escapes of string values. Other backslash pairs are kept as written: the command
// line's own quoting reads them next.
std::string UnescapedString(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end of the value has nothing to escape and is copied as it
        // stands.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:
                out += '\\';
                out += next;
        }
    }
    return out;
}

// A list value: items separated by ";", where "\;" is a semicolon inside an item.
std::vector<std::string> StringList(std::string_view value) {
    // Empty items are dropped, so "a;;b;" gives ["a", "b"]. Each item is unescaped only after it
    // has been split off, so an escaped semicolon never splits an item.
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ";";
            ++i;
        } else if (value[i] == ';') {
            if (!item.empty()) items.push_back(UnescapedString(item));
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.empty()) items.push_back(UnescapedString(item));
    return items;
}

// A missing key, or any text other than "true" or "1", counts as false.
bool BooleanValue(const std::string* value) { return value != nullptr && (*value == "true" || *value == "1"); }

std::string StringValue(const KeyFileGroup& group, std::string_view key) {
    const std::string* value = group.Find(key);
    // A missing key gives an empty string.
    return value ? UnescapedString(*value) : std::string();
}

// The keys to try for a localized value, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang; the encoding part of the locale plays no role.
std::vector<std::string> LocalizedKeys(std::string_view key, std::string_view locale) {
    std::string_view modifier;
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    // The modifier has to be taken off first. Cutting at '.' first would also drop "@latin", which
    // comes after the encoding.
    locale = locale.substr(0, locale.find('.'));
    std::string_view lang = locale;
    std::string_view country;
    if (const auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        lang = locale.substr(0, underscore);
        country = locale.substr(underscore + 1);
    }
    std::vector<std::string> keys;
    // An empty, "C" or "POSIX" language offers no localized key, so only the plain key is used.
    if (lang.empty() || lang == "C" || lang == "POSIX") return keys;
    const std::string base = std::string(key) + "[" + std::string(lang);
    if (!country.empty() && !modifier.empty()) keys.push_back(base + "_" + std::string(country) + "@" + std::string(modifier) + "]");
    if (!country.empty()) keys.push_back(base + "_" + std::string(country) + "]");
    if (!modifier.empty()) keys.push_back(base + "@" + std::string(modifier) + "]");
    keys.push_back(base + "]");
    return keys;
}

std::string LocalizedString(const KeyFileGroup& group, std::string_view key, std::string_view locale) {
    for (const std::string& localized : LocalizedKeys(key, locale)) {
        if (const std::string* value = group.Find(localized)) return UnescapedString(*value);
    }
    // When no localized key is present, the plain key is used; when that is missing too, the
    // result is empty.
    return StringValue(group, key);
}

// ---- command lines ----

// d, D, n, N, v and m are deprecated: accepted, and left out of the command.
constexpr std::string_view kFieldCodes = "fFuUdDnNickvm";
// Characters that have a meaning to a shell; outside quotes the format does not allow them.
constexpr std::string_view kReservedOutsideQuotes = "\t\n'\\><~|&;$*?#()`";

struct ExecPiece {
    char fieldCode = 0;  // 0: literal text
    // Empty for a field-code piece.
    std::string text;
};

// One argument of the command line, kept as pieces until expansion. For example, "--file=%f" is
// the literal "--file=" followed by an f piece.
struct ExecArgument {
    std::vector<ExecPiece> pieces;

    bool HasFieldCode() const {
        return std::any_of(pieces.begin(), pieces.end(), [](const ExecPiece& piece) { return piece.fieldCode != 0; });
    }
    // This is true for an argument with no pieces as well, which is why CommandLine also checks
    // that pieces are present.
    bool OnlyFieldCodes() const {
        return std::all_of(pieces.begin(), pieces.end(), [](const ExecPiece& piece) { return piece.fieldCode != 0; });
    }
    // Consecutive literal characters join one piece; a literal after a field code starts a new
    // piece.
    void AddText(char c) {
        if (pieces.empty() || pieces.back().fieldCode != 0) pieces.push_back({});
        pieces.back().text += c;
    }
};

// Always throws. The entry is named by its file name, or by its Name when it was parsed from text
// that came from no file.
[[noreturn]] void InvalidExec(const DesktopEntry& entry, std::string_view reason) {
    const std::string& who = entry.fileName.empty() ? entry.name : entry.fileName;
    throw Exception(Format("The command line of \"%s\" is not valid: %s.", {utf8::WithControlsEscaped(who), reason}));
}

// Splits the Exec value at unquoted spaces into arguments. For example, prog "a b" %f gives
// [prog], [a b] and a lone f piece. It throws on any breach of the quoting rules.
std::vector<ExecArgument> SplitExec(const DesktopEntry& entry) {
    const std::string_view exec = entry.exec;
    std::vector<ExecArgument> arguments;
    bool inArgument = false;
    bool inQuotes = false;
    // A new argument is opened by the first character after a space. An opening quote opens one
    // too, so "" stands as an argument with no pieces, which CommandLine emits as an empty string.
    const auto current = [&]() -> ExecArgument& {
        if (!inArgument) arguments.emplace_back();
        inArgument = true;
        return arguments.back();
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\') {
                if (i + 1 == exec.size() || std::string_view("\"`$\\").find(exec[i + 1]) == std::string_view::npos) {
                    InvalidExec(entry, "a backslash in quotes must escape \", `, $ or \\");
                }
                // The escaped character is added literally, and the index moves past it.
                current().AddText(exec[++i]);
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                current().AddText('%');
                ++i;
            } else if (c == '%' && i + 1 < exec.size() && kFieldCodes.find(exec[i + 1]) != std::string_view::npos) {
                // A file name pasted into a quoted text would reach whatever reads that text
                // (often a shell) as part of it.
                InvalidExec(entry, "a field code stands inside quotes");
            } else {
                // Inside quotes, a '%' that is followed by neither '%' nor a field code is kept as
                // text; outside quotes the same '%' is an error.
                current().AddText(c);
            }
        } else if (c == ' ') {
            // Only a space separates arguments, and a run of spaces makes no empty arguments. A
            // tab is reserved outside quotes and is rejected.
            inArgument = false;
        } else if (c == '"') {
            current();
            inQuotes = true;
        } else if (c == '%') {
            // A '%' at the very end reads '\0' and fails as an unknown code. The increment skips
            // the code character.
            const char code = i + 1 < exec.size() ? exec[i + 1] : '\0';
            ++i;
            if (code == '%') {
                current().AddText('%');
            } else if (code != '\0' && kFieldCodes.find(code) != std::string_view::npos) {
                // The field code gets a piece of its own, so literal text on either side of it
                // stays separate.
                current().pieces.push_back({code, {}});
            } else {
                InvalidExec(entry, "unknown field code");
            }
        } else if (kReservedOutsideQuotes.find(c) != std::string_view::npos) {
            // The backslash is among the reserved characters, so outside quotes nothing can be
            // escaped.
            InvalidExec(entry, "a reserved character stands outside quotes");
        } else {
            current().AddText(c);
        }
    }
    if (inQuotes) InvalidExec(entry, "a quote is not closed");
    return arguments;
}

bool IsFileFieldCode(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

// Enforces the rules the expansion relies on: a literal program comes first, the list codes stand
// alone, and there is at most one file code. Any breach throws.
void CheckFieldCodes(const DesktopEntry& entry, const std::vector<ExecArgument>& arguments) {
    if (arguments.empty()) InvalidExec(entry, "no program");
    if (arguments.front().HasFieldCode()) InvalidExec(entry, "the program comes from a field code");
    if (arguments.front().pieces.empty() || arguments.front().pieces.front().text.empty()) {
        InvalidExec(entry, "no program");
    }
    int fileCodes = 0;
    for (const ExecArgument& argument : arguments) {
        for (const ExecPiece& piece : argument.pieces) {
            if (IsFileFieldCode(piece.fieldCode)) ++fileCodes;
            // %F, %U and %i may become zero or several arguments, so they cannot share an argument
            // with text; "--x=%F" is rejected.
            const bool listCode = piece.fieldCode == 'F' || piece.fieldCode == 'U' || piece.fieldCode == 'i';
            if (listCode && argument.pieces.size() != 1) InvalidExec(entry, "%F, %U and %i must stand alone");
        }
    }
    // For example, "prog %f %u" is rejected.
    if (fileCodes > 1) InvalidExec(entry, "more than one of %f, %F, %u and %U");
}

// CheckFieldCodes has already allowed at most one file code, so the first one found is the only
// one. The result is 0 when there is none.
char FileFieldCode(const std::vector<ExecArgument>& arguments) {
    for (const ExecArgument& argument : arguments) {
        for (const ExecPiece& piece : argument.pieces) {
            if (IsFileFieldCode(piece.fieldCode)) return piece.fieldCode;
        }
    }
    return 0;
}

// Builds a single command line. The files given here are those meant for this one line.
std::vector<std::string> CommandLine(const DesktopEntry& entry, const std::vector<ExecArgument>& arguments,
                                     const std::vector<std::string>& files) {
    std::vector<std::string> line;
    for (const ExecArgument& argument : arguments) {
        // Only an argument made of a single piece can be a list code, which matches the rule that
        // such codes stand alone.
        const char only = argument.pieces.size() == 1 ? argument.pieces.front().fieldCode : 0;
        if (only == 'F') {
            // Each path becomes its own argument, and no argument is added when there are no
            // files.
            line.insert(line.end(), files.begin(), files.end());
            continue;
        }
        if (only == 'U') {
            for (const std::string& file : files) line.push_back(FileUri(file));
            continue;
        }
        // Becomes the two arguments "--icon" and the icon, or nothing at all when the entry has no
        // icon.
        if (only == 'i') {
            if (!entry.icon.empty()) {
                line.push_back("--icon");
                line.push_back(entry.icon);
            }
            continue;
        }
        std::string text;
        for (const ExecPiece& piece : argument.pieces) {
            switch (piece.fieldCode) {
                case 0: text += piece.text; break;
                case 'f':
                    // Only the first file is used. ExpandExec passes the files one at a time when
                    // there are several.
                    if (!files.empty()) text += files.front();
                    break;
                case 'u':
                    if (!files.empty()) text += FileUri(files.front());
                    break;
                case 'c': text += entry.name; break;
                case 'k': text += entry.fileName; break;
                default: break;  // deprecated codes are dropped
            }
        }
        // An argument made only of field codes that expanded to nothing is dropped; for example,
        // "%f" with no files. "--a=%f" with no files still gives "--a=", and a quoted "" still
        // gives an empty argument.
        if (text.empty() && argument.OnlyFieldCodes() && !argument.pieces.empty()) continue;
        line.push_back(std::move(text));
    }
    return line;
}

// ---- installed applications and mimeapps.list ----

std::string EnvironmentValue(const char* name) {
    // An unset variable and an empty one both give "".
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An XDG folder variable: relative entries are ignored, as the base directory rules ask.
std::vector<std::string> FolderList(const char* variable, std::string_view fallback) {
    std::string value = EnvironmentValue(variable);
    // The fallback is used when the variable is unset or empty.
    if (value.empty()) value = fallback;
    std::vector<std::string> folders;
    for (const std::string_view folder : SplitNonEmpty(value, ':')) {
        if (!folder.starts_with('/')) continue;
        std::string path(folder);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
    }
    return folders;
}

std::string HomeFolder(const char* variable, std::string_view below) {
    const std::string value = EnvironmentValue(variable);
    if (value.starts_with('/')) return value;
    return EnvironmentValue("HOME") + "/" + std::string(below);
}

// The user's folder comes first, then the system folders, with duplicates dropped. This order is
// the precedence that InstalledEntries records as levels.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders{HomeFolder("XDG_DATA_HOME", ".local/share")};
    for (std::string& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    }
    return folders;
}

// The user's config folder comes before the system ones, matching the precedence used when reading
// mimeapps.list.
std::vector<std::string> ConfigFolders() {
    std::vector<std::string> folders{HomeFolder("XDG_CONFIG_HOME", ".config")};
    for (std::string& folder : FolderList("XDG_CONFIG_DIRS", "/etc/xdg")) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    }
    return folders;
}

// "gnome-mimeapps.list" files come before the plain one, for each desktop the session names.
std::vector<std::string> MimeAppsFiles(const std::string& folder) {
    std::vector<std::string> files;
    const std::string desktops = EnvironmentValue("XDG_CURRENT_DESKTOP");
    for (const std::string_view desktop : SplitNonEmpty(desktops, ':')) {
        files.push_back(folder + "/" + ascii::ToLower(desktop) + "-mimeapps.list");
    }
    files.push_back(folder + "/mimeapps.list");
    return files;
}

struct InstalledEntry {
    DesktopEntry entry;
    std::size_t level = 0;  // index of the data folder it came from
};

// Every desktop entry under the data folders; an id found in an earlier folder hides the later ones.
std::map<std::string, InstalledEntry> InstalledEntries(const std::vector<std::string>& dataFolders) {
    namespace fs = std::filesystem;
    std::map<std::string, InstalledEntry> installed;
    for (std::size_t level = 0; level < dataFolders.size(); ++level) {
        const fs::path root = dataFolders[level] + "/applications";
        std::error_code error;
        // The error_code overloads make a missing or unreadable folder end that folder's walk
        // instead of throwing. Subfolders that deny permission are skipped.
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const fs::path& file = it->path();
            if (file.extension() != ".desktop" || !it->is_regular_file(error)) continue;
            // The id is the path below applications with '/' turned into '-'. For example,
            // kde/foo.desktop becomes kde-foo.desktop.
            std::string id = file.lexically_relative(root).string();
            std::replace(id.begin(), id.end(), '/', '-');
            // An id taken at an earlier level is skipped before its file is read. A file that
            // failed to parse took no id, so a later folder can still supply it.
            if (installed.count(id) != 0) continue;
            std::optional<DesktopEntry> entry = ReadDesktopEntry(file.string());
            if (!entry) continue;
            // The id is set here; parsing leaves it empty.
            entry->id = id;
            installed.emplace(id, InstalledEntry{std::move(*entry), level});
        }
    }
    return installed;
}

// Empty when the group or the MIME type key is absent.
std::vector<std::string> MimeAppsValue(const std::vector<KeyFileGroup>& groups, std::string_view group,
                                       const std::string& mimeType) {
    const KeyFileGroup* found = FindGroup(groups, group);
    const std::string* value = found ? found->Find(mimeType) : nullptr;
    return value ? StringList(*value) : std::vector<std::string>();
}

// An absolute path is checked for execute permission; any other name is looked up in PATH through
// Qt.
bool ExecutableFound(const std::string& program) {
    if (program.starts_with('/')) return ::access(program.c_str(), X_OK) == 0;
    return !QStandardPaths::findExecutable(QFile::decodeName(QByteArray::fromStdString(program))).isEmpty();
}

// Converts the bytes with Qt's local file-name encoding.
QString Decoded(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

constexpr std::string_view kNotHandedOver = "The name \"%s\" is not valid UTF-8 and cannot be handed to a program.";

// A function-local static, empty until SetLauncherSeam stores a seam.
LauncherSeam& Seam() {
    static LauncherSeam seam;
    return seam;
}

// Why the desktop did not open a document: Qt hands it to xdg-open and says no more.
std::string WhyNotOpened() {
    if (!FindInSearchPath("xdg-open", ProcessSearchPath())) {
        return "xdg-open, which hands documents to the desktop's applications, is not installed";
    }
    return "xdg-open, which hands documents to the desktop's applications, could not be started";
}

// Empty when the start succeeded, else why it failed.
std::string StartForReal(const StartRequest& request) {
    if (request.kind == StartRequest::Kind::Document) {
        // Encoded by us, so that a name that is not valid UTF-8 still reaches the opener byte for byte.
        if (QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(FileUri(request.target))))) return {};
        return WhyNotOpened();
    }
    // Qt hands arguments over as text: a name that is not valid UTF-8 would arrive changed, and the
    // program would open some other file or none; say so instead.
    for (const std::string* text : {&request.target, &request.workingDir}) {
        if (!utf8::IsValid(*text)) throw Exception(Format(kNotHandedOver, {utf8::WithControlsEscaped(*text)}));
    }
    for (const std::string& arg : request.args) {
        if (!utf8::IsValid(arg)) throw Exception(Format(kNotHandedOver, {utf8::WithControlsEscaped(arg)}));
    }
    QStringList args;
    for (const std::string& arg : request.args) args.push_back(Decoded(arg));
    // startDetached does not wait for the child, so the QProcess object may end with this function
    // while the program keeps running.
    QProcess process;
    process.setProgram(Decoded(request.target));
    process.setArguments(args);
    process.setWorkingDirectory(Decoded(request.workingDir));
    if (process.startDetached()) return {};
    // Qt's error text, with its controls escaped. An empty text is replaced so that the message
    // always gives a reason.
    const std::string reason = utf8::WithControlsEscaped(process.errorString().toStdString());
    return reason.empty() ? "the system did not say why" : reason;
}

}  // namespace

// LC_ALL outranks LC_MESSAGES, which outranks LANG, and an empty variable is passed over. When all
// three are empty the result is "", which LocalizedKeys treats as no localization.
std::string MessagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = EnvironmentValue(variable);
        if (!value.empty()) return value;
    }
    return {};
}

// Null when the text has no "Desktop Entry" group; all other groups are ignored. The fileName and
// id fields are left for callers to set.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, std::string_view locale) {
    const std::vector<KeyFileGroup> groups = ReadKeyFile(text);
    const KeyFileGroup* group = FindGroup(groups, "Desktop Entry");
    if (group == nullptr) return std::nullopt;
    DesktopEntry entry;
    entry.type = StringValue(*group, "Type");
    entry.name = LocalizedString(*group, "Name", locale);
    entry.icon = StringValue(*group, "Icon");
    entry.exec = StringValue(*group, "Exec");
    entry.path = StringValue(*group, "Path");
    entry.tryExec = StringValue(*group, "TryExec");
    if (const std::string* types = group->Find("MimeType")) entry.mimeTypes = StringList(*types);
    entry.terminal = BooleanValue(group->Find("Terminal"));
    entry.noDisplay = BooleanValue(group->Find("NoDisplay"));
    entry.hidden = BooleanValue(group->Find("Hidden"));
    return entry;
}

// Null when the file cannot be read or holds no "Desktop Entry" group.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& fileName) {
    const std::optional<std::string> text = ReadWholeFile(fileName);
    if (!text) return std::nullopt;
    std::optional<DesktopEntry> entry = ParseDesktopEntry(*text, MessagesLocale());
    if (entry) entry->fileName = fileName;
    return entry;
}

// TryExec is checked only when the entry gives one. Hidden and NoDisplay play no part here.
bool IsLaunchable(const DesktopEntry& entry) {
    return entry.type == "Application" && !entry.exec.empty() && (entry.tryExec.empty() || ExecutableFound(entry.tryExec));
}

// Throws when Exec breaks the rules. For example, "prog %f" with files a and b gives two lines,
// [prog a] and [prog b], while "prog %F" gives the single line [prog a b].
std::vector<std::vector<std::string>> ExpandExec(const DesktopEntry& entry, const std::vector<std::string>& files) {
    const std::vector<ExecArgument> arguments = SplitExec(entry);
    CheckFieldCodes(entry, arguments);
    const char code = FileFieldCode(arguments);
    std::vector<std::vector<std::string>> lines;
    if ((code == 'f' || code == 'u') && files.size() > 1) {
        for (const std::string& file : files) lines.push_back(CommandLine(entry, arguments, {file}));
    } else {
        // Without any file code, the files are dropped and a single line is built.
        lines.push_back(CommandLine(entry, arguments, code == 0 ? std::vector<std::string>() : files));
    }
    return lines;
}

std::vector<DesktopEntry> ApplicationsForMimeType(const std::string& mimeType) {
    const std::vector<std::string> configFolders = ConfigFolders();
    const std::vector<std::string> dataFolders = DataFolders();
    const std::map<std::string, InstalledEntry> installed = InstalledEntries(dataFolders);

    std::set<std::string> removed;
    std::vector<std::string> found;
    std::optional<std::string> defaultId;
    // Removals count only from the point they were read, so an association read later than a
    // removal is rejected and one read earlier stays.
    const auto usable = [&](const std::string& id) {
        const auto it = installed.find(id);
        return it != installed.end() && !it->second.entry.hidden && IsLaunchable(it->second.entry) &&
               removed.count(id) == 0;
    };
    const auto add = [&](const std::string& id) {
        if (usable(id) && std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
    };
    const auto readMimeApps = [&](const std::string& folder) {
        for (const std::string& file : MimeAppsFiles(folder)) {
            const std::optional<std::string> text = ReadWholeFile(file);
            if (!text) continue;
            const std::vector<KeyFileGroup> groups = ReadKeyFile(*text);
            // A file's removals are taken before its defaults and additions, so a file that both
            // removes and adds one id drops it.
            for (const std::string& id : MimeAppsValue(groups, "Removed Associations", mimeType)) removed.insert(id);
            // The first usable default across all files wins; defaults found later are ignored.
            if (!defaultId) {
                for (const std::string& id : MimeAppsValue(groups, "Default Applications", mimeType)) {
                    if (usable(id)) {
                        defaultId = id;
                        break;
                    }
                }
            }
            for (const std::string& id : MimeAppsValue(groups, "Added Associations", mimeType)) add(id);
        }
    };

    // Settings of higher precedence come first; removals apply to everything after them.
    for (const std::string& folder : configFolders) readMimeApps(folder);
    // Each data level's mimeapps.list is read before that level's entries, so its removals apply
    // to them and to every later level.
    for (std::size_t level = 0; level < dataFolders.size(); ++level) {
        readMimeApps(dataFolders[level] + "/applications");
        // Iteration over the std::map runs in id order, so within a level the entries are added
        // alphabetically.
        for (const auto& [id, item] : installed) {
            const bool listsType = std::find(item.entry.mimeTypes.begin(), item.entry.mimeTypes.end(), mimeType) !=
                                   item.entry.mimeTypes.end();
            if (item.level == level && listsType) add(id);
        }
    }

    std::vector<DesktopEntry> applications;
    // The default comes first whether or not it was also found, and the check below keeps it from
    // appearing twice.
    if (defaultId) applications.push_back(installed.at(*defaultId).entry);
    for (const std::string& id : found) {
        if (id != defaultId) applications.push_back(installed.at(id).entry);
    }
    return applications;
}

void Launch(const DesktopEntry& entry, const std::vector<std::string>& files) {
    // Named by its file name, or by its Name when it came from no file.
    const std::string shownName = utf8::WithControlsEscaped(entry.fileName.empty() ? entry.name : entry.fileName);
    if (entry.type != "Application") throw Exception(Format("\"%s\" is no program.", {shownName}));
    std::vector<std::vector<std::string>> lines = ExpandExec(entry, files);
    // A terminal program started on its own has no terminal to show itself in, and ends unseen.
    if (entry.terminal) {
        for (std::vector<std::string>& line : lines) {
            // Each line is wrapped in a terminal command, and the whole launch fails when no
            // terminal found on the search path can run it.
            std::optional<std::vector<std::string>> inTerminal = CommandInTerminal(line, ProcessSearchPath());
            if (!inTerminal) {
                throw Exception(Format("\"%s\" runs in a terminal, and no terminal that can run it is installed (%s).",
                                       {utf8::WithControlsEscaped(entry.name.empty() ? entry.fileName : entry.name),
                                        TerminalsThatRunPrograms()}));
            }
            line = std::move(*inTerminal);
        }
    }
    for (std::vector<std::string>& line : lines) {
        StartRequest request;
        // The first word is the program and the remaining words are its arguments.
        request.target = std::move(line.front());
        request.args.assign(std::make_move_iterator(line.begin() + 1), std::make_move_iterator(line.end()));
        // An entry without Path gives an empty working folder.
        request.workingDir = entry.path;
        // Lines start in order. A failure throws at once, so earlier lines are already running and
        // later ones never start.
        StartDetached(request);
    }
}

void StartDetached(const StartRequest& request) {
    std::string reason;
    // With a seam in place, a false result is reported without a reason, since the seam gives
    // none.
    if (Seam()) {
        if (Seam()(request)) return;
    } else {
        reason = StartForReal(request);
        if (reason.empty()) return;
    }
    const bool document = request.kind == StartRequest::Kind::Document;
    const std::string target = utf8::WithControlsEscaped(request.target);
    if (reason.empty()) throw Exception(Format(document ? "Cannot open \"%s\"." : "Cannot start \"%s\".", {target}));
    throw Exception(Format(document ? "Cannot open \"%s\": %s." : "Cannot start \"%s\": %s.", {target, reason}));
}

// Replaces the seam for every later start. Setting an empty seam returns StartDetached to real
// starts through Qt.
void SetLauncherSeam(LauncherSeam seam) { Seam() = std::move(seam); }
