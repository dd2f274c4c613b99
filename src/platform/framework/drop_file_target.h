#pragma once

// Watches file drags over a widget without taking their drops: OnDragOver runs for every drag move
// over it and, because X11 sends no move events while the pointer rests, also every RestInterval
// milliseconds while a drag stays over the widget. A drop on the widget is refused, so a drag
// source never believes its files were moved here.

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

#include "platform/framework/input.h"

class QWidget;

class TDropFileTarget : public QObject {
    Q_OBJECT

public:
    explicit TDropFileTarget(QWidget* target);

    static constexpr int RestInterval = 50;

    // The pointer in the target's client coordinates.
    std::function<void(TDropFileTarget* sender, TShiftState shift, QPoint point)> OnDragOver;

    bool DragInside() const { return restTimer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DragOver(QPoint point);

    QWidget* target_;
    QTimer restTimer_;
};
