/*
 * Checks three shell helpers. WordWrap runs through a table of text, width and expected result.
 * DriveNumber is tried with upper and lower case letters. EmptyRecycleBin runs against a home
 * trash placed in a temporary folder through XDG_DATA_HOME, with the volume list set to empty so
 * that only that trash is involved.
 */
#include "platform/shell/shell_utils.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <filesystem>

#include "platform/shell/trash.h"
#include "support/temp_folder.h"

namespace {

struct WrapCase {
    std::string text;
    int width;
    std::string wrapped;
};

// Lets gtest name a failing case by its text and width instead of dumping the struct's bytes.
void PrintTo(const WrapCase& c, std::ostream* out) { *out << "'" << c.text << "' at " << c.width; }

class WordWrapping : public testing::TestWithParam<WrapCase> {};

TEST_P(WordWrapping, BreaksAtTheLastBlankThatFits) {
    EXPECT_EQ(WordWrap(GetParam().text, GetParam().width), GetParam().wrapped);
}

// 45 characters with blanks at positions 10 and 30.
const std::string kFortyFive = "123456789 1234567890123456789 123456789012345";

// Lines end in "\r\n" after the last blank that fits, and the blank stays on the line it ends. A
// width of zero or less leaves the text unchanged. The width counts characters, not bytes: "été "
// is 4 characters but 7 bytes and fits in 6. A text of exactly the width still gets a break after
// its final blank.
INSTANTIATE_TEST_SUITE_P(Cases, WordWrapping, testing::Values(
    WrapCase{"short text", 40, "short text"},
    WrapCase{"", 40, ""},
    WrapCase{kFortyFive, 40, kFortyFive.substr(0, 30) + "\r\n" + kFortyFive.substr(30)},
    WrapCase{std::string(39, 'x') + " ", 40, std::string(39, 'x') + " \r\n"},  // exactly the width
    WrapCase{"aaaa  bb cc", 5, "aaaa \r\n bb \r\ncc"},        // the second blank starts the next line
    WrapCase{"one two three", 4, "one \r\ntwo \r\nthre\r\ne"},
    WrapCase{"abcdefghij", 4, "abcd\r\nefgh\r\nij"},   // no blank: broken at the width
    WrapCase{"a\tb c\nd e", 4, "a\tb \r\nc\nd \r\ne"},  // tabs and line breaks are ordinary
    WrapCase{"any text", 0, "any text"},
    WrapCase{"any text", -3, "any text"},
    WrapCase{"\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu", 6, "\xC3\xA9t\xC3\xA9 \r\nd\xC3\xA9j\xC3\xA0 \r\nvu"}));

// The expected values are the letter's place in the alphabet: 'A' and 'a' both give 1, and 'Z'
// gives 26.
TEST(DriveNumber, IsTheLetterCodeAndThirtyOne) {
    EXPECT_EQ(DriveNumber('A'), 1);
    EXPECT_EQ(DriveNumber('a'), 1);
    EXPECT_EQ(DriveNumber('C'), 3);
    EXPECT_EQ(DriveNumber('c'), 3);
    EXPECT_EQ(DriveNumber('Z'), 26);
}

TEST(EmptyRecycleBin, EmptiesTheTrashWithoutAsking) {
    TempFolder data;
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    // No volume roots, so only the trash under the temporary data folder can be emptied.
    trash::SetVolumeRootsSource([] { return std::vector<std::string>{}; });
    MakeFolders(data / "Trash/files");
    MakeFolders(data / "Trash/info");
    WriteTextFile(data / "Trash/files/old.txt", "old");
    WriteTextFile(data / "Trash/info/old.txt.trashinfo", "[Trash Info]\n");

    EmptyRecycleBin();
    // The checks wait until the global thread pool has no work left.
    QThreadPool::globalInstance()->waitForDone();

    EXPECT_TRUE(std::filesystem::is_empty(data / "Trash/files"));
    EXPECT_TRUE(std::filesystem::is_empty(data / "Trash/info"));
    // Restores the default source so that later tests see the real volumes again.
    trash::SetVolumeRootsSource(nullptr);
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
