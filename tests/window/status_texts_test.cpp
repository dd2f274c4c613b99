/*
 * Checks the status-bar texts built by ObjectsText, SelectionText, DiskFreeText and GroupsText
 * against exact strings. Sizes are expected in the first unit whose threshold the byte count
 * reaches: b below 1024, then kb, mb and gb at 1024, 1048576 and 1073741824. They carry two
 * decimals with the locale's decimal separator. A count of zero or less drops the size part or
 * gives a fixed text.
 */
#include "window/status_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

// The C locale writes a point; the German one writes a comma, and the 1536,00gb case shows that no
// thousands separator is added.
const QLocale kPoint = QLocale::c();
const QLocale kComma(QLocale::German, QLocale::Germany);

// One table row per expectation, so the three size builders share one loop; the lambdas fix the
// object count, selection count or drive name.
struct SizedCase {
    const char* name;
    std::function<std::string(std::int64_t, const QLocale&)> text;
    std::int64_t bytes;
    // Points at kPoint or kComma, so each row picks its separator.
    const QLocale* locale;
    const char* expected;
};

TEST(StatusTexts, SizesTakeTheFirstTierThatFitsWithTheLocalesSeparator) {
    const auto objects = [](std::int64_t bytes, const QLocale& locale) { return ObjectsText(12, bytes, locale); };
    const auto selected = [](std::int64_t bytes, const QLocale& locale) { return SelectionText(2, bytes, locale); };
    const auto free = [](std::int64_t bytes, const QLocale& locale) { return DiskFreeText("usb", bytes, locale); };
    const SizedCase cases[] = {
        {"gb", objects, 3 * 1073741824LL + 536870912LL, &kPoint, "12 objects (3.50gb)"},
        {"gb, comma", objects, 3 * 1073741824LL + 536870912LL, &kComma, "12 objects (3,50gb)"},
        {"just a gb", objects, 1073741824LL, &kComma, "12 objects (1,00gb)"},
        {"no thousands separator", objects, 1536LL * 1073741824LL, &kComma, "12 objects (1536,00gb)"},
        {"exactly a mb", objects, 1048576, &kPoint, "12 objects (1.00mb)"},
        {"a byte short of a mb", objects, 1048575, &kComma, "12 objects (1024,00kb)"},
        {"a byte short of a gb", objects, 1073741823LL, &kPoint, "12 objects (1024.00mb)"},
        {"a byte over a mb", objects, 1048577, &kPoint, "12 objects (1.00mb)"},
        {"rounded", objects, 1024 + 5, &kPoint, "12 objects (1.00kb)"},
        {"exactly a kb", objects, 1024, &kComma, "12 objects (1,00kb)"},
        {"a byte over a kb", objects, 1025, &kPoint, "12 objects (1.00kb)"},
        {"just under a kb", objects, 1023, &kComma, "12 objects (1023b)"},
        {"largest count", objects, INT64_MAX, &kPoint, "12 objects (8589934592.00gb)"},
        {"one byte", objects, 1, &kPoint, "12 objects (1b)"},
        {"nothing", objects, 0, &kPoint, "12 objects"},
        {"negative", objects, -5, &kPoint, "12 objects"},
        {"selection mb", selected, 1572864, &kComma, "2 selected (1,50mb) of "},
        {"selection exactly a kb", selected, 1024, &kPoint, "2 selected (1.00kb) of "},
        {"selection just under a kb", selected, 1023, &kPoint, "2 selected (1023b) of "},
        {"selection b", selected, 7, &kPoint, "2 selected (7b) of "},
        {"selection of folders", selected, 0, &kPoint, "2 selected of "},
        {"free gb", free, 12LL * 1073741824LL + 365072220LL, &kComma, "usb 12,34gb free"},
        {"free kb", free, 1048575, &kPoint, "usb 1024.00kb free"},
        {"free exactly a kb", free, 1024, &kPoint, "usb 1.00kb free"},
        {"free exactly a gb", free, 1073741824LL, &kPoint, "usb 1.00gb free"},
        {"free b", free, 512, &kPoint, "usb 512b free"},
        {"full", free, 0, &kPoint, "usb full"},
        {"unreadable", free, -1, &kComma, ""},
    };
    // Worked tier example: 1048575 bytes is below 1048576, so it stays in kb as 1048575/1024 ≈
    // 1023.999, which rounds to 1024.00kb rather than 1.00mb.
    for (const SizedCase& c : cases) {
        // Tags any failure with the row's name, since one test covers every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text(c.bytes, *c.locale), c.expected);
    }
}

// Only 1 takes the singular; 0 is plural, and the text always starts with a space to follow
// another status text.
TEST(StatusTexts, OneGroupIsSingularAndEveryOtherCountPlural) {
    EXPECT_EQ(GroupsText(1), " in 1 group");
    EXPECT_EQ(GroupsText(3), " in 3 groups");
    EXPECT_EQ(GroupsText(0), " in 0 groups");
}

}  // namespace
