/*
 * Tests for the preference store TKivroPrefs. Init writes a default file only when none exists.
 * Load reads the elements under a "preferences" root into named entries as text. The typed readers
 * InactiveBrowserColor and TabAlignment convert that text when asked and fall back when it does
 * not convert. During a load, a value that cannot be converted keeps its earlier value and is
 * listed in ReplacedValues, prefixed by the file path, instead of being shown as a message. Apply
 * and the free InactivePaneColor reach the window through the globals Browsers, ActiveBrowserIdx
 * and Prefs, which the tests set and reset themselves.
 */
#include "config/prefs_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "support/recorded_messages.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"
#include "window/main_form.h"

namespace {

// The exact bytes Init writes on a first run: CRLF line ends, a one-space indent, lower-case
// element names, and a value and a value2 attribute on every entry. The comparison is byte for
// byte, so any change to the writer's layout must be made here too.
constexpr const char* kFirstRunPrefs =
    "<preferences>\r\n"
    " <inactivebrowsercolor value=\"15658734\" value2=\"\" />\r\n"
    " <newtabdefaultfolder value=\"My Computer\" value2=\"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\" />\r\n"
    " <defaultlayout value=\"\" value2=\"\" />\r\n"
    " <tabalignment value=\"0\" value2=\"\" />\r\n"
    "</preferences>\r\n";

// Wraps a C string as the text alternative of TPrefValue, so expectations compare against text and
// not against an integer alternative.
TPrefValue Text(const char* text) { return std::string(text); }

// The value set before Init is discarded, so Init resets the entries and DefaultLayout reads
// empty. A second Init on an existing file must not rewrite it, which the hand-written
// "<preferences />" surviving unchanged shows.
TEST(PrefsStore, FirstRunWritesTheDefaultsAndALaterRunLeavesTheFileAlone) {
    TempFolder folder;
    const std::string file = folder / "prefs.xml";
    TKivroPrefs prefs;
    prefs.SetValue("DefaultLayout", Text("left over"));
    prefs.Init(file);
    EXPECT_EQ(prefs.GetValue("DefaultLayout"), Text(""));
    EXPECT_EQ(ReadTextFile(file), kFirstRunPrefs);

    WriteTextFile(file, "<preferences />");
    TKivroPrefs again;
    again.Init(file);
    EXPECT_EQ(ReadTextFile(file), "<preferences />");
}

// A path inside a folder that does not exist makes both the first-run write and a plain Save throw
// EFCreateError rather than return quietly.
TEST(PrefsStore, AFileThatCannotBeWrittenRaises) {
    TempFolder folder;
    TKivroPrefs prefs;
    EXPECT_THROW(prefs.Init(folder / "missing-folder/prefs.xml"), EFCreateError);
    EXPECT_THROW(prefs.Save(folder / "missing-folder/prefs.xml"), EFCreateError);
}

// After Init and Load, the numbers from the defaults come back as text ("15658734", "0"), yet the
// readers still convert them. 15658734 is 0xEEEEEE, a grey, and "0" is tpTop. None of these counts
// as replaced.
TEST(PrefsStore, AfterALoadEveryValueInTheFileIsTextAndStillReadsAsBefore) {
    TempFolder folder;
    const std::string file = folder / "prefs.xml";
    TKivroPrefs prefs;
    prefs.Init(file);
    prefs.Load(file);
    EXPECT_EQ(prefs.GetValue("InactiveBrowserColor"), Text("15658734"));
    EXPECT_EQ(prefs.GetValue("TabAlignment"), Text("0"));
    EXPECT_EQ(prefs.GetPref("NewTabDefaultFolder").Value2, Text("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"));
    EXPECT_EQ(prefs.InactiveBrowserColor(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(prefs.TabAlignment(), tpTop);
    EXPECT_TRUE(prefs.ReplacedValues().empty());
}

// One load scenario: the file text (nullptr writes no file) and the expected DefaultLayout value,
// DefaultLayout value2 and NewTabDefaultFolder value after Load.
struct PrefsLoadCase {
    const char* name;
    const char* text;  // nullptr: no file at all
    std::string defaultLayout;
    std::string defaultLayout2;
    std::string folder;
};

class PrefsLoad : public testing::TestWithParam<PrefsLoadCase> {};

// value2 is preset to "kept" so each case shows whether Load touched it. value2 is overwritten
// only when the element carries a value2 attribute, as in MixedCaseNames, where it becomes empty.
TEST_P(PrefsLoad, ReadsTextsByTheNameRules) {
    const PrefsLoadCase& c = GetParam();
    TempFolder folder;
    const std::string file = folder / "prefs.xml";
    if (c.text != nullptr) WriteTextFile(file, c.text);
    RecordedMessages messages;
    TKivroPrefs prefs;
    prefs.SetValue2("DefaultLayout", Text("kept"));
    prefs.Load(file);
    EXPECT_EQ(PrefText(prefs.GetValue("DefaultLayout")), c.defaultLayout);
    EXPECT_EQ(PrefText(prefs.GetPref("DefaultLayout").Value2), c.defaultLayout2);
    EXPECT_EQ(PrefText(prefs.GetValue("NewTabDefaultFolder")), c.folder);
    EXPECT_TRUE(messages.texts.empty());  // elements of other names are passed over silently
    EXPECT_TRUE(prefs.ReplacedValues().empty());
}

// The cases pin the name rules. Root and element names match whatever their case, but attributes
// must be spelt exactly "value" and "value2", so "Value" is ignored. A missing file, no element or
// a foreign root leaves the defaults. Repeated elements apply in order, so "/b" wins. Unknown
// elements, a child nested in a known one, and a settings name such as alwaysontop are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsLoad,
    testing::Values(
        PrefsLoadCase{"MissingFile", nullptr, "", "kept", "My Computer"},
        PrefsLoadCase{"NoElement", "<!-- nothing -->", "", "kept", "My Computer"},
        PrefsLoadCase{"ForeignRoot", "<settings><defaultlayout value=\"Work\"/></settings>", "", "kept",
                      "My Computer"},
        PrefsLoadCase{"ValueWithoutValue2", "<preferences><defaultlayout value=\"Work\"/></preferences>", "Work",
                      "kept", "My Computer"},
        PrefsLoadCase{"MixedCaseNames", "<Preferences><DefaultLayout value=\"Work\" value2=\"\"/></Preferences>",
                      "Work", "", "My Computer"},
        PrefsLoadCase{"AttributeWithCapitalV", "<preferences><defaultlayout Value=\"Work\"/></preferences>", "",
                      "kept", "My Computer"},
        PrefsLoadCase{"RepeatedElementLaterWins",
                      "<preferences><newtabdefaultfolder value=\"/a\"/><newtabdefaultfolder value=\"/b\"/>"
                      "</preferences>",
                      "", "kept", "/b"},
        PrefsLoadCase{"ForeignElementsPassedOver",
                      "<preferences><unknown value=\"1\"/><defaultlayout value=\"Work\"><child value=\"x\"/>"
                      "</defaultlayout><alwaysontop value=\"True\"/></preferences>",
                      "Work", "kept", "My Computer"}),
    [](const testing::TestParamInfo<PrefsLoadCase>& param) { return std::string(param.param.name); });

struct NumberCase {
    const char* name;
    const char* colour;
    const char* side;
    QColor expectedColour;
    TTabPosition expectedSide;
    std::vector<std::string> replaced;  // after the file name and ": "
};

class PrefsNumbers : public testing::TestWithParam<NumberCase> {};

// TabAlignment is preset to the integer 2, so a side that cannot be parsed shows it keeps the
// earlier value ("it stays 2", read as tpLeft). The DefaultLayout element after the numbers proves
// the load goes on past them.
TEST_P(PrefsNumbers, AColourOrTabSideThatIsNoNumberIsReplacedAndTheLoadGoesOn) {
    const NumberCase& c = GetParam();
    TempFolder folder;
    const std::string file = folder / "prefs.xml";
    WriteTextFile(file, std::string("<preferences><inactivebrowsercolor value=\"") + c.colour +
                            "\"/><tabalignment value=\"" + c.side +
                            "\"/><defaultlayout value=\"Work\"/></preferences>");
    TKivroPrefs prefs;
    prefs.SetValue("TabAlignment", std::int64_t{2});
    prefs.Load(file);
    EXPECT_EQ(prefs.InactiveBrowserColor(), c.expectedColour);
    EXPECT_EQ(prefs.TabAlignment(), c.expectedSide);
    EXPECT_EQ(prefs.GetValue("DefaultLayout"), Text("Work"));
    std::vector<std::string> expected;
    for (const std::string& line : c.replaced) expected.push_back(file + ": " + line);
    EXPECT_EQ(prefs.ReplacedValues(), expected);
}

// The colour number holds red in its low byte, so 255 is red and 16711680 (0xFF0000) is blue. The
// side maps 0 top, 1 bottom, 2 left, 3 right, and " 1 " parses despite the blanks. Text that
// parses to no number keeps the earlier value. A number outside 0 to 3, such as 7 or -1, is noted
// and reads as top.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsNumbers,
    testing::Values(
        NumberCase{"BothUsable", "255", "3", QColor(255, 0, 0), tpRight, {}},
        NumberCase{"BlueAndBottom", "16711680", " 1 ", QColor(0, 0, 255), tpBottom, {}},
        NumberCase{"ColourNotANumber", "grey", "1", QColor(0xEE, 0xEE, 0xEE), tpBottom,
                   {"inactivebrowsercolor value=\"grey\" cannot be read; it stays 15658734"}},
        NumberCase{"SideNotANumberKeepsWhatItHad", "0", "left", QColor(0, 0, 0), tpLeft,
                   {"tabalignment value=\"left\" cannot be read; it stays 2"}},
        NumberCase{"SideOutsideTheFourMeansTop", "0", "7", QColor(0, 0, 0), tpTop,
                   {"tabalignment value=\"7\" cannot be read; the tabs go on top"}},
        NumberCase{"NegativeSideMeansTop", "0", "-1", QColor(0, 0, 0), tpTop,
                   {"tabalignment value=\"-1\" cannot be read; the tabs go on top"}},
        NumberCase{"BothEmpty", "", "", QColor(0xEE, 0xEE, 0xEE), tpLeft,
                   {"inactivebrowsercolor value=\"\" cannot be read; it stays 15658734",
                    "tabalignment value=\"\" cannot be read; it stays 2"}}),
    [](const testing::TestParamInfo<NumberCase>& param) { return std::string(param.param.name); });

// The second tabalignment fails to parse, so the text "1" stored from the first element remains:
// the reader gives tpBottom, and exactly one note is made.
TEST(PrefsStore, ADamagedRepeatOfAnElementKeepsTheGoodValueBeforeIt) {
    TempFolder folder;
    const std::string file = folder / "prefs.xml";
    WriteTextFile(file, "<preferences><tabalignment value=\"1\"/><tabalignment value=\"bottom\"/></preferences>");
    TKivroPrefs prefs;
    prefs.Load(file);
    EXPECT_EQ(prefs.TabAlignment(), tpBottom);
    EXPECT_EQ(prefs.GetValue("TabAlignment"), Text("1"));
    EXPECT_EQ(prefs.ReplacedValues().size(), 1u);
}

// Setting a value does not check it. The readers convert at read time. For the colour, non-numeric
// text, an empty variant and "1e3" all fall back to kDefaultInactiveBrowserColor. For the side,
// text, the out-of-range 4 and an empty variant fall back to tpTop.
TEST(PrefsStore, ReadersFallBackWhereAValueSetLaterDoesNotConvert) {
    TKivroPrefs prefs;
    for (const TPrefValue& value : {TPrefValue(Text("light grey")), TPrefValue(), TPrefValue(Text("1e3"))}) {
        prefs.SetValue("InactiveBrowserColor", value);
        EXPECT_EQ(prefs.InactiveBrowserColorNumber(), kDefaultInactiveBrowserColor);
    }
    for (const TPrefValue& value : {TPrefValue(Text("right")), TPrefValue(std::int64_t{4}), TPrefValue()}) {
        prefs.SetValue("TabAlignment", value);
        EXPECT_EQ(prefs.TabAlignment(), tpTop);
    }
    prefs.SetValue("TabAlignment", Text("True"));  // a Boolean word reads as 1
    EXPECT_EQ(prefs.TabAlignment(), tpBottom);
}

// For an unknown name, GetValue gives empty text, GetPref gives a record named "not found" and
// both setters change nothing, all without a message. Only IndexOf shows "invalid setting!" and
// returns -1. Names match regardless of case, so "TABALIGNMENT" finds index 3.
TEST(PrefsStore, UnknownNamesAnswerQuietlyExceptIndexOf) {
    RecordedMessages messages;
    TKivroPrefs prefs;
    EXPECT_EQ(prefs.GetValue("nosuch"), Text(""));
    EXPECT_EQ(prefs.GetPref("nosuch").Name, "not found");
    prefs.SetValue("nosuch", Text("x"));
    prefs.SetValue2("nosuch", Text("x"));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(prefs.IndexOf("nosuch"), -1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"invalid setting!"});

    EXPECT_EQ(prefs.IndexOf("TABALIGNMENT"), 3);
    EXPECT_EQ(prefs.GetPref("inactivebrowsercolor").Description, "Set the color of the inactive browser.");
}

// A round trip through Save and Load. Integer values come back in a form the readers convert.
// Markup characters and non-ASCII UTF-8 bytes in texts are restored unchanged. A value2 never set
// is written as an empty attribute and read back as empty text.
TEST(PrefsStore, ValuesSetAsIntegersAndTextsSurviveASaveAndALoad) {
    TempFolder folder;
    const std::string file = folder / "prefs.xml";
    TKivroPrefs prefs;
    prefs.SetValue("InactiveBrowserColor", std::int64_t{0x102030});
    prefs.SetValue("NewTabDefaultFolder", Text("home"));
    prefs.SetValue2("NewTabDefaultFolder", Text("/home/user/Dokumente \xC3\xA4"));
    prefs.SetValue("DefaultLayout", Text("Two & <three>"));
    prefs.SetValue("TabAlignment", std::int64_t{2});
    prefs.Save(file);

    TKivroPrefs loaded;
    loaded.Load(file);
    EXPECT_EQ(loaded.InactiveBrowserColorNumber(), 0x102030);
    EXPECT_EQ(loaded.GetPref("NewTabDefaultFolder").Value2, Text("/home/user/Dokumente \xC3\xA4"));
    EXPECT_EQ(loaded.GetValue("DefaultLayout"), Text("Two & <three>"));
    EXPECT_EQ(loaded.TabAlignment(), tpLeft);
    EXPECT_EQ(loaded.GetPref("TabAlignment").Value2, TPrefValue(Text("")));  // written empty, read as text
}

// Points Browsers slots 1 and 2 at the form's panes for Apply. The destructor clears them and puts
// ActiveBrowserIdx back to 2, so later tests start from the same globals. home is declared before
// form, so it exists before the window is built and is destroyed after it.
class PrefsWindow : public testing::Test {
protected:
    PrefsWindow() : form(std::make_unique<TForm1>()) {
        Browsers[1] = form->Browser1;
        Browsers[2] = form->Browser2;
    }
    ~PrefsWindow() override {
        Browsers[1] = Browsers[2] = nullptr;
        ActiveBrowserIdx = 2;
    }

    TempHome home;
    std::unique_ptr<TForm1> form;
};

// Apply colours only the pane whose index is not ActiveBrowserIdx and leaves the active one as it
// was. A colour text that does not convert applies the default grey instead of failing.
TEST_F(PrefsWindow, ApplyColoursOnlyThePaneThatIsNotActive) {
    TKivroPrefs prefs;
    prefs.SetValue("InactiveBrowserColor", Text("255"));
    form->Browser1->SetColor(Qt::white);
    form->Browser2->SetColor(Qt::white);

    ActiveBrowserIdx = 1;
    prefs.Apply();
    EXPECT_EQ(form->Browser2->Color(), QColor(255, 0, 0));
    EXPECT_EQ(form->Browser1->Color(), QColor(Qt::white));

    ActiveBrowserIdx = 2;
    prefs.SetValue("InactiveBrowserColor", Text("not a colour"));
    prefs.Apply();
    EXPECT_EQ(form->Browser1->Color(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(form->Browser2->Color(), QColor(255, 0, 0));
}

// InactivePaneColor reads through the global Prefs pointer: with none it gives the default grey,
// and with one it gives that store's colour. The pointer is cleared at the end so no later test
// reaches the destroyed local store.
TEST(PrefsStore, TheInactivePaneColourFollowsTheStoreOnceItExists) {
    ASSERT_EQ(Prefs, nullptr);
    EXPECT_EQ(InactivePaneColor(), QColor(0xEE, 0xEE, 0xEE));
    TKivroPrefs prefs;
    prefs.SetValue("InactiveBrowserColor", std::int64_t{0x00FF00});
    Prefs = &prefs;
    EXPECT_EQ(InactivePaneColor(), QColor(0, 255, 0));
    Prefs = nullptr;
}

}  // namespace
