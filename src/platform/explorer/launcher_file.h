#pragma once

// The launcher bar's file ("launcher.dat"): the paths of its buttons, in their order.
//
// The file is UTF-8 text in lines ending in "\n". The first line is exactly
//     kivroFile launcher 1
// and each further line holds one absolute path. Any byte string can be a path, so a path is
// written with escapes: "\\" for a backslash, "\n" for a line feed, "\r" for a carriage return,
// and "\xHH" (two hexadecimal digits) for the other control bytes and for every byte that is not
// part of valid UTF-8. All other characters stand for themselves. For example, the folder
// "/home/ann/new\nline" (with a line feed in its name) is the line
//     /home/ann/new\nline
// written with a real backslash and "n".
//
// Reading: a "\r" at the end of a line is ignored, as are empty lines and lines whose path is not
// absolute (a relative path names nothing stable). A file with another first line, or with a
// line holding an unknown escape, invalid UTF-8 or a NUL byte, is refused as a whole.

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kLauncherFileHeader = "kivroFile launcher 1";

std::string LauncherFileText(const std::vector<std::string>& paths);

// The paths the text holds. Raises Exception naming the file (and the line) when it is refused.
std::vector<std::string> ParseLauncherFile(std::string_view text, const std::string& fileName);
