#pragma once

// Reading the texts of the data files as the values they stand for, and naming a value that could
// not be read. A value that does not convert is never fatal: the caller keeps what it had and
// reports the line that ReplacedValueLine builds, once, after the whole load.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/ascii.h"

// "True" and "False" in any letter case, or a decimal number (zero is false, any other true).
std::optional<bool> BooleanOfText(std::string_view text);

// A decimal number within the range of a 32-bit integer, or "True" / "False" (1 / 0).
std::optional<int> IntegerOfText(std::string_view text);

// One line for the message that lists replaced values: the file, the element, the attribute, the
// text found there (shortened when long) and what is used instead.
std::string ReplacedValueLine(std::string_view fileName, std::string_view element, std::string_view attribute,
                              std::string_view text, std::string_view usedInstead);

// One line for the same message about a data file that could not be used as a whole: the file,
// why, and the name it is kept under before it is replaced (none when there is nothing to keep).
std::string UnreadableFileLine(std::string_view fileName, std::string_view problem, std::string_view keptName);
// The end of such a line that names where the file is kept.
std::string KeptFileNote(std::string_view keptName);
// The end of such a line that tells what the next save does with the file: kept under a free name
// before it is replaced (and marked so), or left as it is, and why; empty when the save replaces
// it and there is nothing to keep.
std::string UnusableFileNote(const std::string& fileName);
// Whether a note told that the save leaves this file as it is, and the save still could not
// replace it: the exit save then passes it over rather than fail on what was already told.
bool ToldLeftAsItIs(const std::string& fileName);

// The one message shown after a load that replaced values; empty when there are no lines.
std::string ReplacedValuesMessage(const std::vector<std::string>& lines);

// The place of the row whose Name equals the name with the letters A-Z folded, or -1: the stores
// look their rows up by name this way.
template <typename Row>
int FindByName(const std::vector<Row>& rows, std::string_view name) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (ascii::EqualIgnoringCase(rows[i].Name, name)) return static_cast<int>(i);
    }
    return -1;
}
