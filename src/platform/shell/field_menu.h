#pragma once

// The menu of a text field while another program holds the clipboard. The toolkit's own menu asks
// the clipboard for its text to decide whether Paste is offered, and so waits on that program, for
// seconds or for ever; this one takes the answer from the clipboard watch and is otherwise the
// same menu.

class QLineEdit;
class QMenu;

// From now on, every line edit (the fields of editable combo boxes included) that would show the
// toolkit's menu shows this one instead, while another program owns the clipboard and the watch
// runs. With the program's own data on the clipboard, or no watch, the toolkit's menu stays.
void ShowFieldMenusWithoutWaiting();

// The toolkit's menu for the field, with Paste offered as told; the caller owns it.
QMenu* MakeFieldMenu(QLineEdit& field, bool canPaste);
