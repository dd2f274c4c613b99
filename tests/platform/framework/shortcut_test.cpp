/*
 * Tests the shortcut codec in three ways: writing a shortcut as text, reading text back into a
 * shortcut, and making a shortcut from a Qt key press. Every case is checked against ShortCut
 * values built from a key number and scCtrl, scAlt or scShift flags. The last test walks every key
 * number up to kKeyMask, so adding or removing a key name changes its expected count.
 */
#include "platform/framework/shortcut.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <cctype>

namespace {

// However the flags are combined, the text always names them in the order Shift, Ctrl, Alt. For
// example, scAlt | scCtrl | scShift with 'W' gives "Shift+Ctrl+Alt+W".
TEST(ShortCut, TextFormPutsModifiersInTheirOrderBeforeTheKeyName) {
    const struct {
        TShortCut shortCut;
        std::string text;
    } cases[] = {
        {ShortCut('T', scCtrl), "Ctrl+T"},
        {ShortCut('W', scAlt | scCtrl | scShift), "Shift+Ctrl+Alt+W"},
        {ShortCut(0x09, scShift), "Shift+Tab"},
        {ShortCut(0x1B), "Esc"},
        {ShortCut(0x2D, scCtrl), "Ctrl+Ins"},
        {ShortCut(0x25, scAlt), "Alt+Left"},
        {ShortCut(0x27, scAlt), "Alt+Right"},
        {ShortCut(0x71), "F2"},
        {ShortCut(0x87), "F24"},
        {ShortCut('5', scCtrl), "Ctrl+5"},
        {ShortCut(0x6B, scCtrl), "Ctrl+Num +"},
        {ShortCut(0x63), "Num 3"},
        {0, ""},
        {ShortCut(0xE2), ""},  // a key without a name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCutToText(c.shortCut), c.text) << c.shortCut;
        // An empty text marks a shortcut that has no text form, either zero or an unnamed key.
        // Reading it back is skipped here because the next test covers the empty text.
        if (!c.text.empty()) {
            EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
        }
    }
}

// Anything that cannot be read gives 0: an empty text, a plus sign with no key after it, an
// unknown name, or two letters where one key belongs.
TEST(ShortCut, ReadingAcceptsAnyOrderAndCaseAndTheCaretForCtrl) {
    const struct {
        std::string text;
        TShortCut shortCut;
    } cases[] = {
        {"alt+ctrl+p", ShortCut('P', scCtrl | scAlt)},
        {"^P", ShortCut('P', scCtrl)},
        {"SHIFT+esc", ShortCut(0x1B, scShift)},
        {"f10", ShortCut(0x79)},
        {"Ctrl+num +", ShortCut(0x6B, scCtrl)},
        {"", 0},
        {"Ctrl+", 0},
        {"Ctrl+Nothing", 0},
        {"Ctrl+AB", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
}

// A press of a modifier key alone gives 0. The keypad flag turns plus into the keypad's own key.
TEST(ShortCut, KeyPressesMakeTheirShortCuts) {
    const struct {
        QKeyEvent event;
        TShortCut shortCut;
    } cases[] = {
        {QKeyEvent(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier), ShortCut('T', scCtrl)},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier), ShortCut(0x09, scShift)},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier), ShortCut(0x6B, scCtrl)},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier), ShortCut(0x74)},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier), 0},
        // Punctuation is numbered by its character in Qt; none of it may pass for a named key.
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::AltModifier), TextToShortCut("Alt+'")},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier), TextToShortCut(".")},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier), TextToShortCut("Ctrl+-")},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier), TextToShortCut("Shift+1")},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_BraceLeft, Qt::ShiftModifier), TextToShortCut("Shift+[")},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier), TextToShortCut("Shift+=")},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier), TextToShortCut("Num Del")},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier), 0},
        {QKeyEvent(QEvent::KeyPress, Qt::Key_Print, Qt::NoModifier), 0},
    };
    // On failure, the message shows the Qt key number and the expected text, because a ShortCut
    // alone is hard to read.
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCutOf(&c.event), c.shortCut) << c.event.key() << " " << ShortCutToText(c.shortCut);
    }
}

TEST(ShortCut, EveryNamedKeyReadsBackWithEveryModifierInAnyLetterCase) {
    int named = 0;
    for (int key = 1; key <= kKeyMask; ++key) {
        for (const TShortCut modifiers : {0, scShift, scCtrl, scAlt, scShift | scCtrl, scShift | scAlt, scCtrl | scAlt,
                                          scShift | scCtrl | scAlt}) {
            const TShortCut shortCut = ShortCut(key, modifiers);
            const std::string text = ShortCutToText(shortCut);
            // Modifiers 0 comes first, so a key with no text on its own is skipped with all its
            // combinations.
            if (text.empty()) break;
            EXPECT_EQ(TextToShortCut(text), shortCut) << text;
            std::string lowered = text;
            // The cast to unsigned char keeps std::tolower away from negative char values, which
            // it does not accept.
            for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(TextToShortCut(lowered), shortCut) << lowered;
            // Each named key is counted once, on its bare form, giving 101 keys in all.
            if (modifiers == 0) ++named;
        }
    }
    // Letters, digits, F1-F24, the 15 named keys, the keypad's 15 and the 11 punctuation keys.
    EXPECT_EQ(named, 26 + 10 + 24 + 15 + 15 + 11);
}

}  // namespace
