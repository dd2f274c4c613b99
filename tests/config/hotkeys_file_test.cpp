/*
 * Checks SaveHotkeys and LoadHotkeys, which write an action list's shortcuts to an XML file and
 * read them back into the actions. The Fixture's category "kivroCuts" decides which actions are
 * written, and only in list order. Loading assigns each element's shortcut to every action whose
 * caption matches exactly, whatever its category, so caption twins change together. LoadHotkeys
 * returns one message per element whose text named no key yet removed a shortcut, and SaveHotkeys
 * raises EFCreateError when it cannot create the file. Each test builds its own Fixture and
 * TempFolder.
 */
#include "config/hotkeys_file.h"

#include <gtest/gtest.h>

#include "platform/framework/actions.h"
#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"

namespace {

// A slice of the main window's list: re-assignable actions, the tab strip's twins that share
// their captions (without a category), and an action of another category.
struct Fixture {
    // Declared first because members initialise in declaration order and every later member calls
    // actions.Add.
    TActionList actions;
    // This shortcut is written as "F1" in the saved file below.
    TAction& cycleFocus = actions.Add("CycleFocus", "Cycle Focus", ShortCut(0x70), "kivroCuts");
    TAction& closeTab = actions.Add("CloseCurrentTab", "Close Tab", ShortCut('C', scAlt), "kivroCuts");
    // There is no category, so this action is never written, yet loading "Close Tab" also sets it.
    TAction& closeTwin = actions.Add("CloseTabFromTabBar", "Close Tab");
    // A shortcut of 0 is written as an empty hotkey attribute.
    TAction& update = actions.Add("CheckForUpdate", "Check For Update", 0, "kivroCuts");
    TAction& paste = actions.Add("PastePathToClipboard", "Paste Path to Clipboard", ShortCut('P', scCtrl | scAlt),
                                 "kivroCuts");
    TAction& other = actions.Add("ShowAbout", "About", ShortCut('A', scCtrl), "Help");
    // The category differs from "kivroCuts" only in letter case, and the save test shows it is not
    // written, so the category comparison is exact.
    TAction& wrongCase = actions.Add("CycleFontSize", "Cycle Font Size", ShortCut(0x6B, scCtrl), "KivroCuts");
};

// Only the four "kivroCuts" actions appear, in list order. The lines end in CR LF, with one space
// of indent and a space before "/>".
TEST(HotkeysFile, SavesTheReassignableActionsInListOrder) {
    TempFolder folder;
    Fixture f;
    SaveHotkeys(folder / "hotkeys.xml", f.actions);
    EXPECT_EQ(ReadTextFile(folder / "hotkeys.xml"),
              "<hotkeys>\r\n"
              " <hotkey name=\"Cycle Focus\" hotkey=\"F1\" />\r\n"
              " <hotkey name=\"Close Tab\" hotkey=\"Alt+C\" />\r\n"
              " <hotkey name=\"Check For Update\" hotkey=\"\" />\r\n"
              " <hotkey name=\"Paste Path to Clipboard\" hotkey=\"Ctrl+Alt+P\" />\r\n"
              "</hotkeys>\r\n");
}

// Each case gives the expected shortcuts of cycleFocus, closeTab, closeTwin, paste and other after
// loading into a fresh Fixture. Element names match in any case but captions match exactly, and a
// root other than hotkeys, non-XML text or an empty file changes nothing. For example,
// "alt+ctrl+p" for "Cycle Focus" gives Ctrl+Alt+P, since modifier order and case are free.
TEST(HotkeysFile, LoadMatchesCaptionsExactlyAndReadsEveryShortCutText) {
    const TShortCut f1 = ShortCut(0x70);
    const TShortCut altC = ShortCut('C', scAlt);
    const TShortCut ctrlAltP = ShortCut('P', scCtrl | scAlt);
    const TShortCut ctrlA = ShortCut('A', scCtrl);
    const struct {
        const char* name;
        std::string content;
        TShortCut cycleFocus, closeTab, closeTwin, paste, other;
    } cases[] = {
        {"modifiers in another order and case",
         R"(<hotkeys><hotkey name="Cycle Focus" hotkey="alt+ctrl+p"/></hotkeys>)", ctrlAltP, altC, 0, ctrlAltP, ctrlA},
        {"caret for Ctrl", R"(<hotkeys><hotkey name="Cycle Focus" hotkey="^Num +"/></hotkeys>)",
         ShortCut(0x6B, scCtrl), altC, 0, ctrlAltP, ctrlA},
        {"a shared caption reaches the twin", R"(<hotkeys><hotkey name="Close Tab" hotkey="Ctrl+W"/></hotkeys>)", f1,
         ShortCut('W', scCtrl), ShortCut('W', scCtrl), ctrlAltP, ctrlA},
        {"other categories are matched too", R"(<hotkeys><hotkey name="About" hotkey="F7"/></hotkeys>)", f1, altC, 0,
         ctrlAltP, ShortCut(0x76)},
        {"a caption in another letter case", R"(<hotkeys><hotkey name="cycle focus" hotkey="F6"/></hotkeys>)", f1,
         altC, 0, ctrlAltP, ctrlA},
        {"a text naming no key removes the shortcut",
         R"(<hotkeys><hotkey name="Cycle Focus" hotkey="Ctrl+Banana"/></hotkeys>)", 0, altC, 0, ctrlAltP,
         ctrlA},
        {"an absent value removes the shortcut", R"(<hotkeys><hotkey name="Paste Path to Clipboard"/></hotkeys>)", f1,
         altC, 0, 0, ctrlA},
        {"the later element wins",
         R"(<hotkeys><hotkey name="Cycle Focus" hotkey="F6"/><hotkey name="Cycle Focus" hotkey="F8"/></hotkeys>)",
         ShortCut(0x77), altC, 0, ctrlAltP, ctrlA},
        {"element names in capitals", R"(<HOTKEYS><HOTKEY name="Cycle Focus" hotkey="F6"/></HOTKEYS>)",
         ShortCut(0x75), altC, 0, ctrlAltP, ctrlA},
        {"children of other names are passed over",
         R"(<hotkeys><key name="Cycle Focus" hotkey="F6"/><hotkey name="Close Tab" hotkey="F7"/></hotkeys>)", f1,
         ShortCut(0x76), ShortCut(0x76), ctrlAltP, ctrlA},
        {"a foreign root", R"(<layouts><hotkey name="Cycle Focus" hotkey="F6"/></layouts>)", f1, altC, 0, ctrlAltP,
         ctrlA},
        {"no element", "not xml at all", f1, altC, 0, ctrlAltP, ctrlA},
        {"an empty file", "", f1, altC, 0, ctrlAltP, ctrlA},
    };
    // A fresh Fixture per case is needed because a load changes the actions it is given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteTextFile(folder / "hotkeys.xml", c.content);
        Fixture f;
        LoadHotkeys(folder / "hotkeys.xml", f.actions);
        EXPECT_EQ(f.cycleFocus.ShortCut, c.cycleFocus);
        EXPECT_EQ(f.closeTab.ShortCut, c.closeTab);
        EXPECT_EQ(f.closeTwin.ShortCut, c.closeTwin);
        EXPECT_EQ(f.paste.ShortCut, c.paste);
        EXPECT_EQ(f.other.ShortCut, c.other);
        // No case names "Check For Update", so it must keep its 0. This shows a load touches only
        // the captions it is given.
        EXPECT_EQ(f.update.ShortCut, 0);
    }
}

// A missing file leaves every shortcut as it was. The read text then comes back in the saved form,
// with modifiers ordered Shift, Ctrl, Alt and capitalised, and the caret taken as Ctrl.
TEST(HotkeysFile, AMissingFileChangesNothingAndAReadTextIsWrittenInItsOwnForm) {
    TempFolder folder;
    Fixture f;
    LoadHotkeys(folder / "missing.xml", f.actions);
    EXPECT_EQ(f.cycleFocus.ShortCut, ShortCut(0x70));

    WriteTextFile(folder / "hotkeys.xml",
                  R"(<hotkeys><hotkey name="Check For Update" hotkey="shift+ALT+^u"/></hotkeys>)");
    LoadHotkeys(folder / "hotkeys.xml", f.actions);
    SaveHotkeys(folder / "hotkeys.xml", f.actions);
    const std::string saved = ReadTextFile(folder / "hotkeys.xml");
    EXPECT_NE(saved.find(R"(<hotkey name="Check For Update" hotkey="Shift+Ctrl+Alt+U" />)"), std::string::npos);
}

// Only a text that took a shortcut away is told; the empty text is how the file writes "none", and
// a name no action has is dropped anyway.
TEST(HotkeysFile, LoadTellsEachTextThatNamedNoKeyAndTookAShortcutAway) {
    TempFolder folder;
    const std::string file = folder / "hotkeys.xml";
    WriteTextFile(file,
                  "<hotkeys>"
                  R"(<hotkey name="Cycle Focus" hotkey="Foo+Bar"/>)"
                  R"(<hotkey name="Close Tab" hotkey="F99"/>)"
                  R"(<hotkey name="Check For Update" hotkey=""/>)"
                  R"(<hotkey name="Paste Path to Clipboard" hotkey="  "/>)"
                  R"(<hotkey name="No Such Command" hotkey="Ctrl+"/>)"
                  R"(<hotkey name="About" hotkey="Ctrl+Q"/>)"
                  "</hotkeys>");
    Fixture f;
    EXPECT_EQ(LoadHotkeys(file, f.actions),
              (std::vector<std::string>{
                  file + ": hotkey name=\"Cycle Focus\" hotkey=\"Foo+Bar\" cannot be read; the command has no shortcut",
                  file + ": hotkey name=\"Close Tab\" hotkey=\"F99\" cannot be read; the command has no shortcut"}));
    EXPECT_EQ(f.cycleFocus.ShortCut, 0);
    EXPECT_EQ(f.closeTab.ShortCut, 0);
    EXPECT_EQ(f.closeTwin.ShortCut, 0);
    EXPECT_EQ(f.paste.ShortCut, 0);
    EXPECT_EQ(f.other.ShortCut, ShortCut('Q', scCtrl));

    WriteTextFile(file, R"(<hotkeys><hotkey name="Cycle Focus" hotkey="F6"/></hotkeys>)");
    // The same Fixture is reused, so the earlier load's results are still in place. A readable
    // file and a missing file both give an empty list.
    EXPECT_TRUE(LoadHotkeys(file, f.actions).empty());
    EXPECT_TRUE(LoadHotkeys(folder / "missing.xml", f.actions).empty());
}

TEST(HotkeysFile, ASaveThatCannotWriteRaises) {
    TempFolder folder;
    Fixture f;
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_THROW(SaveHotkeys(folder / "no-such-folder/hotkeys.xml", f.actions), EFCreateError);
}

}  // namespace
