/*
 * Checks ReadProfileString(text, section, key) against a table of texts. It matches section and
 * key names in any case, trims blanks, skips a byte order mark and strips only a matched pair of
 * quotes. It takes the first matching key across every section of that name, and it caps values at
 * 2047 characters.
 */
#include "platform/framework/profile_string.h"

#include <gtest/gtest.h>

namespace {

// An expected value of nullopt means the key was not found, as distinct from an empty value that
// was found.
struct ProfileCase {
    const char* name;
    const char* text;
    std::optional<std::string> expected;
};

const ProfileCase kCases[] = {
    {"plain", "[kivroFile]\nVERSION=2.1.3\n", "2.1.3"},
    {"names in any case, blanks and CR LF", "  [ KIVROFILE ]\r\n  version =  2.1.3  \r\n", "2.1.3"},
    {"byte order mark", "\xEF\xBB\xBF[kivroFile]\nVERSION=2.1.3", "2.1.3"},
    {"quotes dropped", "[kivroFile]\nVERSION=\" 2.1.3 \"\n", " 2.1.3 "},
    {"unmatched quote kept", "[kivroFile]\nVERSION=\"2.1.3\n", "\"2.1.3"},
    {"empty value is found", "[kivroFile]\nVERSION=\n", ""},
    {"first key wins", "[kivroFile]\nVERSION=1\nVERSION=2\n", "1"},
    {"key of another section", "[other]\nVERSION=2.1.3\n[kivroFile]\nX=1\n", std::nullopt},
    {"key before any section", "VERSION=2.1.3\n[kivroFile]\n", std::nullopt},
    {"comment", "[kivroFile]\n;VERSION=2.1.3\n", std::nullopt},
    {"second section of that name", "[kivroFile]\nX=1\n[a]\n[kivroFile]\nVERSION=3\n", "3"},
    {"an error page", "<html><body>Not Found</body></html>", std::nullopt},
    {"empty text", "", std::nullopt},
};

TEST(ProfileString, ReadsValuesAsTheWindowsReaderDoes) {
    for (const ProfileCase& c : kCases) {
        EXPECT_EQ(ReadProfileString(c.text, "kivroFile", "VERSION"), c.expected) << c.name;
    }
}

// A 3000-character value comes back cut to its first 2047 characters.
TEST(ProfileString, CutsLongValuesAfter2047Characters) {
    const std::string text = "[kivroFile]\nVERSION=" + std::string(3000, '7') + "\n";
    EXPECT_EQ(ReadProfileString(text, "kivroFile", "VERSION"), std::string(2047, '7'));
}

}  // namespace
