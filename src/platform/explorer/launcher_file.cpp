/*
 * Writes and reads the launcher file. LauncherFileText puts the header line first, then each path
 * on its own line as escaped by EscapedPath. ParseLauncherFile checks the header, undoes the
 * escapes line by line with UnescapedPath, and keeps the absolute paths. The escapes EscapedPath
 * writes are exactly those UnescapedPath accepts.
 */
#include "platform/explorer/launcher_file.h"

#include <optional>

#include "platform/framework/exceptions.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Example: a lone byte 0xE9 becomes the four characters "\xE9", high nibble first.
void AppendHexEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

std::string EscapedPath(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = utf8::CharLength(path, i);
        const auto byte = static_cast<unsigned char>(path[i]);
        // A multi-byte character is copied as it stands; only single bytes are ever escaped.
        if (length > 1) {
            out.append(path.substr(i, length));
        } else if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte >= 0x7F) {
            AppendHexEscape(out, byte);  // control bytes, and bytes that start no valid character
        } else {
            out += static_cast<char>(byte);
        }
        i += length;
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> UnescapedPath(std::string_view line) {
    // Raw bytes that are not valid UTF-8 may only appear escaped, so such a line is refused before
    // any decoding.
    if (!utf8::IsValid(line)) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            path += line[i];
            continue;
        }
        // A backslash as the last character of a line has nothing to escape and refuses the line.
        if (++i == line.size()) return std::nullopt;
        switch (line[i]) {
            case '\\': path += '\\'; break;
            case 'n': path += '\n'; break;
            case 'r': path += '\r'; break;
            case 'x': {
                const int high = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
                const int low = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
                if (high < 0 || low < 0) return std::nullopt;
                path += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    // A NUL can only come from "\x00", and no path may hold one.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
    // Strips one trailing carriage return so that CRLF files read the same; a carriage return
    // inside a path is always written escaped.
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

}  // namespace

std::string LauncherFileText(const std::vector<std::string>& paths) {
    std::string text(kLauncherFileHeader);
    text += '\n';
    for (const std::string& path : paths) {
        text += EscapedPath(path);
        text += '\n';
    }
    return text;
}

std::vector<std::string> ParseLauncherFile(std::string_view text, const std::string& fileName) {
    const std::string shownName = utf8::WithControlsEscaped(fileName);
    std::size_t end = text.find('\n');
    // Text without any line feed is compared as a whole to the header and, if it matches, yields
    // no paths.
    if (WithoutCarriageReturn(text.substr(0, end)) != kLauncherFileHeader) {
        throw Exception(Format("\"%s\" is not a launcher file of this program.", {shownName}));
    }
    std::vector<std::string> paths;
    int lineNumber = 1;
    while (end != std::string_view::npos) {
        text.remove_prefix(end + 1);
        end = text.find('\n');
        // Lines are counted from 1 at the header, and skipped empty lines are counted too, so the
        // number matches the line's place in the file.
        ++lineNumber;
        const std::string_view line = WithoutCarriageReturn(text.substr(0, end));
        if (line.empty()) continue;
        std::optional<std::string> path = UnescapedPath(line);
        if (!path) throw Exception(Format("Line %d of the launcher file \"%s\" is malformed.", {lineNumber, shownName}));
        // A relative path is dropped silently, without refusing the file.
        if (path->starts_with('/')) paths.push_back(std::move(*path));
    }
    return paths;
}
