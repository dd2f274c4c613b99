#include "config/filter_history.h"

#include <QString>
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

constexpr char32_t kReplacement = 0xFFFD;

char16_t CodeUnitAt(std::string_view bytes, std::size_t pos, bool bigEndian) {
    const auto first = static_cast<unsigned char>(bytes[pos]);
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string text;
    std::size_t pos = 0;
    while (pos + 1 < bytes.size()) {
        const char16_t unit = CodeUnitAt(bytes, pos, bigEndian);
        pos += 2;
        if (IsHighSurrogate(unit) && pos + 1 < bytes.size() && IsLowSurrogate(CodeUnitAt(bytes, pos, bigEndian))) {
            const char16_t low = CodeUnitAt(bytes, pos, bigEndian);
            pos += 2;
            utf8::AppendCodePoint(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            utf8::AppendCodePoint(text, kReplacement);
        } else {
            utf8::AppendCodePoint(text, unit);
        }
    }
    if (pos < bytes.size()) utf8::AppendCodePoint(text, kReplacement);  // an odd last byte
    return text;
}

// The file's text as UTF-8, its mark removed.
std::string DecodedText(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeMark)) return FromUtf16(bytes.substr(kUtf16LeMark.size()), false);
    if (bytes.starts_with(kUtf16BeMark)) return FromUtf16(bytes.substr(kUtf16BeMark.size()), true);
    if (bytes.starts_with(kUtf8Mark)) return std::string(bytes.substr(kUtf8Mark.size()));
    if (utf8::IsValid(bytes)) return std::string(bytes);
    return utf8::FromWindows1252(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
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
    for (const QChar unit : text) {
        out += static_cast<char>(unit.unicode() & 0xFF);
        out += static_cast<char>(unit.unicode() >> 8);
    }
}

}  // namespace

std::vector<std::string> LoadFilterHistory(const std::string& fileName) {
    const TDataFileRead content = ReadDataFile(fileName);
    if (content.outcome != TDataFileRead::Outcome::Read) {
        throw Exception(Format("Cannot read file \"%s\": %s.",
                               {fileName, content.problem.empty() ? "it is missing" : content.problem}));
    }
    return SplitLines(DecodedText(content.bytes));
}

void SaveFilterHistory(const std::string& fileName, const std::vector<std::string>& entries) {
    std::string bytes(kUtf16LeMark);
    for (const std::string& entry : entries) {
        AppendUtf16Le(bytes, entry);
        AppendUtf16Le(bytes, "\r\n");
    }
    SaveFileAtomically(fileName, bytes);
}
