#pragma once

// The user's terminal emulator, started in a folder. Programs are found only in the absolute
// folders of the search path: an empty or relative entry would name the folder being browsed,
// where anyone who can write a file could put a program called like a terminal.

#include <optional>
#include <string>
#include <string_view>

// The program's absolute file name from the absolute entries of the search path (a PATH text),
// or nothing.
std::optional<std::string> FindInSearchPath(std::string_view program, std::string_view searchPath);

// Debian's choice (x-terminal-emulator), else the first installed of the common terminals.
std::optional<std::string> FindTerminal(std::string_view searchPath);

// Starts the terminal detached, in the folder, with no arguments and no shell around it. False
// when no terminal was found; raises Exception when one was found and could not be started.
bool OpenTerminalIn(const std::string& folder);
