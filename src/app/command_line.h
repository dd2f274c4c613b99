#pragma once

// The folder named on the command line. Only the first argument counts.

#include <optional>
#include <string>

// The path to open for an argument, as the shell takes paths: an absolute path or a parsing name
// ("::{...}") as it is; a relative path joined to the working folder; a file: URI with an empty
// or "localhost" host percent-decoded to its path. Nothing for a URI of another host or scheme.
// Bytes stay bytes: a name that is not valid UTF-8 comes through unchanged.
std::optional<std::string> FolderOfArgument(const std::string& argument, const std::string& workingFolder);

// The first program argument as the process got it (after the toolkit took its own options), or
// nothing; the entry hands it over, tests set their own.
std::optional<std::string> FirstArgument();
void SetFirstArgument(std::optional<std::string> argument);

// The working folder of the process, or the empty text when it cannot be told.
std::string WorkingFolder();
