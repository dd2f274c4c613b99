/*
 * Checks that TextFromShown undoes ShownText for each hostile name, also with text typed after the
 * escapes. A text without escapes keeps its shared buffer.
 */
#include "platform/text/shown_text_typed.h"

#include <gtest/gtest.h>

#include "platform/text/shown_text.h"
#include "support/hostile_names.h"

namespace {

TEST(TextFromShown, GivesBackWhatShownTextWroteOut) {
    for (const HostileName& name : kHostileNames) {
        const QString real = QString::fromUtf8(name.real);
        EXPECT_EQ(TextFromShown(ShownText(real)), real) << name.shown;
        EXPECT_EQ(TextFromShown(ShownText(real) + QStringLiteral("-2")), real + QStringLiteral("-2")) << name.shown;
    }
    const QString plain = QStringLiteral("C:\\users\\report.txt");
    EXPECT_EQ(TextFromShown(plain).constData(), plain.constData());
}

// ShownText never writes these, so they are text the user typed.
TEST(TextFromShown, LeavesEveryOtherBackslashAsTyped) {
    // Each is a form ShownText does not write: lowercase hex, too few digits, a trailing
    // backslash, \x, or an escape for a character it shows plainly, so each comes back unchanged.
    for (const char* typed : {"\\u0041", "\\u202e", "\\U0000202E", "\\u20", "\\u202", "a\\", "\\x01", "\\U000E004",
                              "\\uFFFF"}) {
        EXPECT_EQ(TextFromShown(QString::fromLatin1(typed)), QString::fromLatin1(typed)) << typed;
    }
}

}  // namespace
