#include "window/list_key_filter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/framework/application.h"

ListKeyFilter::ListKeyFilter(QComboBox* box, Handler handler) : QObject(box), box_(box), handler_(std::move(handler)) {
    box->lineEdit()->installEventFilter(this);
}

bool ListKeyFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) return KeyCodeOf(keyEvent) == 13;
    if (keyEvent->isAutoRepeat()) return false;
    int key = KeyCodeOf(keyEvent);
    const TShiftState shift = ShiftStateOf(keyEvent->modifiers());
    GuardedCall([&] { handler_(box_, key, shift); });
    return false;
}
