#include "window/mask.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "window/glob_expectation.h"
#include "window/mask_reference.h"

namespace {

struct MatchCase {
    std::string pattern;
    std::string name;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << "'" << c.pattern << "' on '" << c.name << "'";
}

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class MaskMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(MaskMatching, GivesTheExpectedResultAndAgreesWithTheResumePointSearch) {
    const MatchCase& c = GetParam();
    const TMask mask(c.pattern);
    EXPECT_EQ(mask.Matches(c.name), c.matches);
    EXPECT_EQ(ExpectedMaskMatch(c.pattern, c.name), c.matches);
    // The old search is exponential on the long pathological names.
    if (c.name.size() <= 20) {
        EXPECT_EQ(ReferenceMatches(mask.Pieces(), c.name), c.matches);
    }
}

INSTANTIATE_TEST_SUITE_P(Wildcards, MaskMatching, testing::Values(
    MatchCase{"*", "", true},
    MatchCase{"*", "any name.txt", true},
    MatchCase{"", "", true},
    MatchCase{"", "a", false},
    MatchCase{"abc*", "ABCDEF", true},
    MatchCase{"abc*", "abc", true},
    MatchCase{"abc", "abcd", false},
    MatchCase{"a?", "a", false},
    MatchCase{"a?", "ab", true},
    MatchCase{"*?", "", true},          // "?" after "*" is dropped
    MatchCase{"a*?b", "ab", true},
    MatchCase{"?*", "", false},
    MatchCase{"[a-c]x", "Bx", true},
    MatchCase{"[!a-c]x", "dx", true},
    MatchCase{"[!a-c]x", "ax", false},
    MatchCase{"[!a-c]x", "x", false},
    MatchCase{"[c-a]", "C", true},      // a descending range adds nothing
    MatchCase{"[c-a]", "A", false},
    MatchCase{"[a-c-e]", "D", true},    // the second range starts at the last single character
    MatchCase{"[a-]]", "[", true},      // "]" ends the range "A".."]"
    MatchCase{"*ab", "aab", true},      // needs a resume point
    MatchCase{"*a*b", "xaxb", true},
    MatchCase{"*a*b", "xbxa", false},
    MatchCase{"*.txt", "notes.TXT", true},
    MatchCase{"*.txt", "notes.txt.bak", false},
    MatchCase{"*abcdefghijklmnopqrst*", std::string(30, 'x') + "ABCDEFGHIJKLMNOPQRST" + "yy", true},
    MatchCase{"*abcdefghijklmnopqrst*", std::string(30, 'x') + "ABCDEFGHIJKLMNOPQRSx" + "yy", false},
    MatchCase{"*abcdefghijklmnopqrst", "abcdefghijklmnopqrs abcdefghijklmnopqrst", true},
    MatchCase{"*a*a*a*a*a*a*a*a*b*", std::string(40, 'a'), false},
    MatchCase{"*a*a*a*a*a*a*a*a*b*", std::string(40, 'a') + "b", true}));

// Only a-z fold; bytes from 128 up and other ASCII punctuation must be equal.
INSTANTIATE_TEST_SUITE_P(LetterCase, MaskMatching, testing::Values(
    MatchCase{"ABC", "abc", true},
    MatchCase{"{", "[", false},
    MatchCase{"@", "`", false},
    MatchCase{"\xC3\xA9", "\xC3\x89", false},   // é and É differ
    MatchCase{"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", true}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

// A UTF-8 sequence is one character; a byte of a broken sequence is a character of its own.
INSTANTIATE_TEST_SUITE_P(Utf8, MaskMatching, testing::Values(
    MatchCase{"caf?", "caf\xC3\xA9", true},            // "?" takes é whole
    MatchCase{"caf??", "caf\xC3\xA9", false},
    MatchCase{"?", "\xF0\x9F\x98\x80", true},          // a four-byte character
    MatchCase{"*\xC3\xA9*", "Caf\xC3\xA9 noir", true},  // exact multi-byte piece found by a scan
    MatchCase{"*\xA9*", "\xC2\xA9", false},            // a scan never stops inside a character
    MatchCase{"*\xA9", "x\xA9", true},                 // a lone continuation byte is a character
    MatchCase{"a?b", "a\xE9" "b", true},                // an invalid byte is one character
    MatchCase{"[!a]", "\xC3\xA9", true},               // not in the set: a negated set takes it
    MatchCase{"[a\xC3\xA9]", "\xC3\xA9", false},       // multi-byte characters never join a set
    MatchCase{"[\xE9]", "\xE9", true},                 // a lone high byte does
    MatchCase{"[\xE9]", "\xC3\xA9", false},
    MatchCase{"\xC3", "\xC3", true},                   // a truncated sequence: its bytes stand alone
    MatchCase{"\xC3?", "\xC3\xA9", false},
    MatchCase{"*?x*", "\xE2\x82\xACx", true}),
    [](const auto& test) { return "utf8_" + std::to_string(test.index); });

struct ErrorCase {
    std::string pattern;
    int position;
};

class MaskErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(MaskErrors, NameThePatternAndTheBytePosition) {
    const ErrorCase& c = GetParam();
    try {
        TMask mask(c.pattern);
        FAIL() << "no error for '" << c.pattern << "'";
    } catch (const EMaskException& e) {
        EXPECT_EQ(e.Message(), "'" + c.pattern + "' is an invalid mask at (" + std::to_string(c.position) + ")");
    }
    EXPECT_EQ(ExpectedMaskMatch(c.pattern, ""), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Positions, MaskErrors, testing::Values(
    ErrorCase{"[", 2},
    ErrorCase{"[-a]", 2},
    ErrorCase{"[]", 2},
    ErrorCase{"[!]", 3},
    ErrorCase{"[a", 3},
    ErrorCase{"[a-]", 5},                       // "]" is the range's end, the set never closes
    ErrorCase{"x[a-", 5},                       // "-" as the last byte leaves the set open
    ErrorCase{"[\xC3\xA9]", 4},                 // holds no single-byte character: empty
    ErrorCase{Repeat("*a", 31), 62},            // the 31st piece after a "*"
    ErrorCase{Repeat("*a", 30) + "*", 62},      // the end piece is the 31st
    ErrorCase{Repeat("*\xC3\xA9", 31), 93},     // the last byte of the 31st character
    ErrorCase{Repeat("*a", 31) + "[", 64},      // errors in a set come first
    ErrorCase{"%s%d%n [", 9}));                // the pattern is never read as a format

TEST(Mask, ThirtyPiecesAfterAStarCompile) {
    const TMask mask(Repeat("*a", 30));
    EXPECT_TRUE(mask.Matches(std::string(30, 'a')));
    EXPECT_FALSE(mask.Matches(std::string(29, 'a')));
}

TEST(Mask, PiecesFollowTheCompileRules) {
    const TMask mask("*?a[!b-c]\xC3\xA9*");
    const auto& pieces = mask.Pieces();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(pieces[0].ScanAhead);
    EXPECT_EQ(pieces[0].Kind, mpLiteral);
    EXPECT_EQ(pieces[0].Literal, 'A');
    EXPECT_EQ(pieces[1].Kind, mpCharSet);
    EXPECT_TRUE(pieces[1].Negated);
    EXPECT_TRUE(pieces[1].HasChar('B') && pieces[1].HasChar('C') && !pieces[1].HasChar('b'));
    EXPECT_EQ(pieces[2].Kind, mpMultiByte);
    EXPECT_EQ(pieces[2].SequenceLength, 2);
    EXPECT_EQ(pieces[3].Kind, mpLiteral);  // the end piece
    EXPECT_EQ(pieces[3].Literal, 0);
    EXPECT_TRUE(pieces[3].ScanAhead);
}

TEST(Mask, ReinitializeKeepsThePreviousPatternAfterAnyError) {
    TMask mask("*.txt");
    for (const std::string& bad : {std::string("[a"), std::string("[]"), Repeat("*a", 31), Repeat("*b", 30) + "*"}) {
        EXPECT_THROW(mask.Reinitialize(bad), EMaskException) << bad;
        EXPECT_TRUE(mask.Matches("notes.txt")) << bad;
        EXPECT_FALSE(mask.Matches("notes.doc")) << bad;
        EXPECT_EQ(mask.PieceCount(), 5) << bad;
    }
    mask.Reinitialize("*.doc");
    EXPECT_TRUE(mask.Matches("notes.doc"));
    EXPECT_FALSE(mask.Matches("notes.txt"));
}

TEST(Mask, ThePathologicalPatternIsCheapForTheMatcherButNotForTheOldSearch) {
    const TMask mask("*a*a*a*a*a*a*a*a*b*");
    const std::string name(24, 'a');
    std::uint64_t steps = 0;
    EXPECT_FALSE(ReferenceMatches(mask.Pieces(), name, &steps));
    EXPECT_GT(steps, 1'000'000u);  // grows as name length to the eighth power
    EXPECT_FALSE(mask.Matches(std::string(4000, 'a')));
}

struct RandomText {
    std::mt19937 random{20261214};

    std::string From(const std::vector<std::string>& parts, std::size_t minCount, std::size_t maxCount) {
        std::string out;
        const std::size_t count = minCount + random() % (maxCount - minCount + 1);
        for (std::size_t i = 0; i < count; ++i) out += parts[random() % parts.size()];
        return out;
    }
};

const std::vector<std::string> kPatternParts = {
    "*", "*", "?", "a", "b", "A", "B", ".", "[a-b]", "[!a]", "[b-a]", "\xC3\xA9", "\xA9", "\xC3", "x", "[\xE9x]",
    "[x-a-b]", "[!b-]]", "[a\xC3\xA9.]", "[A-b]", "[x-\xC3\xA9" "a]"};
const std::vector<std::string> kNameParts = {
    "a", "b", "A", "B", ".", "x", "\xC3\xA9", "\xC2\xA9", "\xA9", "\xE9", "\xC3"};

// Random patterns and names over a small alphabet, where the old search is cheap: the matcher
// must give exactly its result, and the result worked out from the pattern text apart from the
// mask's compiler.
TEST(Mask, AgreesWithTheResumePointSearchOnRandomPatterns) {
    RandomText text;
    for (int round = 0; round < 200000; ++round) {
        const std::string pattern = text.From(kPatternParts, 0, 8);
        const std::string name = text.From(kNameParts, 0, 9);
        const TMask mask(pattern);
        const bool matches = mask.Matches(name);
        ASSERT_EQ(matches, ReferenceMatches(mask.Pieces(), name))
            << "pattern '" << pattern << "' name '" << name << "'";
        ASSERT_EQ(matches, ExpectedMaskMatch(pattern, name)) << "pattern '" << pattern << "' name '" << name << "'";
    }
}

// Longer names, so that the word-at-a-time scans and their overlapping last blocks are used.
TEST(Mask, AgreesWithTheResumePointSearchOnLongNames) {
    RandomText text;
    const std::vector<std::string> literalParts = {"a", "b", "A", "x", ".", "ab", "xa", "\xC3\xA9"};
    int compared = 0;
    for (int round = 0; round < 40000; ++round) {
        std::string pattern;
        const std::size_t stars = 1 + text.random() % 3;
        for (std::size_t star = 0; star < stars; ++star) pattern += "*" + text.From(literalParts, 1, 4);
        if (text.random() % 2 == 0) pattern += "*";
        const std::string name = text.From(kNameParts, 8, 48);
        const TMask mask(pattern);
        const bool matches = mask.Matches(name);
        ASSERT_EQ(matches, ExpectedMaskMatch(pattern, name)) << "pattern '" << pattern << "' name '" << name << "'";
        try {
            const bool expected = ReferenceMatches(mask.Pieces(), name, nullptr, 200000);
            ASSERT_EQ(matches, expected) << "pattern '" << pattern << "' name '" << name << "'";
            ++compared;
        } catch (const std::runtime_error&) {
            // too costly for the old search: nothing to compare with
        }
    }
    EXPECT_GT(compared, 30000);
}

}  // namespace
