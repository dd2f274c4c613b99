/*
 * Reverses ShownText: EscapeAt accepts an escape only in the exact form ShownText writes, and
 * TextFromShown copies the text, putting the character in place of each accepted escape.
 */
#include "platform/text/shown_text_typed.h"

#include <optional>

#include "platform/text/utf8.h"

namespace {

// The character an escape at `at` stands for, when it is one ShownText writes; `length` is set
// to the escape's length.
std::optional<char32_t> EscapeAt(const QString& text, qsizetype at, qsizetype& length) {
    if (text.at(at) != u'\\' || at + 1 >= text.size()) return std::nullopt;
    const QChar kind = text.at(at + 1);
    const qsizetype digits = kind == u'u' ? 4 : kind == u'U' ? 8 : 0;
    if (digits == 0 || at + 2 + digits > text.size()) return std::nullopt;
    const QStringView hex = QStringView(text).mid(at + 2, digits);
    for (const QChar digit : hex) {
        // Only the upper-case form ShownText writes.
        if (!digit.isDigit() && !(digit >= u'A' && digit <= u'F')) return std::nullopt;
    }
    bool ok = false;
    const auto c = static_cast<char32_t>(hex.toUInt(&ok, 16));
    if (!ok || (digits == 8) != (c > 0xFFFF) || !utf8::IsControlOrSteering(c)) return std::nullopt;
    length = 2 + digits;
    return c;
}

}  // namespace

QString TextFromShown(const QString& shown) {
    qsizetype length = 0;
    // Finds the first escape that counts; without one the input is returned as is, so most names
    // cost no copy.
    qsizetype first = shown.indexOf(u'\\');
    while (first >= 0 && !EscapeAt(shown, first, length)) first = shown.indexOf(u'\\', first + 1);
    if (first < 0) return shown;
    QString out = shown.left(first);
    out.reserve(shown.size());
    for (qsizetype i = first; i < shown.size(); i += length) {
        // EscapeAt sets length only on success, so each round starts from one character.
        length = 1;
        if (const std::optional<char32_t> c = EscapeAt(shown, i, length)) {
            out += QString::fromUcs4(&*c, 1);
        } else {
            out += shown.at(i);
        }
    }
    return out;
}
