#pragma once

// The filter box's history in filters.dat: UTF-16 little-endian text after the byte-order mark
// FF FE, each entry followed by CR LF. Entries may be empty and may repeat.

#include <string>
#include <vector>

// The entries of the file, in file order, as UTF-8. The start of the file decides how it is read:
// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, EF BB BF UTF-8; without a mark, UTF-8 when
// the whole file is valid UTF-8, otherwise Windows-1252. Entries end at CR LF, a lone CR or a lone
// LF; a break at the very end adds no empty entry. Raises Exception naming the file when it
// cannot be read, or is damaged: cut short inside its mark or inside a UTF-16 code unit, with a
// surrogate lacking its partner, or holding a control character other than the line breaks and
// the tab. Nothing of a damaged file is taken.
std::vector<std::string> LoadFilterHistory(const std::string& fileName);

// Replaces the file at once with the entries in the form above; an empty list writes the mark
// alone. Raises EFCreateError naming the file when it cannot be written; the old file then stays.
void SaveFilterHistory(const std::string& fileName, const std::vector<std::string>& entries);
