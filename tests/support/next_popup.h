#pragma once

// Acting on a popup menu from inside a test: the menu runs its own event loop once shown, so the
// action is polled for from a timer and runs as soon as the menu is up.

#include <QString>
#include <functional>

class QMenu;

// Runs the action on the next popup menu that shows.
void OnNextPopup(std::function<void(QMenu*)> action);
// Picks the item with this caption (the text before its shortcut) from the next popup menu; a
// menu without such an item is closed and the test fails.
void ChooseFromNextPopup(const QString& caption);
