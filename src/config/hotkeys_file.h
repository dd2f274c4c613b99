#pragma once

// The re-assignable shortcuts (the actions of category "kivroCuts") in hotkeys.xml:
//
//   <hotkeys>
//    <hotkey name="Cycle Focus" hotkey="F1" />
//    ...
//   </hotkeys>
//
// one element per action, in action-list order, keyed by the action's caption; the shortcut in
// its text form, empty for none.

#include <string>
#include <vector>

class TActionList;

// Every action whose caption equals an element's name exactly, of any category, takes that
// element's shortcut; a later element for the same caption wins; a text naming no key removes the
// shortcut. A file that cannot be read, holds no element or has another root changes nothing.
// Returns a line (ReplacedValueLine) for each text that named no key and so took an action's
// shortcut away, for the one message after the whole load; empty when all was read. Never raises.
std::vector<std::string> LoadHotkeys(const std::string& fileName, TActionList& actions);

// Writes the "kivroCuts" actions, replacing the file at once. Raises EFCreateError naming the
// file when it cannot be written; the old file then stays.
void SaveHotkeys(const std::string& fileName, TActionList& actions);
