#pragma once

// Percent-encoding of paths, for file URIs and the trash's info files. Only the characters that no
// reader can misread stay as they are; every other byte, broken UTF-8 included, is encoded, so any
// file name survives the round trip.

#include <string>
#include <string_view>

std::string PercentEncodedPath(std::string_view path);
// "file://" and the encoded absolute path.
std::string FileUri(std::string_view path);
// Undoes %XX escapes; a "%" not followed by two hex digits stays as it is.
std::string PercentDecoded(std::string_view text);
