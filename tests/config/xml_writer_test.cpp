/*
 * Checks the text writer and the tree helpers. XmlText writes one element per CRLF line, indents
 * each level by one space, and self-closes an element that has no children. Element names are
 * lowercased when created, but attribute names keep their case. Bool, int, string and empty
 * TXmlValue values become text, and a repeated attribute name is appended rather than replaced.
 * Lookups work by index or by exact attribute name.
 */
#include "config/xml/xml_text_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlWriter, ARootWithoutChildrenIsOneLine) {
    const auto root = NewXmlNode("Layouts");
    // Even the root is lowercased, and a childless root is written as a single self-closed line.
    EXPECT_EQ(XmlText(*root), "<layouts />\r\n");
}

TEST(XmlWriter, WritesOneElementPerLineIndentedByLevel) {
    const auto root = NewXmlNode("settings");
    // false is written as "False" and true as "True", as the expected text below shows.
    AppendFieldValue(AppendChildNode(root.get(), "AlwaysOnTop"), "value", false);
    TXMLNode* group = AppendChildNode(root.get(), "group");
    TXMLNode* item = AppendChildNode(group, "item");
    AppendFieldValue(item, "Name", "C:\\Temp");
    AppendFieldValue(item, "count", -42);
    AppendFieldValue(item, "empty", TXmlValue{});
    AppendFieldValue(item, "on", true);
    AppendFieldValue(item, "text", std::string("plain"));
    EXPECT_EQ(XmlText(*root),
              "<settings>\r\n"
              " <alwaysontop value=\"False\" />\r\n"
              " <group>\r\n"
              "  <item Name=\"C:\\Temp\" count=\"-42\" empty=\"\" on=\"True\" text=\"plain\" />\r\n"
              " </group>\r\n"
              "</settings>\r\n");
}

TEST(XmlWriter, AnAttributeOfTheSameNameIsAppendedAgain) {
    const auto root = NewXmlNode("r");
    AppendFieldValue(root.get(), "a", 1);
    AppendFieldValue(root.get(), "a", 2);
    EXPECT_EQ(XmlText(*root), "<r a=\"1\" a=\"2\" />\r\n");
}

TEST(XmlWriter, EscapesOnlyQuoteAmpersandTabAndLineBreaks) {
    const struct {
        std::string value;
        std::string written;
    } cases[] = {
        {"a\"b", "a&quot;b"},
        {"fish & chips", "fish &amp; chips"},
        {"&amp;", "&amp;amp;"},
        {"a\tb", "a&#9;b"},
        {"line1\r\nline2\n", "line1&#13;&#10;line2&#10;"},
        {"<tag> 'quoted' >", "<tag> 'quoted' >"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"C:\\Program Files\\x", "C:\\Program Files\\x"},
    };
    // Text that is already escaped is escaped again, so "&amp;" becomes "&amp;amp;", while < > and
    // ' are left as they are inside the double-quoted value.
    for (const auto& c : cases) EXPECT_EQ(EscapeXmlValue(c.value), c.written) << c.value;
}

TEST(XmlWriter, TreeOperationsAnswerByPositionAndExactName) {
    const auto root = NewXmlNode("ROOT");
    EXPECT_EQ(root->Name(), "root");
    AppendChildNode(root.get(), "First");
    AppendChildNode(root.get(), "second");
    EXPECT_EQ(NodeChildCount(root.get()), 2);
    EXPECT_EQ(NodeChildAt(root.get(), 0)->Name(), "first");
    // An index that is out of range on either side gives null instead of failing.
    EXPECT_EQ(NodeChildAt(root.get(), -1), nullptr);
    EXPECT_EQ(NodeChildAt(root.get(), 2), nullptr);
    AppendFieldValue(root.get(), "Value", "x");
    AppendFieldValue(root.get(), "value", "");
    // Lookup is case-sensitive, so "value" finds the second field (index 1) and "VALUE" finds
    // none; reading a missing field gives "".
    EXPECT_EQ(FieldIndexOf(root.get(), "value"), 1);
    EXPECT_EQ(FieldIndexOf(root.get(), "VALUE"), -1);
    EXPECT_EQ(FieldValueOf(root.get(), "Value"), "x");
    EXPECT_EQ(FieldValueOf(root.get(), "missing"), "");
}

}  // namespace
