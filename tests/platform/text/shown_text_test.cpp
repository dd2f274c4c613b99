#include "platform/text/shown_text.h"

#include <gtest/gtest.h>

#include "platform/text/utf8.h"

namespace {

// A name is shown with the same escapes as any other text from outside.
TEST(ShownText, WritesOutWhatTheByteTextWouldAndSharesPlainNames) {
    const std::string texts[] = {
        "report.txt",
        "rtl\xE2\x80\xAEtxt.exe",                       // the override that hides ".exe"
        "two\nrows", "tab\there\x01\x7F",
        "\xC2\x85\xC2\xAD|\xD8\x9C|\xE1\xA0\x8E",        // C1, soft hyphen, Arabic mark, Mongolian separator
        "a\xE2\x81\xA6" "b\xE2\x81\xA9" "c\xE2\x80\x8B", // isolates, zero width space
        "x\xEF\xBB\xBFy\xEF\xBF\xB9",                   // byte order mark, annotation anchor
        "\xF3\xA0\x80\x81\xF3\xA0\x81\xA1",              // tags
        "\xF3\xA0\x84\x80",                             // a variation selector beyond the tags stays
        "\xC3\xA9\xE2\x82\xAC\xD7\x90\xF0\x9F\x98\x80\xE2\x80\x90",  // letters, emoji, a hyphen stay
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(ShownText(QString::fromUtf8(text)).toStdString(), utf8::WithControlsEscaped(text)) << text;
    }
    const QString plain = QStringLiteral("report.txt");
    EXPECT_EQ(ShownText(plain).constData(), plain.constData());
    EXPECT_EQ(ShownText(QString(QChar(0xDB40))), QString(QChar(0xDB40)));  // a lone half stays as it is
}

}  // namespace
