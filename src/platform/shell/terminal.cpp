/*
 * Finds a terminal emulator by looking up known program names along a PATH-style search path, in
 * the fixed order of kTerminals, and builds command lines that run a program in one.
 * FindInSearchPath accepts only bare names and absolute folder entries. CommandInTerminal skips
 * terminals without a run option, so the same table gives both the first terminal to open and the
 * first one able to run a given command, which can differ.
 */
#include "platform/shell/terminal.h"

#include <array>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/desktop_entry.h"
#include "platform/text/split.h"

namespace {

struct KnownTerminal {
    std::string_view program;
    // The option after which the rest of the command line is the program to run and its
    // arguments, one by one; empty when the terminal has none.
    std::string_view runOption;
};

// Debian's policy for x-terminal-emulator asks "-e" to take the program and its arguments as they
// are; lxterminal and qterminal read one command text instead.
constexpr std::array<KnownTerminal, 9> kTerminals = {{{"x-terminal-emulator", "-e"},
                                                     {"gnome-terminal", "--"},
                                                     {"konsole", "-e"},
                                                     {"xfce4-terminal", "-x"},
                                                     {"mate-terminal", "-x"},
                                                     {"lxterminal", ""},
                                                     {"qterminal", ""},
                                                     {"terminator", "-x"},
                                                     {"xterm", "-e"}}};

bool IsExecutableFile(const std::string& fileName) {
    struct stat info {};
    // stat follows links, so a link to an executable regular file is found; access checks with the
    // real user and group.
    return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(fileName.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindInSearchPath(std::string_view program, std::string_view searchPath) {
    // A name with a slash would not be a plain search-path lookup, so it is refused.
    if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
    for (const std::string_view entry : SplitNonEmpty(searchPath, ':')) {
        // Relative and empty entries are skipped, so the result never depends on the working
        // folder.
        if (!entry.starts_with('/')) continue;
        std::string fileName(entry);
        // "/usr/bin" and "xterm" give "/usr/bin/xterm"; "/usr/bin/" adds no second slash.
        if (!fileName.ends_with('/')) fileName += '/';
        fileName += program;
        if (IsExecutableFile(fileName)) return fileName;
    }
    return std::nullopt;
}

std::optional<std::string> FindTerminal(std::string_view searchPath) {
    for (const KnownTerminal& terminal : kTerminals) {
        if (auto found = FindInSearchPath(terminal.program, searchPath)) return found;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> CommandInTerminal(const std::vector<std::string>& command,
                                                          std::string_view searchPath) {
    for (const KnownTerminal& terminal : kTerminals) {
        // With only lxterminal and xterm installed, FindTerminal gives lxterminal, but this gives
        // {"/usr/bin/xterm", "-e", command…}.
        if (terminal.runOption.empty()) continue;
        std::optional<std::string> found = FindInSearchPath(terminal.program, searchPath);
        if (!found) continue;
        std::vector<std::string> line{std::move(*found), std::string(terminal.runOption)};
        // The command's words follow the option as separate arguments, never joined into one text.
        line.insert(line.end(), command.begin(), command.end());
        return line;
    }
    return std::nullopt;
}

std::string TerminalsThatRunPrograms() {
    std::string names;
    for (const KnownTerminal& terminal : kTerminals) {
        if (terminal.runOption.empty()) continue;
        // Gives the seven names with a run option, comma-separated, in table order.
        if (!names.empty()) names += ", ";
        names += terminal.program;
    }
    return names;
}

std::string_view ProcessSearchPath() {
    const char* searchPath = std::getenv("PATH");
    // An unset PATH gives an empty search path, in which nothing is found.
    return searchPath != nullptr ? searchPath : "";
}

bool OpenTerminalIn(const std::string& folder) {
    const std::optional<std::string> terminal = FindTerminal(ProcessSearchPath());
    if (!terminal) return false;
    StartRequest request;
    // The terminal starts with no arguments, in the given folder.
    request.target = *terminal;
    request.workingDir = folder;
    StartDetached(request);
    return true;
}
