#pragma once

// Sort keys for names in the user's locale: natural order ("file2" before "file10"), letter case
// and nothing else ignored. Keys compare with memcmp, so a large folder sorts without calling the
// collator again; they are made on the threads that read the folder.

#include <string>
#include <string_view>

// The key of a UTF-8 name; broken bytes count as U+FFFD.
std::string CollationKey(std::string_view utf8Name);

// Three-way comparison of two keys.
inline int CompareKeys(std::string_view a, std::string_view b) { return a.compare(b); }
