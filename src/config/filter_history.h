#pragma once

// The filter box's history in filters.dat: UTF-16 little-endian text after the byte-order mark
// FF FE, each entry followed by CR LF. Entries may be empty and may repeat.

#include <string>
#include <vector>

// The entries of the file, in file order, as UTF-8. The start of the file decides how it is read:
// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, EF BB BF UTF-8; without a mark, UTF-8 when
// the whole file is valid UTF-8, otherwise Windows-1252. Entries end at CR LF, a lone CR or a lone
// LF; a break at the very end adds no empty entry. Broken UTF-16 (a lone surrogate, an odd last
// byte) reads as U+FFFD, so the rest of the history survives. Raises Exception naming the file
// when it cannot be read.
std::vector<std::string> LoadFilterHistory(const std::string& fileName);

// Replaces the file at once with the entries in the form above. An empty list writes the mark
// alone, so that a cleared history stays cleared. Raises EFCreateError naming the file when it
// cannot be written; the old file then stays.
void SaveFilterHistory(const std::string& fileName, const std::vector<std::string>& entries);
