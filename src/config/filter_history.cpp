/*
 * Reads and writes the filter history file. Loading takes the raw bytes and picks a decoding by
 * the leading mark, or by UTF-8 validity when there is none. The whole file is rejected when a
 * mark is cut short, a UTF-16 unit is incomplete, a surrogate is unpaired or a stray control
 * character appears, and the text is then split at any line break. Saving writes UTF-16
 * little-endian with its mark and CR LF after each entry, replacing the file atomically.
 */
#include "config/filter_history.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/framework/exceptions.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/save_file.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Two bytes make one code unit; bigEndian decides which of them is the high byte.
char16_t CodeUnitAt(std::string_view bytes, std::size_t pos, bool bigEndian) {
    const auto first = static_cast<unsigned char>(bytes[pos]);
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text, or nothing when a code unit is cut short or a surrogate lacks its partner.
std::optional<std::string> FromUtf16(std::string_view bytes, bool bigEndian) {
    // An odd byte count means the last code unit was cut short.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string text;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const char16_t unit = CodeUnitAt(bytes, pos, bigEndian);
        pos += 2;
        if (IsHighSurrogate(unit) && pos < bytes.size() && IsLowSurrogate(CodeUnitAt(bytes, pos, bigEndian))) {
            const char16_t low = CodeUnitAt(bytes, pos, bigEndian);
            pos += 2;
            // A high and a low surrogate form one code point: D83D followed by DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600.
            utf8::AppendCodePoint(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            utf8::AppendCodePoint(text, unit);
        }
    }
    return text;
}

// A file of one or two bytes that begins a mark is a write cut short, not text.
bool IsCutMark(std::string_view bytes) {
    // Three bytes or more cannot be a cut mark. Two bytes can only be the start of the UTF-8 mark,
    // since two bytes already make a whole UTF-16 mark.
    if (bytes.empty() || bytes.size() >= kUtf8Mark.size()) return false;
    return kUtf8Mark.starts_with(bytes) ||
           (bytes.size() == 1 && (kUtf16LeMark.starts_with(bytes) || kUtf16BeMark.starts_with(bytes)));
}

// No filter holds a control character other than the line breaks and the tab: one means the file
// was filled with zero bytes by a crash, or is not a text file at all.
bool HoldsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && c != '\t' && c != '\r' && c != '\n';
    });
}

// The file's text as UTF-8, its mark removed; nothing when the bytes cannot be the history.
std::optional<std::string> DecodedText(std::string_view bytes) {
    if (IsCutMark(bytes)) return std::nullopt;
    std::optional<std::string> text;
    if (bytes.starts_with(kUtf16LeMark)) {
        text = FromUtf16(bytes.substr(kUtf16LeMark.size()), false);
    } else if (bytes.starts_with(kUtf16BeMark)) {
        text = FromUtf16(bytes.substr(kUtf16BeMark.size()), true);
    } else if (bytes.starts_with(kUtf8Mark)) {
        text = std::string(bytes.substr(kUtf8Mark.size()));
    } else {
        // Without a mark, text that is not entirely valid UTF-8 is read as Windows-1252.
        text = utf8::IsValid(bytes) ? std::string(bytes) : utf8::FromWindows1252(bytes);
    }
    // Checked after decoding, so the zero bytes that UTF-16 holds for every ASCII character do not
    // count.
    if (text && HoldsControlCharacter(*text)) return std::nullopt;
    return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A lone CR or LF ends an entry, and CR followed by LF counts as one break. For example
        // "a\r\n\nb" gives "a", "" and "b", and a break at the end adds no empty entry.
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

void AppendUtf16Le(std::string& out, std::string_view utf8Text) {
    const QString text = QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size()));
    // QString holds UTF-16 code units, so characters beyond the BMP arrive as two units; each unit
    // is written low byte first.
    for (const QChar unit : text) {
        out += static_cast<char>(unit.unicode() & 0xFF);
        out += static_cast<char>(unit.unicode() >> 8);
    }
}

}  // namespace

std::vector<std::string> LoadFilterHistory(const std::string& fileName) {
    const TDataFileRead content = ReadDataFile(fileName);
    if (content.outcome != TDataFileRead::Outcome::Read) {
        // A failed read that gives no problem text is reported as a missing file.
        const std::string why = content.problem.empty() ? "it is missing" : content.problem;
        throw Exception(Format("Cannot read file \"%s\": %s.", {utf8::WithControlsEscaped(fileName), why}));
    }
    const std::optional<std::string> text = DecodedText(content.bytes);
    if (!text) throw Exception(Format("%s cannot be read: it is damaged.", {utf8::WithControlsEscaped(fileName)}));
    return SplitLines(*text);
}

void SaveFilterHistory(const std::string& fileName, const std::vector<std::string>& entries) {
    // The mark leads even for an empty list, which then writes the mark alone.
    std::string bytes(kUtf16LeMark);
    for (const std::string& entry : entries) {
        AppendUtf16Le(bytes, entry);
        AppendUtf16Le(bytes, "\r\n");
    }
    SaveFileAtomically(fileName, bytes);
}
