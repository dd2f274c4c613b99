#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, CharacterLengthsFollowTheStrictRules) {
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xC3", 1},              // truncated
        {"\xC3x", 1},             // no continuation
        {"\xC0\xAF", 1},          // overlong
        {"\xE0\x80\xAF", 1},      // overlong
        {"\xED\xA0\x80", 1},      // surrogate
        {"\xF4\x90\x80\x80", 1},  // beyond U+10FFFF
        {"\xA9", 1},              // stray continuation
        {"\xFF", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::CharLength(c.text, 0), c.length) << c.text;
    EXPECT_TRUE(utf8::IsValid("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(utf8::IsValid("caf\xE9"));
    EXPECT_EQ(utf8::CharCount("caf\xC3\xA9\xFF"), 5u);
}

TEST(Utf8, Windows1252MapsItsOwnCharactersAboveLatin1) {
    EXPECT_EQ(utf8::FromWindows1252("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(utf8::FromWindows1252("\x80\x85\x9F"), "\xE2\x82\xAC\xE2\x80\xA6\xC5\xB8");
    EXPECT_EQ(utf8::FromWindows1252("\x81"), "\xC2\x81");
}

TEST(Utf8, EncodesCodePointsAndRefusesInvalidOnes) {
    std::string out;
    EXPECT_TRUE(utf8::AppendCodePoint(out, U'A'));
    EXPECT_TRUE(utf8::AppendCodePoint(out, 0x20AC));
    EXPECT_TRUE(utf8::AppendCodePoint(out, 0x1F600));
    EXPECT_FALSE(utf8::AppendCodePoint(out, 0xD800));
    EXPECT_FALSE(utf8::AppendCodePoint(out, 0x110000));
    EXPECT_EQ(out, "A\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// A text from outside cannot turn the sentence it is shown in around, nor hide in it.
TEST(Utf8, ControlsAndDirectionMarksAreShownEscaped) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"2.2.0", "2.2.0"},
        {"2.2\\u202E0.1", "2.2\\u202E0.1"},  // a backslash of the text itself stays as it is
        {"2.2\xE2\x80\xAE" "0.1", "2.2\\u202E0.1"},              // right-to-left override
        {"a\xE2\x81\xA6" "b\xE2\x81\xA9" "c", "a\\u2066b\\u2069c"},  // isolates
        {"\xE2\x80\x8Fx\xD8\x9C", "\\u200Fx\\u061C"},          // marks
        {"\xEF\xBB\xBFx\xE2\x80\x8B", "\\uFEFFx\\u200B"},       // invisible
        {"a\tb\x01\x7F", "a\\u0009b\\u0001\\u007F"},
        {"\xC2\x85", "\\u0085"},                                // C1
        {"\xF3\xA0\x80\x81", "\\U000E0001"},                    // tag
        {"\xC3\xA9\xE2\x82\xAC\xD7\x90", "\xC3\xA9\xE2\x82\xAC\xD7\x90"},  // letters of any script stay
        {"x\xFFy", "x\xEF\xBF\xBDy"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::WithControlsEscaped(c.text), c.shown) << c.text;
}

}  // namespace
