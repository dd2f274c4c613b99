#pragma once

// Where the data files live: "data" beside the executable when that folder exists or can be made
// and written there (portable use, development builds); otherwise "data" in the user's own
// application data folder, with a word when the first is there but cannot be written. When neither
// can be written the program runs on defaults in memory.

#include <optional>
#include <string>

struct TDataFolder {
    std::string path;     // ends with "/"; empty when no folder can be written
    // The message to show once: when no folder can be written, or when the folder beside the
    // executable is there but cannot be written and another is used instead.
    std::string problem;
};

// Tries the folder beside the executable (made one level deep: the executable's folder exists),
// then the user's folder, made with its whole path when missing.
TDataFolder ResolveDataFolder(const std::string& executableFolder, const std::string& userDataFolder);

// The folder of the running program; tests point it elsewhere so that their data folder is a
// temporary one (an empty text restores the real folder).
std::string ExecutableFolder();
void SetExecutableFolder(std::string folder);

// The file names the stores use, all inside the data folder; all empty without a data folder, so
// that nothing is ever written in the root folder or the working folder instead.
struct TDataFiles {
    std::string layouts, settings, prefs, favorites, hotkeys, filters, toolbars, states1, states2, launcher;
};
TDataFiles DataFilesIn(const std::string& dataFolder);
