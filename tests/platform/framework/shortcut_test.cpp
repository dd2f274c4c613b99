#include "platform/framework/shortcut.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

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
        if (!c.text.empty()) {
            EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
        }
    }
}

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
    };
    for (const auto& c : cases) EXPECT_EQ(ShortCutOf(&c.event), c.shortCut) << ShortCutToText(c.shortCut);
}

}  // namespace
