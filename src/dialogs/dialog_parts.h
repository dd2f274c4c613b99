#pragma once

// Parts the program's dialogs share: the "Ok" button and its row, the description label, and the
// text of a label from lines ended by CR LF.

#include <QString>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Enter belongs to the dialog's boxes (it applies what was typed there), so the button never acts
// on it: only a click or Space on the button closes the dialog.
QPushButton* MakeOkButton(QWidget* dialog);

// A row with the button at its right end.
QHBoxLayout* RowAtTheRight(QWidget* button);

// A plain-text label with room for `lines` lines of `columns` characters whatever the desktop's
// font, its text at the top left, over its group box's background.
QLabel* MakeDescriptionLabel(QWidget* parent, int columns, int lines);

// Lines ended by CR LF, as the word wrap ends them, for a label, which breaks at LF alone.
QString LabelLines(const std::string& text);
