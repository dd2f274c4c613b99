#include "config/stored_value.h"

#include <charconv>
#include <set>

#include "platform/framework/save_file.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace {

// The reader of the data files turns tabs and line breaks into blanks, so blanks around a number
// are what a hand-edited file most often carries.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> DecimalOfText(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> BooleanWord(std::string_view text) {
    text = TrimBlanks(text);
    if (ascii::EqualIgnoringCase(text, "true")) return true;
    if (ascii::EqualIgnoringCase(text, "false")) return false;
    return std::nullopt;
}

// Long enough to recognise the value, short enough that a damaged file cannot flood the message.
constexpr std::size_t kShownValueBytes = 60;

std::string Shortened(std::string_view text) {
    if (text.size() <= kShownValueBytes) return std::string(text);
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + utf8::CharLength(text, end);
        if (next > kShownValueBytes) break;
        end = next;
    }
    return std::string(text.substr(0, end)) + "...";
}

// File names and texts found in the files go into the message with their control characters and
// direction marks written out: they can then neither reorder the line nor break it.
std::string Shown(std::string_view text) { return utf8::WithControlsEscaped(text); }

}  // namespace

std::optional<bool> BooleanOfText(std::string_view text) {
    if (const auto word = BooleanWord(text)) return word;
    if (const auto number = DecimalOfText(text)) return *number != 0;
    return std::nullopt;
}

std::optional<int> IntegerOfText(std::string_view text) {
    if (const auto word = BooleanWord(text)) return *word ? 1 : 0;
    const auto number = DecimalOfText(text);
    if (!number || *number < INT32_MIN || *number > INT32_MAX) return std::nullopt;
    return static_cast<int>(*number);
}

std::string ReplacedValueLine(std::string_view fileName, std::string_view element, std::string_view attribute,
                              std::string_view text, std::string_view usedInstead) {
    std::string line = Shown(fileName);
    line += ": ";
    line += Shown(element);
    line += ' ';
    line += attribute;
    line += "=\"";
    line += Shown(Shortened(text));
    line += "\" cannot be read; ";
    line += Shown(usedInstead);
    return line;
}

std::string UnreadableFileLine(std::string_view fileName, std::string_view problem, std::string_view keptName) {
    std::string line = Shown(fileName);
    line += " cannot be read: ";
    line += problem;
    line += ". What could not be read from it keeps its default.";
    if (!keptName.empty()) line += KeptFileNote(keptName);
    return line;
}

std::string KeptFileNote(std::string_view keptName) {
    return " The file is kept as \"" + Shown(keptName) + "\" before it is replaced.";
}

namespace {

std::set<std::string>& FilesToldLeftAsTheyAre() {
    static std::set<std::string> files;
    return files;
}

}  // namespace

std::string UnusableFileNote(const std::string& fileName) {
    const std::string kept = KeepWhenReplaced(fileName);
    const std::string whyNot = WhyNotReplaced(fileName);
    if (!whyNot.empty()) {
        FilesToldLeftAsTheyAre().insert(fileName);
        return " It is not replaced, since " + whyNot +
               ": it stays as it is, and what this session changes is not saved in it.";
    }
    return kept.empty() ? std::string() : KeptFileNote(kept);
}

bool ToldLeftAsItIs(const std::string& fileName) {
    return FilesToldLeftAsTheyAre().contains(fileName) && !WhyNotReplaced(fileName).empty();
}

std::string ReplacedValuesMessage(const std::vector<std::string>& lines) {
    if (lines.empty()) return {};
    std::string message = "Some stored values could not be read and were replaced:\n";
    for (const std::string& line : lines) {
        message += '\n';
        message += line;
    }
    return message;
}
