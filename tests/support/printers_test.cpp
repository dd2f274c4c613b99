// A failed expectation must show the values it compared as text a reader can check.

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/explorer/view_state_storage.h"
#include "platform/framework/lock_slot.h"
#include "platform/framework/data_file_reader.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/shell_item.h"
#include "platform/shell/size_count.h"

namespace {

using testing::PrintToString;

// Each case is printed through PrintToString, the printer EXPECT_EQ uses for its failure messages,
// so the expected text is what a failure shows.
TEST(Printers, QtValuesPrintAsTheirText) {
    // All values are printed while the table is built, before any comparison; what names the case
    // for the trace.
    const struct {
        const char* what;
        std::string printed, expected;
    } cases[] = {
        {"text beyond ASCII", PrintToString(QString::fromUtf8("ä€ 😀")), "\"ä€ 😀\""},
        {"quotes and line breaks", PrintToString(QStringLiteral("a\"b\\c\r\n\td")), R"("a\"b\\c\r\n\td")"},
        {"invisible characters", PrintToString(QString::fromUtf8("a\u202Eb\u200Bc\u00A0d\x01")),
         R"("a\u{202E}b\u{200B}c\u{A0}d\u{1}")"},
        {"a lone surrogate", PrintToString(QString(QChar(0xD800))), R"("\u{D800}")"},
        {"a character", PrintToString(QChar(0xE4)), "'ä'"},
        {"a list of texts", PrintToString(QStringList{"one", QString::fromUtf8("zwei ü")}), R"({ "one", "zwei ü" })"},
        {"bytes", PrintToString(QByteArray("a\0\xFF", 3)), R"("a\0\xFF")"},
        {"a point", PrintToString(QPoint(-3, 4)), "(-3, 4)"},
        {"a size", PrintToString(QSize(598, 448)), "598x448"},
        {"a rectangle", PrintToString(QRect(-5, 10, 400, 300)), "400x300-5+10"},
        {"a colour", PrintToString(QColor(0xDD, 0xDD, 0xDD)), "#dddddd"},
        {"a see-through colour", PrintToString(QColor(1, 2, 3, 4)), "#04010203"},
        {"a link", PrintToString(QUrl::fromLocalFile("/tmp/a b")), "<file:///tmp/a%20b>"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case's name to any failure inside this pass, so a failure in the
        // loop tells which value printed wrongly.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.printed, c.expected);
    }
}

// Enumerations print their enumerator's name, and structs print their fields with units, e.g.
// SizeTotals{2048, 3, 2, 1} gives "{2048 bytes, 3 files, 2 folders, 1 unreadable}".
TEST(Printers, TheProgramsValuesPrintAsTheirFields) {
    EXPECT_EQ(PrintToString(ItemId{ItemKind::Computer, "::{x}"}), "Computer \"::{x}\"");
    EXPECT_EQ(PrintToString(SizeTotals{2048, 3, 2, 1}), "{2048 bytes, 3 files, 2 folders, 1 unreadable}");
    // A column whose third field is true prints no mark, while one whose third field is false is
    // marked "hidden".
    EXPECT_EQ(PrintToString(TFolderViewState{4, {{0, 200, true}, {2, 80, false}}, 2, 1, true, 3}),
              "{view 4, columns { {column 0, width 200}, {column 2, width 80, hidden} }, sorted by 2 direction 1, "
              "grouped by 3}");
    EXPECT_EQ(PrintToString(TDataFileRead::Outcome::Refused), "Refused");
    // The cast makes a value that no enumerator names, which must print as "(unnamed" followed by
    // the number.
    EXPECT_EQ(PrintToString(static_cast<TLockSlot::Outcome>(9)), "(unnamed 9)");
    EXPECT_EQ(PrintToString(StartRequest::Kind::Document), "Document");
}

// What a reader of a failure sees: both sides as text.
TEST(Printers, AFailedComparisonOfTextsShowsBothTexts) {
    // EXPECT_NONFATAL_FAILURE requires exactly one nonfatal failure whose message contains this
    // text, so the QString must appear as readable text after "Which is:".
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QString::fromUtf8("Größe"), QStringLiteral("Grosse")),
                            "Which is: \"Größe\"");
}

}  // namespace
