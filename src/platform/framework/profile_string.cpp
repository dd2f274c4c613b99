/*
 * Reads the text line by line, noting whether the current section matches, and returns the first
 * matching key's value after trimming, unquoting and cutting it.
 */
#include "platform/framework/profile_string.h"

#include "platform/text/ascii.h"
#include "platform/text/split.h"

namespace {

constexpr std::size_t kLongestValue = 2047;
constexpr std::string_view kBlanks = " \t\r";

std::string_view WithoutQuotes(std::string_view value) {
    // Only a pair of the same quote mark is removed, and only one layer; a single quote character,
    // or two different marks, stay as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    // With no ']', the rest of the line is the name: "[Main" names section Main.
    return Trimmed(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1), kBlanks);
}

}  // namespace

std::optional<std::string> ReadProfileString(std::string_view text, std::string_view section, std::string_view key) {
    // A leading UTF-8 byte order mark is skipped, so the first line can still be a section header.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool inSection = false;
    for (std::string_view rawLine : SplitNonEmpty(text, '\n')) {
        const std::string_view line = Trimmed(rawLine, kBlanks);
        if (const auto name = SectionName(line)) {
            inSection = ascii::EqualIgnoringCase(*name, section);
            continue;
        }
        // Lines before any section header are never inside a section.
        if (!inSection || line.empty() || line.front() == ';') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!ascii::EqualIgnoringCase(Trimmed(line.substr(0, equals), kBlanks), key)) continue;
        const std::string_view value = WithoutQuotes(Trimmed(line.substr(equals + 1), kBlanks));
        return std::string(value.substr(0, kLongestValue));
    }
    return std::nullopt;
}
