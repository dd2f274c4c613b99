#pragma once

// The "Ok" button that closes the program's dialogs, and the row that holds it at the right.

class QHBoxLayout;
class QPushButton;
class QWidget;

// Enter belongs to the dialog's boxes (it applies what was typed there), so the button never acts
// on it: only a click or Space on the button closes the dialog.
QPushButton* MakeOkButton(QWidget* dialog);

// A row with the button at its right end.
QHBoxLayout* RowAtTheRight(QWidget* button);
