#pragma once

// What the key dispatch needs to know of text boxes: which control a focused widget edits text
// in, whether that box is an editor opened in place over an item view, and whether the box takes a
// key for its own editing.

class QKeyEvent;
class QWidget;

// The text box the focused widget belongs to: a line edit, a spin box, a text edit or an editable
// combo box (for the edit field of a combo or spin box, the box around it); null for any other
// control.
QWidget* TextBoxOf(QWidget* focus);

// Whether the box is an editor opened over an item view (on its viewport), such as a rename editor:
// it lives only while the edit lasts and belongs to the view's item, not to the window.
bool IsInPlaceEditor(const QWidget* box);

// Whether the box edits with the key (copy, paste, undo, select all, cursor movement, deletion and
// printable text), by Qt's own answer: the box accepts a shortcut override for it.
bool WantsKey(QWidget* box, const QKeyEvent& key);
