/*
 * Checks the file layer over the XML tree. A built tree is saved as CRLF-terminated text with one
 * element per line and escaped quotes, and loading that text gives back the same values. Loading a
 * missing file, an empty file or a folder gives a null root instead of an error. A save whose file
 * cannot be created raises EFCreateError, and its message names the path. XmlDataFileProblem
 * returns an empty string for a usable or absent file and a short reason for anything else.
 */
#include "config/xml/xml_file.h"

#include <gtest/gtest.h>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"

namespace {

TEST(XmlFile, SavesTheTextFormAndLoadsItBack) {
    TempFolder folder;
    const std::string file = folder / "favorites.xml";
    const auto root = NewXmlNode("favorites");
    TXMLNode* tab = AppendChildNode(root.get(), "favorite");
    AppendFieldValue(tab, "name", "Home \"sweet\" home");
    AppendFieldValue(tab, "long", "/home/user");
    SaveNodeToFile(root.get(), file);

    EXPECT_EQ(ReadTextFile(file),
              "<favorites>\r\n"
              " <favorite name=\"Home &quot;sweet&quot; home\" long=\"/home/user\" />\r\n"
              "</favorites>\r\n");
    // Reading the file back shows that the &quot; entities written above decode to literal quotes
    // again.
    const auto loaded = LoadNodeFromFile(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(FieldValueOf(NodeChildAt(loaded.get(), 0), "name"), "Home \"sweet\" home");
}

TEST(XmlFile, MissingEmptyAndUnreadableFilesGiveNoRoot) {
    TempFolder folder;
    EXPECT_EQ(LoadNodeFromFile(folder / "missing.xml"), nullptr);
    WriteTextFile(folder / "empty.xml", "");
    EXPECT_EQ(LoadNodeFromFile(folder / "empty.xml"), nullptr);
    // Passing the folder itself shows that a path which exists but cannot be read as a file also
    // gives a null root.
    EXPECT_EQ(LoadNodeFromFile(folder.Path()), nullptr);  // a folder
}

TEST(XmlFile, ASaveThatCannotCreateTheFileNamesItAndRaises) {
    TempFolder folder;
    // The parent folder is never created, so the file cannot be opened for writing.
    const std::string file = folder / "no-such-folder/settings.xml";
    const auto root = NewXmlNode("settings");
    try {
        SaveNodeToFile(root.get(), file);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find("Cannot create file \"" + file + "\""), std::string::npos) << e.Message();
    }
}

TEST(XmlFile, ADamagedFileIsNamedWithTheReason) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::string content;  // written as the file, unless a folder or a pipe stands there
        const char* problem;  // part of the reason; empty for a usable file
    };
    const Case cases[] = {
        {"usable", "<settings>\r\n <alwaysontop value=\"True\" />\r\n</settings>\r\n", ""},
        {"usable, root in capitals", "<SETTINGS/>", ""},
        {"truncated", "<settings>\r\n <alwaysontop value=\"Tr", "ends before its root element is closed"},
        {"random bytes", std::string("\x9c\x01\xfe<\x13\x00\x88\xe2>", 9), "not <settings>"},
        {"random text", "q8#Zr!p&0", "holds no element"},
        {"UTF-16", std::string("\xFF\xFE<\0s\0e\0t\0/\0>\0", 14), "NUL bytes"},
        {"foreign root", "<prefs><tabalignment value=\"1\"/></prefs>", "<prefs>, not <settings>"},
        {"empty", "", "empty"},
    };
    // Every case writes to the same file name, so each case replaces the previous content before
    // it is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextFile(folder / "settings.xml", c.content);
        const std::string problem = XmlDataFileProblem(folder / "settings.xml", "settings");
        // An empty problem must give exactly "", while any other problem only needs to appear
        // somewhere in the reason.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
    // A missing file counts as no problem, unlike a folder standing at the path.
    EXPECT_EQ(XmlDataFileProblem(folder / "missing.xml", "settings"), "");
    EXPECT_EQ(XmlDataFileProblem(folder.Path(), "settings"), "it is a folder");
}

}  // namespace
