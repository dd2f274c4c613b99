/*
 * Checks that LoadFilterHistory turns a file's bytes into UTF-8 entries, one per line, from every
 * accepted encoding, and that SaveFilterHistory writes entries as UTF-16 little-endian with a mark
 * that reads back to the same list. Each case writes its bytes into a fresh TempFolder, calls the
 * function and compares the entries or the bytes on disk. A damaged file must raise an Exception
 * with one fixed message naming the file. Failing paths must raise: an Exception on reading, an
 * EFCreateError on writing.
 */
#include "config/filter_history.h"

#include <gtest/gtest.h>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"

namespace {

using Entries = std::vector<std::string>;

// The literal's bytes, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N - 1 drops the NUL that ends the literal, and the length form keeps embedded NULs that a
    // plain const char* constructor would stop at. For example, Bytes("a\0b") has N = 4 and gives
    // the three bytes a, NUL, b.
    return std::string(literal, N - 1);
}

// Both byte orders with marks, a pair outside the basic plane, UTF-8 with and without its mark,
// and Windows-1252 are covered. A lone leading 0xFF is not taken as a mark. A file holding only
// the mark gives the same empty list as an empty file.
TEST(FilterHistory, ReadsEveryAcceptedEncoding) {
    const struct {
        const char* name;
        std::string bytes;
        Entries entries;
    } cases[] = {
        {"UTF-16 LE with its mark", Bytes("\xFF\xFE*\0.\0t\0x\0t\0\r\0\n\0\xE9\0\r\0\n\0"),
         {"*.txt", "\xC3\xA9"}},
        {"UTF-16 BE with its mark", Bytes("\xFE\xFF\0*\0.\0c\0\r\0\n\x20\xAC\0\n"), {"*.c", "\xE2\x82\xAC"}},
        {"UTF-16 LE outside the basic plane", Bytes("\xFF\xFE\x3D\xD8\x00\xDE"), {"\xF0\x9F\x98\x80"}},
        {"a tab in an entry", "*.a\tb\r\n", {"*.a\tb"}},
        {"a lone 0xFF in Windows-1252", "\xFF*\r\n", {"\xC3\xBF*"}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF*.txt\r\n\xC3\xA9*\r\n", {"*.txt", "\xC3\xA9*"}},
        {"UTF-8 without a mark", "*.txt\n\xC3\xA9*\n", {"*.txt", "\xC3\xA9*"}},
        {"Windows-1252 without a mark", "*.txt\r\n\xE9t\xE9\r\n\x80\r\n",
         {"*.txt", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"}},
        {"only the mark", "\xFF\xFE", {}},
        {"an empty file", "", {}},
    };
    // Each case gets its own TempFolder, so no file left by an earlier case can be read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteTextFile(folder / "filters.dat", c.bytes);
        EXPECT_EQ(LoadFilterHistory(folder / "filters.dat"), c.entries);
    }
}

// A write cut short or a file that is not the history: nothing of it may become an entry, and the
// error names the file so that it can be kept before the next save replaces it.
TEST(FilterHistory, ADamagedFileRaisesAndGivesNoEntries) {
    // Every case is either cut inside a mark or a code unit, or holds bytes no accepted encoding
    // allows. Examples are NUL runs, a surrogate without its partner, or an executable header.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"one byte of the UTF-16 mark", "\xFF"},
        {"one byte of the big-endian mark", "\xFE"},
        {"two bytes of the UTF-8 mark", "\xEF\xBB"},
        {"an odd last byte", Bytes("\xFF\xFE" "a\0b")},
        {"a lone surrogate", Bytes("\xFF\xFE\x00\xD8\r\0\n\0a\0")},
        {"a high surrogate at the end", Bytes("\xFF\xFE" "a\0\x3D\xD8")},
        {"zero bytes after a crash", Bytes("\xFF\xFE*\0\r\0\n\0\0\0\0\0")},
        {"zero bytes without a mark", Bytes("\0\0\0\0")},
        {"a binary file", Bytes("\x7F" "ELF\x02\x01\x01\0\0\0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string file = folder / "filters.dat";
        WriteTextFile(file, c.bytes);
        // If LoadFilterHistory returns at all, the case fails, and the parsed list is printed so
        // the wrong reading can be seen. An exception of another type escapes the catch and fails
        // the test.
        try {
            const Entries entries = LoadFilterHistory(file);
            ADD_FAILURE() << "taken as " << testing::PrintToString(entries);
        } catch (const Exception& e) {
            // The whole message is compared, not just the file name.
            EXPECT_EQ(e.Message(), file + " cannot be read: it is damaged.");
        }
    }
}

// CR LF, a lone CR and a lone LF each end one entry, and a break at the very end adds no empty
// entry. Tracing "a\r\r\n": the CR ends "a", then the CR LF ends an empty entry, giving {"a", ""}.
TEST(FilterHistory, SplitsAtEveryKindOfLineBreak) {
    const struct {
        std::string text;
        Entries entries;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},  // empty entries are kept, and the last may lack a break
        {"a\n\rb", {"a", "", "b"}},      // LF CR is two breaks
        {"a\r\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a", {"a"}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        WriteTextFile(folder / "filters.dat", c.text);
        // There is no SCOPED_TRACE here, so the input text is streamed into the failure message
        // instead.
        EXPECT_EQ(LoadFilterHistory(folder / "filters.dat"), c.entries) << testing::PrintToString(c.text);
    }
}

// Every entry, the last included, is followed by CR LF. The empty entry is a bare break, and the
// repeated "*.txt" is kept rather than merged.
TEST(FilterHistory, WritesUtf16LittleEndianWithAMarkAndReadsItBack) {
    TempFolder folder;
    const Entries entries = {"*.txt", "", "\xC3\xA9*", "\xF0\x9F\x98\x80", "*.txt"};
    SaveFilterHistory(folder / "filters.dat", entries);
    EXPECT_EQ(ReadTextFile(folder / "filters.dat"),
              Bytes("\xFF\xFE*\0.\0t\0x\0t\0\r\0\n\0\r\0\n\0\xE9\0*\0\r\0\n\0\x3D\xD8\x00\xDE\r\0\n\0"
                    "*\0.\0t\0x\0t\0\r\0\n\0"));
    EXPECT_EQ(LoadFilterHistory(folder / "filters.dat"), entries);
}

// Saving an empty list still writes a file, holding the mark alone, over the earlier content
// rather than leaving it.
TEST(FilterHistory, AnEmptyListReplacesTheOldFileWithTheMarkAlone) {
    TempFolder folder;
    SaveFilterHistory(folder / "filters.dat", {"*.txt"});
    SaveFilterHistory(folder / "filters.dat", {});
    EXPECT_EQ(ReadTextFile(folder / "filters.dat"), "\xFF\xFE");
    EXPECT_EQ(LoadFilterHistory(folder / "filters.dat"), Entries{});
}

// Only that the message contains the path is checked, not its wording. Read errors are caught as
// Exception and write errors as EFCreateError.
TEST(FilterHistory, ErrorsNameTheFile) {
    TempFolder folder;
    const std::string unreadable = folder / "missing.dat";
    const std::string unwritable = folder / "no-such-folder/filters.dat";
    try {
        LoadFilterHistory(unreadable);
        ADD_FAILURE() << "no error on reading";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(unreadable), std::string::npos) << e.Message();
    }
    try {
        SaveFilterHistory(unwritable, {"*.txt"});
        ADD_FAILURE() << "no error on writing";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find(unwritable), std::string::npos) << e.Message();
    }
}

}  // namespace
