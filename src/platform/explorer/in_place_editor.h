#pragma once

// The line edit a pane opens over an item to rename it. While it is open it keeps every key: a key
// it has no use for (F2, the arrows up and down, Tab…) does nothing, rather than passing on to the
// pane behind it, which would start another rename, move the selection or the focus.

#include <QLineEdit>

class TInPlaceEditor : public QLineEdit {
    Q_OBJECT

public:
    explicit TInPlaceEditor(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};
