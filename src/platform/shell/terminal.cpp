#include "platform/shell/terminal.h"

#include <array>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/desktop_entry.h"
#include "platform/text/split.h"

namespace {

constexpr std::array<std::string_view, 9> kTerminals = {
    "x-terminal-emulator", "gnome-terminal", "konsole",    "xfce4-terminal", "mate-terminal",
    "lxterminal",          "qterminal",      "terminator", "xterm"};

bool IsExecutableFile(const std::string& fileName) {
    struct stat info {};
    return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(fileName.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindInSearchPath(std::string_view program, std::string_view searchPath) {
    if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
    for (const std::string_view entry : SplitNonEmpty(searchPath, ':')) {
        if (!entry.starts_with('/')) continue;
        std::string fileName(entry);
        if (!fileName.ends_with('/')) fileName += '/';
        fileName += program;
        if (IsExecutableFile(fileName)) return fileName;
    }
    return std::nullopt;
}

std::optional<std::string> FindTerminal(std::string_view searchPath) {
    for (const std::string_view terminal : kTerminals) {
        if (auto found = FindInSearchPath(terminal, searchPath)) return found;
    }
    return std::nullopt;
}

bool OpenTerminalIn(const std::string& folder) {
    const char* searchPath = std::getenv("PATH");
    const std::optional<std::string> terminal = FindTerminal(searchPath != nullptr ? searchPath : "");
    if (!terminal) return false;
    StartRequest request;
    request.target = *terminal;
    request.workingDir = folder;
    StartDetached(request);
    return true;
}
