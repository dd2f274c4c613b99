#pragma once

// The user's terminal emulator, started in a folder. Programs are found only in the absolute
// folders of the search path: an empty or relative entry would name the folder being browsed,
// where anyone who can write a file could put a program called like a terminal.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's absolute file name from the absolute entries of the search path (a PATH text),
// or nothing.
std::optional<std::string> FindInSearchPath(std::string_view program, std::string_view searchPath);

// This process's search path (PATH), empty when it has none.
std::string_view ProcessSearchPath();

// Debian's choice (x-terminal-emulator), else the first installed of the common terminals.
std::optional<std::string> FindTerminal(std::string_view searchPath);

// The command line that runs the program (program first, then its arguments) inside a terminal:
// the first installed of the terminals FindTerminal knows that take the program and its arguments
// as separate arguments, with the option that hands them over. Terminals that join what follows
// into one text and split it again would cut file names at blanks: they are passed over. Nothing
// when no such terminal is installed.
std::optional<std::vector<std::string>> CommandInTerminal(const std::vector<std::string>& command,
                                                          std::string_view searchPath);

// The terminals CommandInTerminal can use, for telling the user what to install.
std::string TerminalsThatRunPrograms();

// Starts the terminal detached, in the folder, with no arguments and no shell around it. False
// when no terminal was found; raises Exception when one was found and could not be started.
bool OpenTerminalIn(const std::string& folder);
