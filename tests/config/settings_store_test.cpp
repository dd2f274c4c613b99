/*
 * Tests for TKivroSettings, which holds ten boolean switches, the last active layout and the
 * window placement. Init writes a default file only when none exists and sets FirstRun then. Load
 * reads a "settings" root whose names match with only A–Z folded, and any switch or number that
 * cannot be read keeps its value and is listed in ReplacedValues for one message after the whole
 * load. Load pushes placement, font sizes and toolbar lock into the main window reached through
 * Form1, and CurrentPlacement and Save read them back from it, so those tests need a live TForm1.
 * Apply copies the switches onto the window.
 */
#include "config/settings_store.h"

#include <gtest/gtest.h>

#include <QToolBar>

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/app_manager.h"
#include "config/prefs_store.h"
#include "config/stored_value.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "support/recorded_messages.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"
#include "window/main_form.h"

namespace {

// The exact first-run bytes: the switches in table order, then lastactive, screenpos with the
// design geometry, and fonts. The comparison is byte for byte.
constexpr const char* kFirstRunSettings =
    "<settings>\r\n"
    " <alwaysontop value=\"False\" />\r\n"
    " <closetotray value=\"False\" />\r\n"
    " <confirmdelete value=\"True\" />\r\n"
    " <oneinstance value=\"True\" />\r\n"
    " <showhiddenfiles value=\"True\" />\r\n"
    " <showlongpaths value=\"False\" />\r\n"
    " <showtaskbarbutton value=\"False\" />\r\n"
    " <startminimized value=\"False\" />\r\n"
    " <switchtabsondrag value=\"True\" />\r\n"
    " <dualpanes value=\"True\" />\r\n"
    " <lastactive value=\"\" />\r\n"
    " <screenpos left=\"992\" top=\"482\" width=\"598\" height=\"448\" splitter=\"287\" pathtoolbar=\"285\" "
    "filterbar=\"100\" layoutsbar=\"100\" favoritesbar=\"100\" locked=\"False\" />\r\n"
    " <fonts fontsize1=\"8\" fontsize2=\"8\" />\r\n"
    "</settings>\r\n";

// Collects the switch values in table order, for comparison with kDefaults.
std::vector<bool> Values(const TKivroSettings& settings) {
    std::vector<bool> values;
    for (const TKivroSetting& row : settings.Items) values.push_back(row.Value);
    return values;
}

// Defaults in table order: AlwaysOnTop, CloseToTray, ConfirmDelete, OneInstance, ShowHiddenFiles,
// ShowLongPaths, ShowTaskbarButton, StartMinimized, SwitchTabsOnDrag, DualPanes. So index 0 is
// AlwaysOnTop and index 9 is DualPanes.
const std::vector<bool> kDefaults = {false, false, true, true, true, false, false, false, true, true};

// Returns kDefaults with one entry changed. index must lie in 0 to 9, because the vector write is
// unchecked.
std::vector<bool> DefaultsWith(int index, bool value) {
    std::vector<bool> values = kDefaults;
    values[static_cast<std::size_t>(index)] = value;
    return values;
}

// FirstRun is true only when Init had to write the file, and Init also clears LastActive. An
// existing file is neither rewritten nor marked as a first run.
TEST(SettingsStore, FirstRunWritesTheDefaultsAndTheDesignAndALaterRunLeavesTheFileAlone) {
    TempFolder folder;
    const std::string file = folder / "settings.xml";
    TKivroSettings settings;
    settings.LastActive = "left over";
    settings.Init(file);
    EXPECT_TRUE(settings.FirstRun);
    EXPECT_EQ(settings.LastActive, "");
    EXPECT_EQ(ReadTextFile(file), kFirstRunSettings);

    WriteTextFile(file, "<settings />");
    TKivroSettings again;
    again.Init(file);
    EXPECT_FALSE(again.FirstRun);
    EXPECT_EQ(ReadTextFile(file), "<settings />");
}

// The switch set before the failing Save is still false afterwards: a thrown EFCreateError does
// not reset values held in memory.
TEST(SettingsStore, AFileThatCannotBeWrittenRaisesAndChangesNothing) {
    TempFolder folder;
    const std::string file = folder / "missing-folder/settings.xml";
    TKivroSettings settings;
    EXPECT_THROW(settings.Init(file), EFCreateError);
    settings.SetValue("DualPanes", false);
    EXPECT_THROW(settings.Save(file), EFCreateError);
    EXPECT_FALSE(settings.GetValue("DualPanes"));
}

// One load scenario: the file text (nullptr writes no file), the ten switch values expected and
// the LastActive expected.
struct LoadCase {
    const char* name;
    const char* text;  // nullptr: no file at all
    std::vector<bool> values;
    std::string lastActive;
};

class SettingsLoad : public testing::TestWithParam<LoadCase> {};

// LastActive is preset to "before" so each case shows whether a lastactive element was applied.
// Every case here is either readable or skipped, so no note and no message may appear.
TEST_P(SettingsLoad, ReadsSwitchesAndTheLastLayoutByTheNameRules) {
    const LoadCase& c = GetParam();
    TempFolder folder;
    const std::string file = folder / "settings.xml";
    if (c.text != nullptr) WriteTextFile(file, c.text);
    RecordedMessages messages;
    TKivroSettings settings;
    settings.LastActive = "before";
    settings.Load(file);
    EXPECT_EQ(Values(settings), c.values);
    EXPECT_EQ(settings.LastActive, c.lastActive);
    EXPECT_TRUE(settings.ReplacedValues().empty());
    EXPECT_TRUE(messages.texts.empty());
}

// The cases pin the name rules. Root and element names fold A–Z. Values accept True and False in
// any case, and integers count as true when nonzero (-3) and false when zero. The attribute must
// be the lower-case "value", and without it the switch stays. Repeats apply in order, so the last
// wins. An empty lastactive value sets LastActive empty, and foreign elements are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoad,
    testing::Values(
        LoadCase{"MissingFile", nullptr, kDefaults, "before"},
        LoadCase{"EmptyFile", "", kDefaults, "before"},
        LoadCase{"OnlyADeclaration", "<?xml version=\"1.0\"?>", kDefaults, "before"},
        LoadCase{"ForeignRoot", "<preferences><alwaysontop value=\"True\"/><lastactive value=\"x\"/></preferences>",
                 kDefaults, "before"},
        LoadCase{"RootInCapitals", "<SETTINGS><alwaysontop value=\"True\"/></SETTINGS>", DefaultsWith(0, true),
                 "before"},
        LoadCase{"MixedCaseNameAndCapitalTrue", "<settings><AlwaysOnTop value=\"TRUE\"/></settings>",
                 DefaultsWith(0, true), "before"},
        LoadCase{"AttributeWithCapitalV", "<settings><alwaysontop Value=\"True\"/></settings>", kDefaults, "before"},
        LoadCase{"NoValueAttribute", "<settings><dualpanes/></settings>", kDefaults, "before"},
        LoadCase{"NumbersAsBooleans", "<settings><dualpanes value=\"0\"/><alwaysontop value=\"-3\"/></settings>",
                 [] {
                     // "0" turns DualPanes (index 9) off, and "-3" turns AlwaysOnTop (index 0) on.
                     std::vector<bool> values = DefaultsWith(9, false);
                     values[0] = true;
                     return values;
                 }(),
                 "before"},
        LoadCase{"RepeatedElementLaterWins",
                 "<settings><closetotray value=\"True\"/><closetotray value=\"False\"/>"
                 "<lastactive value=\"one\"/><lastactive value=\"two\"/></settings>",
                 kDefaults, "two"},
        // Only A-Z fold: a dotless i is another letter, so the element names no switch.
        LoadCase{"NonAsciiLetterIsNoMatch",
                 "<settings><showh\xC4\xB1"
                 "ddenfiles value=\"False\"/></settings>",
                 kDefaults, "before"},
        LoadCase{"LastActiveEmptyAndAbsent",
                 "<settings><lastactive value=\"\"/><lastactive/><foreign value=\"True\"/></settings>", kDefaults,
                 ""}),
    [](const testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

// "maybe", an empty value and locked="sometimes" keep what the store held, each noted as "<name>
// <attr>=\"<text>\" cannot be read; it stays <value>". The elements after them are still applied.
// AlwaysOnTop is preset to true, against a default of false, to show the note reports the value
// held before the load.
TEST(SettingsStore, AValueThatIsNotABooleanKeepsTheSwitchAndTheLoadGoesOn) {
    TempFolder folder;
    const std::string file = folder / "settings.xml";
    WriteTextFile(file,
                  "<settings>\r\n"
                  " <alwaysontop value=\"maybe\" />\r\n"
                  " <confirmdelete value=\"\" />\r\n"
                  " <dualpanes value=\"False\" />\r\n"
                  " <lastactive value=\"Work\" />\r\n"
                  " <screenpos locked=\"sometimes\" />\r\n"
                  "</settings>\r\n");
    RecordedMessages messages;
    TKivroSettings settings;
    settings.SetValue("AlwaysOnTop", true);
    settings.Load(file);
    EXPECT_TRUE(settings.GetValue("AlwaysOnTop"));
    EXPECT_TRUE(settings.GetValue("ConfirmDelete"));
    EXPECT_FALSE(settings.GetValue("DualPanes"));
    EXPECT_EQ(settings.LastActive, "Work");
    EXPECT_FALSE(settings.ToolbarsLocked());
    EXPECT_EQ(settings.ReplacedValues(),
              (std::vector<std::string>{file + ": alwaysontop value=\"maybe\" cannot be read; it stays True",
                                        file + ": confirmdelete value=\"\" cannot be read; it stays True",
                                        file + ": screenpos locked=\"sometimes\" cannot be read; it stays False"}));
    EXPECT_TRUE(messages.texts.empty());  // the caller shows one message after the whole load

    // ReplacedValuesMessage puts a heading and a blank line before the notes, one note per line.
    // An empty list gives an empty string, so a caller can skip the message entirely.
    EXPECT_EQ(ReplacedValuesMessage({settings.ReplacedValues()[0], settings.ReplacedValues()[1]}),
              "Some stored values could not be read and were replaced:\n\n" +
                  settings.ReplacedValues()[0] + "\n" + settings.ReplacedValues()[1]);

    WriteTextFile(file, "<settings><alwaysontop value=\"False\"/></settings>");
    settings.Load(file);
    EXPECT_TRUE(settings.ReplacedValues().empty());  // each load starts a new list
    EXPECT_EQ(ReplacedValuesMessage(settings.ReplacedValues()), "");
}

// A 5000-character value is cut and ended with "..." inside the note, keeping the note under 150
// characters beyond the path. The closing "cannot be read; it stays 8" part stays whole.
TEST(SettingsStore, AnOverlongReplacedValueIsShortenedInTheMessage) {
    TempFolder folder;
    const std::string file = folder / "settings.xml";
    WriteTextFile(file, "<settings><fonts fontsize1=\"" + std::string(5000, 'x') + "\"/></settings>");
    TKivroSettings settings;
    settings.Load(file);
    ASSERT_EQ(settings.ReplacedValues().size(), 1u);
    EXPECT_LT(settings.ReplacedValues()[0].size(), file.size() + 150);
    EXPECT_NE(settings.ReplacedValues()[0].find("xxx...\" cannot be read; it stays 8"), std::string::npos);
}

// Names fold case but must otherwise match exactly, so the caption and a trailing space both fail.
// Unlike the preference store, GetValue reports an unknown name with "invalid setting!", as
// IndexOf does. SetValue and GetSetting stay silent.
TEST(SettingsStore, NamesFoldOnlyAsciiLettersAndUnknownNamesAreReported) {
    RecordedMessages messages;
    TKivroSettings settings;
    settings.SetValue("alwaysontop", true);
    EXPECT_TRUE(settings.GetValue("ALWAYSONTOP"));
    EXPECT_EQ(settings.IndexOf("AlwaysOnTop"), 0);
    EXPECT_TRUE(messages.texts.empty());

    EXPECT_FALSE(settings.GetValue("Always On Top"));  // the caption is no name
    EXPECT_EQ(settings.IndexOf("dualpanes "), -1);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"invalid setting!", "invalid setting!"}));
    settings.SetValue("no such", true);  // silent, changes nothing
    EXPECT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(settings.GetSetting("no such").Name, "not found");
    EXPECT_EQ(settings.GetSetting("closetotray").Caption, "Close Application To Tray");
}

// The index accessors check their range. -1, 10 and 1000 give the "not found" record and false,
// and setting them changes nothing, as the values still equalling kDefaults shows. Index 1 is
// CloseToTray.
TEST(SettingsStore, IndexAccessorsAnswerOutsideTheTableWithoutHarm) {
    TKivroSettings settings;
    ASSERT_EQ(settings.Count(), 10);
    EXPECT_EQ(settings.GetSettingByIndex(9).Name, "DualPanes");
    for (const int index : {-1, 10, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(settings.GetSettingByIndex(index).Name, "not found");
        EXPECT_FALSE(settings.GetValueByIndex(index));
        settings.SetValueByIndex(index, true);
    }
    EXPECT_EQ(Values(settings), kDefaults);
    settings.SetValueByIndex(1, true);
    EXPECT_TRUE(settings.GetValue("CloseToTray"));
}

// Each call flips the switch and returns its new value, starting from the default false.
TEST(SettingsStore, ToggleShowLongPathsFlipsAndReturnsTheNewValue) {
    TKivroSettings settings;
    EXPECT_TRUE(settings.ToggleShowLongPaths());
    EXPECT_TRUE(settings.GetValue("ShowLongPaths"));
    EXPECT_FALSE(settings.ToggleShowLongPaths());
    EXPECT_FALSE(settings.GetValue("ShowLongPaths"));
}

// A round trip through Save and Load: changed switches, a LastActive holding markup characters and
// quotes, and the toolbar lock all come back, with nothing noted as replaced.
TEST(SettingsStore, ChangedSwitchesAndTheLastLayoutSurviveASaveAndALoad) {
    TempFolder folder;
    const std::string file = folder / "settings.xml";
    TKivroSettings settings;
    settings.SetValue("ConfirmDelete", false);
    settings.SetValue("StartMinimized", true);
    settings.SetLastActive("Two <panes> & \"more\"");
    settings.SetToolbarsLocked(true);
    settings.Save(file);

    TKivroSettings loaded;
    loaded.Load(file);
    EXPECT_EQ(Values(loaded), Values(settings));
    EXPECT_EQ(loaded.LastActive, "Two <panes> & \"more\"");
    EXPECT_TRUE(loaded.ToolbarsLocked());
    EXPECT_TRUE(loaded.ReplacedValues().empty());
}

// The main window, made afresh for each test; the stores reach it through Form1.
class SettingsWindow : public testing::Test {
protected:
    // AppManager points at the fixture's manager for the test's lifetime and is cleared in the
    // destructor before the members go. Members are destroyed in reverse order, so the window is
    // gone before the temporary folder and home.
    SettingsWindow() : form(std::make_unique<TForm1>()) { AppManager = &manager; }
    ~SettingsWindow() override { AppManager = nullptr; }

    // Shows the form and waits until it is visible, then keeps handling events briefly so the
    // window geometry has settled before any position or size is read.
    void ShowAndSettle() {
        form->show();
        ASSERT_TRUE(WaitUntil([this] { return form->isVisible(); }));
        ProcessEventsFor(50);
    }

    TempHome home;
    TempFolder folder;
    // Built from folder, which is declared above it and so already exists.
    std::string file = folder / "settings.xml";
    std::unique_ptr<TForm1> form;
    TAppManager manager;
};

// Load places the window from screenpos and fonts. Width and height are the outer frame size.
// locked="True" is applied by clicking the window's lock item, which also makes the path toolbar
// immovable. Save then writes back the same attribute values in the same order.
TEST_F(SettingsWindow, LoadPlacesTheWindowAndASaveWritesTheSameBack) {
    WriteTextFile(file,
                  "<settings>\r\n"
                  " <screenpos left=\"40\" top=\"30\" width=\"700\" height=\"500\" splitter=\"250\" "
                  "pathtoolbar=\"300\" filterbar=\"120\" layoutsbar=\"130\" favoritesbar=\"140\" locked=\"True\" />\r\n"
                  " <fonts fontsize1=\"11\" fontsize2=\"13\" />\r\n"
                  "</settings>\r\n");
    TKivroSettings settings;
    settings.Init(file);
    settings.Load(file);
    ShowAndSettle();
    EXPECT_EQ(form->pos(), QPoint(40, 30));
    EXPECT_EQ(form->frameGeometry().size(), QSize(700, 500));  // the outer size, frame included
    EXPECT_EQ(form->RightFrame->width(), 250);
    EXPECT_EQ(form->PathBox->width(), 300);
    EXPECT_EQ(form->FilterBox->width(), 120);
    EXPECT_EQ(form->LayoutsList->width(), 130);
    EXPECT_EQ(form->FavoritesList->width(), 140);
    EXPECT_EQ(form->Browser1->FontSize(), 11);
    EXPECT_EQ(form->Browser2->FontSize(), 13);
    EXPECT_TRUE(settings.ToolbarsLocked());
    EXPECT_TRUE(form->LockToolbars->Checked);  // the lock item was clicked into the saved state
    EXPECT_FALSE(form->PathToolbar->isMovable());

    const std::string written = folder / "written.xml";
    settings.Save(written);
    const std::string text = ReadTextFile(written);
    EXPECT_NE(text.find(" <screenpos left=\"40\" top=\"30\" width=\"700\" height=\"500\" splitter=\"250\" "
                        "pathtoolbar=\"300\" filterbar=\"120\" layoutsbar=\"130\" favoritesbar=\"140\" "
                        "locked=\"True\" />\r\n <fonts fontsize1=\"11\" fontsize2=\"13\" />\r\n"),
              std::string::npos)
        << text;
}

// With DualPanes off the right pane is hidden, yet the stored splitter width is still read and
// held, and the pane takes it once it is shown.
TEST_F(SettingsWindow, TheWidthsAreReadWhileTheRightPaneIsHidden) {
    WriteTextFile(file, "<settings><dualpanes value=\"False\"/><screenpos splitter=\"200\"/></settings>");
    TKivroSettings settings;
    settings.Init(file);
    settings.Load(file);
    settings.Apply();
    ShowAndSettle();
    EXPECT_FALSE(form->RightFrame->isVisible());
    EXPECT_EQ(settings.CurrentPlacement().Splitter, 200);

    form->RightFrame->show();
    ProcessEventsFor(50);
    EXPECT_EQ(form->RightFrame->width(), 200);
}

// Only the attributes present are applied. Position, toolbar widths, fonts and lock keep the
// window's current state. The lock is toggled on the window before the load, to show
// CurrentPlacement reads the window's live lock.
TEST_F(SettingsWindow, AScreenPosWithOnlyASizeLeavesPositionWidthsAndLock) {
    form->move(70, 60);
    WriteTextFile(file, "<settings><screenpos width=\"650\" height=\"420\"/></settings>");
    TKivroSettings settings;
    settings.Init(file);
    form->LockToolbarsClick();  // the window's lock is the live one
    const TWindowPlacement before = settings.CurrentPlacement();
    settings.Load(file);
    const TWindowPlacement after = settings.CurrentPlacement();
    EXPECT_EQ(form->size(), QSize(650, 420));
    EXPECT_EQ(form->pos(), QPoint(70, 60));
    EXPECT_EQ(after.PathToolbar, before.PathToolbar);
    EXPECT_EQ(after.FilterBar, before.FilterBar);
    EXPECT_EQ(after.FontSize1, before.FontSize1);
    EXPECT_TRUE(after.Locked);
}

// A size below the form's least size stops at 400 by 300, and a negative toolbar width stops at 0.
TEST_F(SettingsWindow, ASizeBelowTheMinimumStopsAtTheMinimum) {
    WriteTextFile(file, "<settings><screenpos width=\"10\" height=\"-20\" filterbar=\"-5\"/></settings>");
    TKivroSettings settings;
    settings.Init(file);
    settings.Load(file);
    EXPECT_EQ(form->size(), QSize(400, 300));
    EXPECT_EQ(settings.CurrentPlacement().FilterBar, 0);
}

// A number that cannot be read ("wide", "12.5", "big") keeps the window's current value, and the
// note says "stays" with that value. Readable neighbours such as height 450 and fontsize2 12, and
// later elements, are still applied. The notes follow file order.
TEST_F(SettingsWindow, ANumberThatCannotBeReadKeepsTheWindowsValueAndTheRestIsApplied) {
    form->resize(640, 480);
    WriteTextFile(file,
                  "<settings><screenpos width=\"wide\" height=\"450\" pathtoolbar=\"12.5\"/>"
                  "<fonts fontsize1=\"big\" fontsize2=\"12\"/><alwaysontop value=\"True\"/></settings>");
    TKivroSettings settings;
    settings.Init(file);
    const int pathWidth = settings.CurrentPlacement().PathToolbar;
    const int font1 = form->Browser1->FontSize();
    settings.Load(file);
    EXPECT_EQ(form->size(), QSize(640, 450));
    EXPECT_EQ(settings.CurrentPlacement().PathToolbar, pathWidth);
    EXPECT_EQ(form->Browser1->FontSize(), font1);
    EXPECT_EQ(form->Browser2->FontSize(), 12);
    EXPECT_TRUE(settings.GetValue("AlwaysOnTop"));
    ASSERT_EQ(settings.ReplacedValues().size(), 3u);
    EXPECT_EQ(settings.ReplacedValues()[0], file + ": screenpos width=\"wide\" cannot be read; it stays 640");
    EXPECT_EQ(settings.ReplacedValues()[1],
              file + ": screenpos pathtoolbar=\"12.5\" cannot be read; it stays " + std::to_string(pathWidth));
    EXPECT_EQ(settings.ReplacedValues()[2],
              file + ": fonts fontsize1=\"big\" cannot be read; it stays " + std::to_string(font1));
}

// On a first run the stored left and top are ignored: the window gets the default size and is
// centred in the primary screen's free area, vertically within one pixel. Once the file exists, a
// later load uses the stored position.
TEST_F(SettingsWindow, AFirstRunCentresTheWindowWhateverLeftAndTopSay) {
    TKivroSettings settings;
    settings.Init(file);
    ASSERT_TRUE(settings.FirstRun);
    settings.Load(file);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->size(), QSize(598, 448));
    EXPECT_EQ(form->frameGeometry().center().x(), area.center().x());
    EXPECT_NEAR(form->frameGeometry().center().y(), area.center().y(), 1);
    EXPECT_EQ(form->Browser1->FontSize(), 8);

    // With the file present, the stored position holds (the design's own is off this small screen).
    std::string stored = ReadTextFile(file);
    stored.replace(stored.find("left=\"992\" top=\"482\""), 22, "left=\"92\" top=\"82\"");
    WriteTextFile(file, stored);
    TKivroSettings later;
    later.Init(file);
    later.Load(file);
    EXPECT_EQ(form->pos(), QPoint(92, 82));
}

// One stored frame: the screenpos numbers as written, held as int64 so the INT32 extremes print
// exactly, and the outer frame expected after Load when it must be moved or shrunk. An empty
// optional means the stored frame is kept.
struct StoredFrame {
    const char* name;
    std::int64_t left, top, width, height;
    std::optional<QRect> mended;  // the outer frame it is given; none: taken as stored
};

// The offscreen platform has one screen of 800 by 800 pixels, all of it free.
const StoredFrame kStoredFrames[] = {
    {"normal", 40, 30, 700, 500, std::nullopt},
    {"past the right edge with a title bar still to grip", 600, 100, 598, 448, std::nullopt},
    {"a huge height", 40, 30, 600, INT32_MAX, QRect(40, 0, 600, 800)},
    {"a huge width", 40, 30, INT32_MAX, 400, QRect(0, 30, 800, 400)},
    {"far off to the top left", -100000, -100000, 598, 448, QRect(0, 0, 598, 448)},
    {"beyond the right edge", 5000, 30, 598, 448, QRect(202, 30, 598, 448)},
    {"beyond the bottom edge", 40, 5000, 598, 448, QRect(40, 352, 598, 448)},
    {"too little of the title bar to grip", -548, 100, 598, 448, QRect(0, 100, 598, 448)},
    {"the title bar above the screen", 40, -10, 598, 448, QRect(40, 0, 598, 448)},
    {"the lowest position and the largest size", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, QRect(0, 0, 800, 800)},
    {"the highest position", INT32_MAX, INT32_MAX, 598, 448, QRect(202, 352, 598, 448)},
    // The least outer size: the form's least size of 400 by 300 and the offscreen frame.
    {"the lowest height", 40, 30, 600, INT32_MIN, QRect(40, 30, 600, 304)},
    {"the lowest width", 40, 30, INT32_MIN, 400, QRect(40, 30, 404, 400)},
    {"the lowest position and size", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, QRect(0, 0, 404, 304)},
};

// A window larger than the screen, or whose title bar no screen shows, could not be moved or
// resized by the user; and the exit save would keep it so.
TEST_F(SettingsWindow, AStoredPlacementThatWouldLoseTheTitleBarIsBroughtOntoTheScreen) {
    // The expected frames are worked out for this exact free area, so the test stops if the
    // platform screen differs.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area, QRect(0, 0, 800, 800));
    for (const StoredFrame& c : kStoredFrames) {
        SCOPED_TRACE(c.name);
        form.reset();  // the one main window is the last one made
        form = std::make_unique<TForm1>();
        const std::string text = "<settings><screenpos left=\"" + std::to_string(c.left) + "\" top=\"" +
                                 std::to_string(c.top) + "\" width=\"" + std::to_string(c.width) + "\" height=\"" +
                                 std::to_string(c.height) + "\"/></settings>";
        WriteTextFile(file, text);
        TKivroSettings settings;
        settings.Init(file);
        settings.Load(file);
        // Before it is shown: a window given the stored size would be painted at that size first.
        ASSERT_LE(form->width(), area.width()) << form->width();
        ASSERT_LE(form->height(), area.height()) << form->height();
        ShowAndSettle();
        EXPECT_EQ(ReadTextFile(file), text);  // applying writes nothing
        const QRect frame = form->frameGeometry();
        if (c.mended) {
            EXPECT_EQ(frame, *c.mended);
            EXPECT_TRUE(area.contains(frame)) << testing::PrintToString(frame);
        } else {
            EXPECT_EQ(frame, QRect(static_cast<int>(c.left), static_cast<int>(c.top), static_cast<int>(c.width),
                                   static_cast<int>(c.height)));
        }
        // The save writes what the window has.
        settings.Save(file);
        // Save must write the mended frame, not the stored numbers, so the next start opens on
        // screen.
        const QRect saved = c.mended.value_or(frame);
        EXPECT_NE(ReadTextFile(file).find("left=\"" + std::to_string(saved.x()) + "\" top=\"" +
                                          std::to_string(saved.y()) + "\" width=\"" + std::to_string(saved.width()) +
                                          "\" height=\"" + std::to_string(saved.height()) + "\""),
                  std::string::npos)
            << ReadTextFile(file);
    }
}

// Apply copies five switches onto the window. ShowLongPaths sets the tab set, the action's check
// and the path box text type (1 when on, 0 when off). DualPanes shows or hides the right pane.
// ShowHiddenFiles sets foHidden on both browsers. AlwaysOnTop sets the stay-on-top flag. The
// second half turns each back.
TEST_F(SettingsWindow, ApplyPushesTheFiveSwitchesIntoTheWindow) {
    TKivroSettings settings;
    settings.SetValue("ShowLongPaths", true);
    settings.SetValue("DualPanes", false);
    settings.SetValue("ShowHiddenFiles", false);
    settings.SetValue("AlwaysOnTop", true);
    ShowAndSettle();
    settings.Apply();
    EXPECT_TRUE(form->TabSet->ShowLongPaths());
    EXPECT_TRUE(form->Actions.Find("ShowLongPaths")->Checked);
    EXPECT_EQ(form->PathBox->TextType(), 1);
    EXPECT_FALSE(form->RightFrame->isVisible());
    EXPECT_FALSE(form->Browser1->FileObjects() & foHidden);
    EXPECT_FALSE(form->Browser2->FileObjects() & foHidden);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());  // changing the flag does not lose the window

    settings.SetValue("ShowLongPaths", false);
    settings.SetValue("DualPanes", true);
    settings.SetValue("ShowHiddenFiles", true);
    settings.SetValue("AlwaysOnTop", false);
    settings.Apply();
    EXPECT_FALSE(form->TabSet->ShowLongPaths());
    EXPECT_FALSE(form->Actions.Find("ShowLongPaths")->Checked);
    EXPECT_EQ(form->PathBox->TextType(), 0);
    EXPECT_TRUE(form->RightFrame->isVisible());
    EXPECT_TRUE(form->Browser1->FileObjects() & foHidden);
    EXPECT_TRUE(form->Browser2->FileObjects() & foFolders);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
}

// The window is lent to the stores as Form1 is set: the newest of several windows is the one
// reached, and once it is gone none is, and the placement last read from it is what a save writes.
TEST_F(SettingsWindow, TheStoresReachTheNewestWindowAndNoneOnceItIsGone) {
    // The fixture's form is destroyed after a newer one is made, so Apply and Load act on the
    // newer window. Once that one is destroyed too, Apply on both stores finds no window, and
    // CurrentPlacement still returns the toolbar width last applied, 222.
    WriteTextFile(file, "<settings><screenpos pathtoolbar=\"222\"/></settings>");
    TKivroSettings settings;
    TKivroPrefs prefs;
    auto newer = std::make_unique<TForm1>();
    form.reset();
    settings.SetValue("ShowLongPaths", true);
    settings.Apply();
    EXPECT_TRUE(newer->TabSet->ShowLongPaths());
    settings.Load(file);
    EXPECT_EQ(newer->PathBox->maximumWidth(), 222);

    newer.reset();
    settings.SetValue("ShowLongPaths", false);
    settings.Apply();
    prefs.Apply();
    EXPECT_EQ(settings.CurrentPlacement().PathToolbar, 222);
}

}  // namespace
