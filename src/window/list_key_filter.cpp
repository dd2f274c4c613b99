#include "window/list_key_filter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/framework/application.h"

// On the box, not on its edit field: the box holds the focus for its edit field and hands it the
// keys by calling it directly, past any filter on the field.
//
// Qt's editable box also picks the entry whose text the field holds when editing ends, which
// includes the field losing the focus: leaving the box would open a layout or apply a filter.
// Only a pick from the drop-down list or Enter act, so that path is cut.
ListKeyFilter::ListKeyFilter(QComboBox* box, Handler handler) : QObject(box), box_(box), handler_(std::move(handler)) {
    box->installEventFilter(this);
    if (box->lineEdit() != nullptr) QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
}

// An Enter released in the box whose press went elsewhere is not handed on: Enter that closes a
// message box the handler showed would otherwise run the handler again, and show the box again.
bool ListKeyFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusOut) enterDown_ = false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const bool enter = KeyCodeOf(keyEvent) == 13;
    if (event->type() == QEvent::KeyPress) {
        if (enter) enterDown_ = true;
        return enter;
    }
    if (keyEvent->isAutoRepeat()) return false;
    if (enter && !std::exchange(enterDown_, false)) return false;
    int key = KeyCodeOf(keyEvent);
    const TShiftState shift = ShiftStateOf(keyEvent->modifiers());
    GuardedCall([&] { handler_(box_, key, shift); });
    return false;
}
