#pragma once

// Mouse buttons, modifier states and key numbers in the form the program's handlers take them.

#include <Qt>

class QKeyEvent;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCommonMouseButton { cmbNone, cmbLeft, cmbRight, cmbMiddle };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
TMouseButton ButtonOf(Qt::MouseButton button);
TCommonMouseButton CommonButtonOf(Qt::MouseButton button);

// The virtual-key number of a key: Enter 13, Space 32, arrows 37 to 40, 0-9 48 to 57, A-Z 65 to
// 90, F1-F24 112 to 135, and so on.
int KeyCodeOf(const QKeyEvent* event);
