#pragma once

// Values of INI text read the way the Windows profile-string reader reads them, for files that
// come from the maker's site: section and key names compare without regard to letter case, the
// blanks around a value are dropped and so are quotes around it, and a value is cut after 2047
// characters.

#include <optional>
#include <string>
#include <string_view>

// The value of the first such key in a section of that name; nothing when the text has no such
// key (a key with an empty value is found, empty).
std::optional<std::string> ReadProfileString(std::string_view text, std::string_view section, std::string_view key);
