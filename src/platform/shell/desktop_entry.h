#pragma once

// Desktop entries (the ".desktop" files of freedesktop.org): reading them, turning their command
// line into argument lists, finding the programs that open a MIME type, and starting them. Files
// are always handed over as single arguments of a started program, never through a shell.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DesktopEntry {
    std::string fileName;  // where the entry was read from
    std::string id;        // the desktop file id ("org.example.Editor.desktop"), when found in a data folder
    std::string type;      // "Application", "Link", "Directory"
    std::string name;      // in the best language for the user's locale
    std::string icon;      // a theme icon name or an absolute file name
    std::string exec;      // the command line, string escapes already undone
    std::string path;      // the working folder, or empty
    std::string tryExec;
    std::vector<std::string> mimeTypes;
    bool terminal = false;
    bool noDisplay = false;
    bool hidden = false;  // counts as deleted: it also hides entries of the same id in later folders
};

// The locale whose names are preferred ("de_DE.UTF-8"), from LC_ALL, LC_MESSAGES or LANG.
std::string MessagesLocale();

// Reads the [Desktop Entry] group; nothing when the text has none. Name[xx] keys are matched to
// the locale as lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the plain Name.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, std::string_view locale);
// The same for a file; nothing when it cannot be read or is no desktop entry.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& fileName);

// Whether the entry is a program that can be started: an application with a command whose
// TryExec program (when named) is installed.
bool IsLaunchable(const DesktopEntry& entry);

// The command lines that open the files with the entry: one argument list (program first) per
// program start. A command that takes a single file (%f, %u) is started once per file; %F and %U
// take all of them; without files the field codes are left out. Raises Exception naming the
// entry when the command line breaks the quoting rules, uses an unknown field code or a field code
// inside quotes, takes its program from a field code, or has no program.
std::vector<std::vector<std::string>> ExpandExec(const DesktopEntry& entry, const std::vector<std::string>& files);

// The applications that open the MIME type, from $XDG_DATA_HOME and $XDG_DATA_DIRS, with the
// user's and the system's choices of mimeapps.list applied: the default application first, then
// the added associations, then the entries that list the type; removed associations, hidden
// entries and programs that are not installed are left out; each application once.
std::vector<DesktopEntry> ApplicationsForMimeType(const std::string& mimeType);

// Starts the entry's program detached, with the files (see ExpandExec), in the entry's working
// folder when it names one. A program whose entry asks for a terminal runs inside the user's
// terminal (see CommandInTerminal). Raises Exception when the entry is no application, when it
// needs a terminal and none is installed (before anything starts), or when a start fails.
void Launch(const DesktopEntry& entry, const std::vector<std::string>& files);

// One start of a program, or the opening of a document with the desktop's default program.
struct StartRequest {
    enum class Kind { Program, Document };
    Kind kind = Kind::Program;
    std::string target;  // the program (a path, or a name searched in PATH), or the document
    std::vector<std::string> args;
    std::string workingDir;  // empty: the program's own
};

// Starts the request detached. Raises Exception naming the program or document, and why, when it
// fails, and when a program's name, folder or argument is not valid UTF-8 (it could not be passed on
// unchanged). Documents are opened by their exact bytes.
void StartDetached(const StartRequest& request);

// Puts a function in place of the real starts (tests record the requests, so that nothing real
// runs); it answers whether the start succeeded. An empty function restores the real starts.
using LauncherSeam = std::function<bool(const StartRequest& request)>;
void SetLauncherSeam(LauncherSeam seam);
