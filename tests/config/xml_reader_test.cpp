/*
 * Checks the lenient XML reader. ReadXmlText turns any text into a tree with lowercased element
 * names and attributes in order, or null when it finds no element. ReadXmlDocument also reports
 * whether the root was closed. Each parameterised case compares a compact dump of the tree, and
 * DecodeXmlValue is checked on its own for entity and character references. A save-and-load round
 * trip through XmlText shows that any value, even invalid UTF-8, comes back unchanged. A deep
 * document checks that reading, writing and freeing it work without recursing.
 */
#include "config/xml/xml_text_reader.h"

#include <gtest/gtest.h>

#include "config/xml/xml_text_writer.h"

namespace {

using namespace std::string_literals;

// A compact picture of a tree: name[attr=value,...](children).
std::string Dump(const TXMLNode* node) {
    // A null tree dumps as "none", which is what the cases expect when the input has no element.
    if (node == nullptr) return "none";
    std::string out = node->Name();
    // Brackets and parentheses are only added when there are fields or children, so a bare element
    // dumps as its name alone, for example "r".
    if (!node->Fields().empty()) {
        out += "[";
        for (std::size_t i = 0; i < node->Fields().size(); ++i) {
            if (i > 0) out += ",";
            out += node->Fields()[i].Name + "=" + node->Fields()[i].Value;
        }
        out += "]";
    }
    if (!node->Children().empty()) {
        out += "(";
        for (std::size_t i = 0; i < node->Children().size(); ++i) {
            if (i > 0) out += " ";
            // Recursing is acceptable here because the parameterised cases are shallow; the
            // deep-nesting test never dumps its tree.
            out += Dump(node->Children()[i].get());
        }
        out += ")";
    }
    return out;
}

// One case: a label that becomes the test name, the input text, and the expected dump.
struct ReadCase {
    std::string what;
    std::string text;
    std::string tree;
};

class XmlReading : public testing::TestWithParam<ReadCase> {};

TEST_P(XmlReading, FollowsTheLenientRules) {
    EXPECT_EQ(Dump(ReadXmlText(GetParam().text).get()), GetParam().tree);
}

// The cases cover text skipped before the root, trees built from cut or badly closed input, and
// attribute lists that stop at the first character that cannot start a name.
INSTANTIATE_TEST_SUITE_P(Structure, XmlReading, testing::Values(
    ReadCase{"empty", "", "none"},
    ReadCase{"only a comment", "<!-- nothing -->\r\n", "none"},
    ReadCase{"only a declaration", "<?xml version=\"1.0\"?>", "none"},
    ReadCase{"only text", "just words", "none"},
    ReadCase{"written form", "<settings>\r\n <alwaysontop value=\"False\" />\r\n</settings>\r\n",
             "settings(alwaysontop[value=False])"},
    ReadCase{"names lowered", "<SETTINGS><AlwaysOnTop Value=\"1\"/></SETTINGS>", "settings(alwaysontop[Value=1])"},
    ReadCase{"prolog passed over",
             "\xEF\xBB\xBFhello<?xml version=\"1.0\"?><!-- c --><!DOCTYPE r [<!ENTITY x \"y>\">]>"
             "<![CDATA[<no/>]]><r a=\"1\"/>", "r[a=1]"},
    ReadCase{"layout free", "\n\n   <r\n\ta = 'x'\r\n  b=\"y\"   >\n\n <c\n/>  </r>", "r[a=x,b=y](c)"},
    ReadCase{"unclosed root", "<r><a/><b><c/>", "r(a b(c))"},
    ReadCase{"truncated tag", "<r><a x=\"1\"/><b y=\"unfinished", "r(a[x=1] b[y=unfinished])"},
    ReadCase{"end tag closes any element", "<r><a></b><c/></r>", "r(a c)"},
    ReadCase{"nothing after the root", "<r/><s/>", "r"},
    ReadCase{"end tag before the root", "</x><r/>", "r"},
    ReadCase{"inner text ignored", "<r>text<!-- c --><?pi x?><![CDATA[<z/>]]><a/>more</r>", "r(a)"},
    ReadCase{"gt inside a value", "<r a=\"1>2\" b='<3'/>", "r[a=1>2,b=<3]"},
    ReadCase{"list ends at a non-name character", "<r a=\"1\" 9b=\"2\" c=\"3\"><d/></r>", "r[a=1](d)"},
    ReadCase{"name without value takes the next one", "<r a b=\"2\"><d/></r>", "r[a=2](d)"},
    ReadCase{"empty element after a valueless attribute", "<r><a b/><c/></r>", "r(a c)"},
    ReadCase{"text cut at NUL", "<r a=\"1\"><b/>\0<c/></r>"s, "r[a=1](b)"},
    ReadCase{"Latin-1 name start", "<r \xC3\xA9t\xC3\xA9=\"x\"/>", "r[\xC3\xA9t\xC3\xA9=x]"}),
    [](const auto& test) {
        std::string name;
        // gtest allows only letters, digits and underscores in a test name, so "gt inside a value"
        // becomes gt_inside_a_value.
        for (const char c : test.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

struct ValueCase {
    std::string raw;
    std::string value;
};

class XmlValues : public testing::TestWithParam<ValueCase> {};

TEST_P(XmlValues, AreDecoded) { EXPECT_EQ(DecodeXmlValue(GetParam().raw), GetParam().value); }

// Only well-formed references to valid code points are replaced; everything else stays as written.
// Tab, CR and LF are each turned into a space before references are read, so "\r\n" becomes two
// spaces, and bytes that are not UTF-8 pass through untouched.
INSTANTIATE_TEST_SUITE_P(Rules, XmlValues, testing::Values(
    ValueCase{"a&lt;b&gt;c&amp;d&apos;e&quot;f", "a<b>c&d'e\"f"},
    ValueCase{"&#65;&#x42;&#x20AC;", "AB\xE2\x82\xAC"},
    ValueCase{"&unknown; & &#; &#x; &#12a; &amp", "&unknown; & &#; &#x; &#12a; &amp"},
    ValueCase{"&#0; &#xD800; &#x110000; &#99999999999;", "&#0; &#xD800; &#x110000; &#99999999999;"},
    ValueCase{"a\tb\rc\nd\r\ne", "a b c d  e"},
    ValueCase{"&#9;&#13;&#10;", "\t\r\n"},                 // references come after the blanking
    ValueCase{"&amp;lt;", "&lt;"},                          // replaced once
    ValueCase{"caf\xC3\xA9", "caf\xC3\xA9"},                // valid UTF-8 kept
    ValueCase{"/tmp/\xFF\xFE caf\xE9 \x80", "/tmp/\xFF\xFE caf\xE9 \x80"},  // and any other bytes
    ValueCase{"\xE9&#233;", "\xE9\xC3\xA9"},
    // Any number of digits, as long as the value is a code point.
    ValueCase{"&#" + std::string(40, '0') + "65;&#x" + std::string(100, '0') + "42;", "AB"},
    ValueCase{"&#" + std::string(60, '9') + "; &#x" + std::string(40, 'F') + ";",
              "&#" + std::string(60, '9') + "; &#x" + std::string(40, 'F') + ";"},
    ValueCase{"&#1114111;&#1114112;", "\xF4\x8F\xBF\xBF&#1114112;"}));

// complete turns true once the root's end tag is reached, even if text follows it, and stays false
// for cut text or text with no root.
TEST(XmlReading, TellsWhetherTheRootWasClosed) {
    EXPECT_TRUE(ReadXmlDocument("<r><a/></r>").complete);
    EXPECT_TRUE(ReadXmlDocument("<r/>trailing").complete);
    EXPECT_FALSE(ReadXmlDocument("<r><a/>").complete);
    EXPECT_FALSE(ReadXmlDocument("<r><a x=\"cut").complete);
    EXPECT_FALSE(ReadXmlDocument("").complete);
}

TEST(XmlReading, FilesDeclaredUtf8KeepTheirText) {
    const auto root = ReadXmlText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xE2\x82\xAC\"/>");
    EXPECT_EQ(FieldValueOf(root.get(), "a"), "\xE2\x82\xAC");
}

// Each value must come back byte for byte, including quotes, existing entity text, line breaks,
// the empty string and bytes that are not UTF-8.
TEST(XmlReading, EveryValueSurvivesASaveAndALoad) {
    const std::vector<std::string> values = {
        "a\"b", "fish & chips", "&amp; &#65; &lt;", "tab\there", "lines\r\nand\nmore\r", "<>'", "", " ",
        "caf\xC3\xA9 \xF0\x9F\x98\x80", "C:\\Documents and Settings\\", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}",
        "/home/user/\xFF\xFE", "Windows-1252 caf\xE9 \x80 and a lone \xC3"};
    const auto root = NewXmlNode("layouts");
    for (const auto& value : values) AppendFieldValue(AppendChildNode(root.get(), "tab"), "name", value);
    // The round trip runs in memory through XmlText, with no file involved.
    const auto reread = ReadXmlText(XmlText(*root));
    ASSERT_EQ(NodeChildCount(reread.get()), static_cast<int>(values.size()));
    for (int i = 0; i < NodeChildCount(reread.get()); ++i) {
        EXPECT_EQ(FieldValueOf(NodeChildAt(reread.get(), i), "name"), values[static_cast<std::size_t>(i)]);
    }
}

// A damaged or hostile file must not crash the program through deep recursion.
TEST(XmlReading, DeepNestingIsReadWrittenAndFreedWithoutRecursion) {
    std::string text;
    // 200000 opening tags with no end tags, each one nested inside the one before.
    for (int i = 0; i < 200000; ++i) text += "<a>";
    auto root = ReadXmlText(text);
    ASSERT_NE(root, nullptr);
    // Freeing the deep tree here makes its destruction part of the test.
    root.reset();

    // Each tag is three characters, so this keeps 3000 levels; the checks below expect one more
    // space of indent per level.
    auto shallower = ReadXmlText(text.substr(0, 3 * 3000));
    const std::string written = XmlText(*shallower);
    EXPECT_TRUE(written.starts_with("<a>\r\n <a>\r\n  <a>\r\n"));
    EXPECT_TRUE(written.ends_with("\r\n </a>\r\n</a>\r\n"));
}

}  // namespace
