#include "platform/explorer/in_place_editor.h"

#include <QKeyEvent>

TInPlaceEditor::TInPlaceEditor(QWidget* parent) : QLineEdit(parent) {}

void TInPlaceEditor::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    event->accept();
}

// Tab and Shift+Tab stay in the editor: moving the focus would end the rename.
bool TInPlaceEditor::focusNextPrevChild(bool) { return false; }
