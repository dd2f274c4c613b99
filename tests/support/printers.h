#pragma once

// How GoogleTest shows Qt's values and the program's own in a failed expectation: as readable
// text instead of a dump of their bytes. Every test source gets this header before its own (a
// forced include), so that all of them print a type the same way: a printer seen by some sources
// and not by others would give the one program two meanings of the same template.

#include <QtGlobal>
#include <ostream>

#include "platform/framework/lock_slot.h"
#include "platform/framework/data_file_reader.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/shell_item.h"

class QByteArray;
class QChar;
class QColor;
class QPoint;
class QPointF;
class QRect;
class QSize;
class QString;
class QUrl;

// Quoted, with what the eye cannot tell apart escaped: control and format characters (a
// right-to-left mark, a zero-width space), blanks other than the plain one, and lone surrogates.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(QChar character, std::ostream* out);
// Quoted, as GoogleTest shows a std::string: bytes outside printable ASCII escaped.
void PrintTo(const QByteArray& bytes, std::ostream* out);
void PrintTo(const QPoint& point, std::ostream* out);
void PrintTo(const QPointF& point, std::ostream* out);
void PrintTo(const QSize& size, std::ostream* out);
void PrintTo(const QRect& rect, std::ostream* out);
void PrintTo(const QColor& color, std::ostream* out);
void PrintTo(const QUrl& url, std::ostream* out);

struct SizeTotals;
struct TColumnViewState;
struct TFolderViewState;
class TEasyItem;

void PrintTo(ItemKind kind, std::ostream* out);
void PrintTo(const ItemId& id, std::ostream* out);
void PrintTo(const SizeTotals& totals, std::ostream* out);
void PrintTo(const TColumnViewState& column, std::ostream* out);
void PrintTo(const TFolderViewState& state, std::ostream* out);
void PrintTo(const TEasyItem& item, std::ostream* out);
void PrintTo(TDataFileRead::Outcome outcome, std::ostream* out);
void PrintTo(TLockSlot::Outcome outcome, std::ostream* out);
void PrintTo(StartRequest::Kind kind, std::ostream* out);
