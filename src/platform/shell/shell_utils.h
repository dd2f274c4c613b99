#pragma once

// Small free routines used across the main window and the dialogs. They keep no state and
// report nothing.

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

// Show commands understood by ShowWindowCmd: for the main window they show or hide its taskbar
// button.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Hands freed heap pages back to the system.
void TrimWorkingSet();

void ShowWindowCmd(QWidget* handle, int command);

// The drive number of a drive letter, 1 for A: the character's code AND 31.
std::uint8_t DriveNumber(char letter);

// Breaks the text into lines of at most `width` characters at the last blank that fits, joined
// with CR LF; each line but the last keeps its blank. A run of `width` characters without a blank
// is broken after `width` characters. A width below 1 leaves the text unchanged. Characters are
// counted as UTF-8 characters.
std::string WordWrap(std::string_view text, int width);

// Empties the user's trash on every mounted volume, on a worker thread, without asking.
void EmptyRecycleBin();
