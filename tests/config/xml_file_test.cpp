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
    const auto loaded = LoadNodeFromFile(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(FieldValueOf(NodeChildAt(loaded.get(), 0), "name"), "Home \"sweet\" home");
}

TEST(XmlFile, MissingEmptyAndUnreadableFilesGiveNoRoot) {
    TempFolder folder;
    EXPECT_EQ(LoadNodeFromFile(folder / "missing.xml"), nullptr);
    WriteTextFile(folder / "empty.xml", "");
    EXPECT_EQ(LoadNodeFromFile(folder / "empty.xml"), nullptr);
    EXPECT_EQ(LoadNodeFromFile(folder.Path()), nullptr);  // a folder
}

TEST(XmlFile, ASaveThatCannotCreateTheFileNamesItAndRaises) {
    TempFolder folder;
    const std::string file = folder / "no-such-folder/settings.xml";
    const auto root = NewXmlNode("settings");
    try {
        SaveNodeToFile(root.get(), file);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find("Cannot create file \"" + file + "\""), std::string::npos) << e.Message();
    }
}

}  // namespace
