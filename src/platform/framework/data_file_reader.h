#pragma once

// Reading small files whole: the program's data files (never waiting on a pipe or a device, never
// more than a data file can be) and the system's own small files.

#include <cstddef>
#include <optional>
#include <string>

// The whole content of the file, or nothing when it is missing or cannot be read. Without the data
// files' guards: for files the system keeps (the mount table) or that the caller found regular.
std::optional<std::string> ReadWholeFile(const std::string& fileName);

// Whether anything stands at the path, a dangling link aside; by the path's bytes, so a name that
// is not valid UTF-8 is found too.
bool FileExists(const std::string& fileName);

// The largest data file read: the program writes a few hundred short lines at most.
constexpr std::size_t kLargestDataFile = std::size_t{64} << 20;

struct TDataFileRead {
    enum class Outcome { Missing, Read, Refused };
    Outcome outcome = Outcome::Missing;
    std::string bytes;    // when read
    std::string problem;  // when refused: why, as the end of a sentence ("it is a folder")
};

// A data file is read only when it is a regular file (or a link to one) of at most
// kLargestDataFile bytes; a pipe, a device, a folder, a socket or a larger file is refused without
// ever waiting on it, and so is a file that cannot be opened. A missing file (or a link to
// nothing) is Missing.
TDataFileRead ReadDataFile(const std::string& fileName);
