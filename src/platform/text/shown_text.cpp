#include "platform/text/shown_text.h"

#include "platform/text/utf8.h"

namespace {

// Cheap test per UTF-16 unit that lets through every unit that cannot be (part of) a character
// to write out; the rare units it stops are looked at as whole characters.
bool MayNeedEscape(char16_t unit) {
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0xAD)) return true;
    if (unit < 0x600) return false;
    return unit == 0x61C || unit == 0x180E || (unit >= 0x200B && unit <= 0x206F) || unit == 0xFEFF ||
           (unit >= 0xFFF9 && unit <= 0xFFFB) || unit == 0xDB40;  // 0xDB40 leads U+E0000..U+E03FF
}

bool NeedsEscape(const QString& text) {
    for (const QChar unit : text) {
        if (MayNeedEscape(unit.unicode())) return true;
    }
    return false;
}

void AppendEscape(QString& out, char32_t c) {
    const bool wide = c > 0xFFFF;
    out += wide ? QLatin1String("\\U") : QLatin1String("\\u");
    out += QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(wide ? 8 : 4, QLatin1Char('0'));
}

}  // namespace

QString ShownBytes(std::string_view bytes) { return QString::fromStdString(utf8::WithControlsEscaped(bytes)); }

QString ShownText(const QString& text) {
    if (!NeedsEscape(text)) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (utf8::IsControlOrSteering(c)) {
            AppendEscape(out, c);
        } else {
            out.append(text.constData() + i, length);
        }
        i += length;
    }
    return out;
}
