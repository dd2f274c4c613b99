/*
 * Translates Qt's modifier flags, mouse buttons and key codes into the program's shift-state bits,
 * button enums and virtual-key numbers.
 */
#include "platform/framework/input.h"

#include <QKeyEvent>

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    // Each modifier or button sets its own bit; ssDouble is never set here.
    TShiftState state = 0;
    if (modifiers & Qt::ShiftModifier) state |= ssShift;
    if (modifiers & Qt::AltModifier) state |= ssAlt;
    if (modifiers & Qt::ControlModifier) state |= ssCtrl;
    if (buttons & Qt::LeftButton) state |= ssLeft;
    if (buttons & Qt::RightButton) state |= ssRight;
    if (buttons & Qt::MiddleButton) state |= ssMiddle;
    return state;
}

// Key numbers the program tests keys by.
int KeyCodeOf(const QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() & Qt::KeypadModifier) {
        // Keypad keys are tested first so they differ from the top row: keypad 5 gives 0x60 + 5 =
        // 0x65, while the top-row 5 falls to the digit rule below.
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
        if (key == Qt::Key_Plus) return 0x6B;
        if (key == Qt::Key_Minus) return 0x6D;
        if (key == Qt::Key_Asterisk) return 0x6A;
        if (key == Qt::Key_Slash) return 0x6F;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
    if (key == Qt::Key_Space) return 32;
    if (key == Qt::Key_Tab) return 9;
    if (key == Qt::Key_Escape) return 27;
    if (key == Qt::Key_Backspace) return 8;
    if (key == Qt::Key_PageUp) return 33;
    if (key == Qt::Key_PageDown) return 34;
    if (key == Qt::Key_End) return 35;
    if (key == Qt::Key_Home) return 36;
    if (key == Qt::Key_Left) return 37;
    if (key == Qt::Key_Up) return 38;
    if (key == Qt::Key_Right) return 39;
    if (key == Qt::Key_Down) return 40;
    if (key == Qt::Key_Insert) return 45;
    if (key == Qt::Key_Delete) return 46;
    // Ranges are offsets from the first key: Key_7 gives 48 + 7 = 55, Key_C gives 65 + 2 = 67, F5
    // gives 112 + 4 = 116.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    // Any other key keeps Qt's own code.
    return key;
}

TMouseButton ButtonOf(Qt::MouseButton button) {
    if (button == Qt::RightButton) return mbRight;
    if (button == Qt::MiddleButton) return mbMiddle;
    // Any other button, also none, counts as left.
    return mbLeft;
}

TCommonMouseButton CommonButtonOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton) return cmbLeft;
    if (button == Qt::RightButton) return cmbRight;
    if (button == Qt::MiddleButton) return cmbMiddle;
    // Unlike ButtonOf, a button outside the three gives cmbNone.
    return cmbNone;
}
