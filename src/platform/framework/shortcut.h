#pragma once

// Keyboard shortcuts as the program stores them: a virtual-key number with Shift, Ctrl and Alt
// flags (0 is no shortcut), and their text form, "Shift+Ctrl+Alt+Key", as written to the hotkeys
// file and shown in menus.

#include <string>
#include <string_view>

class QKeyEvent;

using TShortCut = int;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut kKeyMask = 0x00FF;

constexpr TShortCut ShortCut(int virtualKey, TShortCut modifiers = 0) { return (virtualKey & kKeyMask) | modifiers; }

// "Shift+", "Ctrl+" and "Alt+" in this order, then the key's name: letters and digits as
// themselves, "F1" to "F24", "BkSp", "Tab", "Esc", "Enter", "Space", "PgUp", "PgDn", "End",
// "Home", "Left", "Up", "Right", "Down", "Ins", "Del", keypad keys as "Num 0" to "Num 9",
// "Num +", "Num -", "Num *", "Num /", "Num Del", punctuation keys by their unshifted US character
// (";", "=", ",", "-", ".", "/", "`", "[", "\\", "]", "'"). No shortcut is the empty text.
std::string ShortCutToText(TShortCut shortCut);

// Prefixes in any order and letter case ("^" also stands for Ctrl), then a key name compared
// without regard to letter case. A text that names no key, and the empty text, give 0.
TShortCut TextToShortCut(std::string_view text);

// The shortcut a key press makes; 0 for a press of a modifier alone or of a key without a name.
TShortCut ShortCutOf(const QKeyEvent* event);
