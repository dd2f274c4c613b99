/*
 * Filters the target widget's events and reports where a file drag is through OnDragOver, both on
 * each drag move and on each tick of a timer. The timer runs from an accepted enter until a leave
 * or a drop, so DragInside follows it. Drags without URLs are left to the widget. Drops are
 * ignored, so the source is never told its files arrived.
 */
#include "platform/framework/drop_file_target.h"

#include <QApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QWidget>

#include "platform/framework/application.h"

TDropFileTarget::TDropFileTarget(QWidget* target) : QObject(target), target_(target) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
    restTimer_.setInterval(RestInterval);
    // No event carries a position while the pointer rests, so each tick reads the cursor from the
    // screen and maps it into the target's coordinates.
    connect(&restTimer_, &QTimer::timeout, this, [this] { DragOver(target_->mapFromGlobal(QCursor::pos())); });
}

bool TDropFileTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) return false;
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragMoveEvent*>(event);
            // Such a drag starts no timer, and its later events are not taken.
            if (!enter->mimeData()->hasUrls()) return false;
            // Accepting the enter keeps the move events coming; each move below refuses the drop.
            enter->acceptProposedAction();
            restTimer_.start();
            DragOver(enter->position().toPoint());
            return true;
        }
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            move->ignore();
            DragOver(move->position().toPoint());
            return true;
        }
        case QEvent::DragLeave:
        case QEvent::Drop:
            // Stopping here ends DragInside, whether the drag left or was dropped.
            restTimer_.stop();
            event->ignore();
            return true;
        default:
            return false;
    }
}

void TDropFileTarget::DragOver(QPoint point) {
    if (!OnDragOver) return;
    // Read at each call, so a timer tick reports the keys held now.
    const TShiftState shift = ShiftStateOf(QApplication::keyboardModifiers(), QApplication::mouseButtons());
    GuardedCall([&] { OnDragOver(this, shift, point); });
}
