#include "support/printers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <cstdio>

#include "platform/explorer/explorer_pane.h"
#include "platform/explorer/view_state_storage.h"
#include "platform/shell/size_count.h"

namespace {

std::string Escaped(char32_t codePoint) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(codePoint));
    return buffer;
}

// What shows as itself: printable, and no blank but the plain one.
bool ShownAsItself(char32_t codePoint) {
    if (codePoint == U' ') return true;
    // QChar::isPrint is false for controls, format characters and unassigned code points, so those
    // are escaped. Blanks such as U+00A0 fail the space test and are escaped too.
    return QChar::isPrint(codePoint) && !QChar::isSpace(codePoint);
}

std::string TextOf(const QString& text) {
    std::string shown = "\"";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        char32_t codePoint = unit.unicode();
        // A high unit followed by a low one makes one code point: 0xD83D then 0xDE00 gives
        // U+1F600.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text[++i]);
        } else if (unit.isSurrogate()) {
            shown += Escaped(codePoint);
            continue;
        }
        switch (codePoint) {
            case U'"': shown += "\\\""; continue;
            case U'\\': shown += "\\\\"; continue;
            case U'\n': shown += "\\n"; continue;
            case U'\r': shown += "\\r"; continue;
            case U'\t': shown += "\\t"; continue;
            default: break;
        }
        if (!ShownAsItself(codePoint)) {
            shown += Escaped(codePoint);
            continue;
        }
        const char32_t one[] = {codePoint};
        // Encodes the single code point as UTF-8.
        shown += QString::fromUcs4(one, 1).toStdString();
    }
    return shown + "\"";
}

const char* NameOf(ItemKind kind) {
    switch (kind) {
        case ItemKind::Desktop: return "Desktop";
        case ItemKind::Computer: return "Computer";
        case ItemKind::Volume: return "Volume";
        case ItemKind::File: return "File";
    }
    // A value outside the enumeration reaches this point and gets nullptr, which PrintEnum prints
    // as a number.
    return nullptr;
}

const char* NameOf(TDataFileRead::Outcome outcome) {
    switch (outcome) {
        case TDataFileRead::Outcome::Missing: return "Missing";
        case TDataFileRead::Outcome::Read: return "Read";
        case TDataFileRead::Outcome::Refused: return "Refused";
    }
    return nullptr;
}

const char* NameOf(TLockSlot::Outcome outcome) {
    switch (outcome) {
        case TLockSlot::Outcome::Done: return "Done";
        case TLockSlot::Outcome::Busy: return "Busy";
        case TLockSlot::Outcome::Untrusted: return "Untrusted";
        case TLockSlot::Outcome::Failed: return "Failed";
    }
    return nullptr;
}

const char* NameOf(StartRequest::Kind kind) {
    switch (kind) {
        case StartRequest::Kind::Program: return "Program";
        case StartRequest::Kind::Document: return "Document";
    }
    return nullptr;
}

// A value outside the enumeration (from a cast) is shown by its number.
template <typename Enum>
void PrintEnum(Enum value, std::ostream* out) {
    if (const char* name = NameOf(value)) {
        *out << name;
    } else {
        *out << "(unnamed " << static_cast<long long>(value) << ")";
    }
}

}  // namespace

void PrintTo(const QString& text, std::ostream* out) { *out << TextOf(text); }

void PrintTo(QChar character, std::ostream* out) {
    std::string text = TextOf(QString(character));
    // Swaps the surrounding double quotes for single ones, giving 'a'.
    text.front() = text.back() = '\'';
    *out << text;
}

// Goes through std::string, so the bytes are escaped as GoogleTest escapes one.
void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << testing::PrintToString(bytes.toStdString()); }

void PrintTo(const QPoint& point, std::ostream* out) { *out << "(" << point.x() << ", " << point.y() << ")"; }

void PrintTo(const QPointF& point, std::ostream* out) { *out << "(" << point.x() << ", " << point.y() << ")"; }

void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }

// A negative coordinate supplies its own sign: rect (-3, 4, 10, 20) prints as "10x20-3+4".
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << (rect.x() < 0 ? "" : "+") << rect.x() << (rect.y() < 0 ? "" : "+")
         << rect.y();
}

void PrintTo(const QColor& color, std::ostream* out) {
    if (!color.isValid()) {
        *out << "no colour";
        return;
    }
    *out << color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toStdString();
}

// FullyEncoded percent-encodes spaces and non-ASCII characters, and the angle brackets show where
// the URL ends.
void PrintTo(const QUrl& url, std::ostream* out) {
    *out << "<" << url.toString(QUrl::FullyEncoded).toStdString() << ">";
}

void PrintTo(ItemKind kind, std::ostream* out) { PrintEnum(kind, out); }

void PrintTo(const ItemId& id, std::ostream* out) {
    PrintTo(id.kind, out);
    *out << " " << testing::PrintToString(id.parsingName);
}

void PrintTo(const SizeTotals& totals, std::ostream* out) {
    *out << "{" << totals.bytes << " bytes, " << totals.files << " files, " << totals.folders << " folders, "
         << totals.unreadableFolders << " unreadable}";
}

void PrintTo(const TColumnViewState& column, std::ostream* out) {
    *out << "{column " << column.index << ", width " << column.width << (column.visible ? "" : ", hidden") << "}";
}

void PrintTo(const TFolderViewState& state, std::ostream* out) {
    *out << "{view " << state.view << ", columns " << testing::PrintToString(state.columns) << ", sorted by "
         << state.sortColumn << " direction " << state.sortDirection << ", ";
    // The grouping column is printed even when not grouped, so two states differing only there
    // still print differently.
    if (state.grouped) {
        *out << "grouped by " << state.groupingColumn << "}";
    } else {
        *out << "not grouped (column " << state.groupingColumn << ")}";
    }
}

void PrintTo(const TEasyItem& item, std::ostream* out) {
    // An item that tests false prints as "no item".
    if (item) {
        *out << "item " << item.Index();
    } else {
        *out << "no item";
    }
}

void PrintTo(TDataFileRead::Outcome outcome, std::ostream* out) { PrintEnum(outcome, out); }
void PrintTo(TLockSlot::Outcome outcome, std::ostream* out) { PrintEnum(outcome, out); }
void PrintTo(StartRequest::Kind kind, std::ostream* out) { PrintEnum(kind, out); }
