#pragma once

// Whole-file reads and crash-safe whole-file writes for the data files.

#include <optional>
#include <string>
#include <string_view>

// Writes the bytes to a new file in the target's folder, flushes it to disk and renames it over
// the target, so that readers see either the old file or the whole new one. A new file gets the
// user's umask; a replaced file keeps its permissions; a file the user may not write is not
// replaced; a symbolic link is written through. Raises EFCreateError naming the file when any step
// fails; the target is then untouched and the temporary file removed.
void SaveFileAtomically(const std::string& fileName, std::string_view bytes);

// The whole content of the file, or nothing when it is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& fileName);
