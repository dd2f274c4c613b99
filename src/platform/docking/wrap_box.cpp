#include "platform/docking/wrap_box.h"

#include <QEvent>
#include <QGridLayout>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>

TWrapBox::TWrapBox(QMainWindow& window, QToolBar& bar)
    : QWidget(&bar), window_(&window), bar_(bar), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(2);
    window.installEventFilter(this);
    bar.installEventFilter(this);
}

void TWrapBox::SetParts(QWidget* head, QWidget* body) {
    head_ = head;
    body_ = body;
    grid_->addWidget(head_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid_->addWidget(body_, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
}

void TWrapBox::SetWrapped(bool wrapped) {
    if (wrapped == wrapped_ || body_ == nullptr) return;
    wrapped_ = wrapped;
    grid_->removeWidget(body_);
    if (wrapped) {
        grid_->addWidget(body_, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        grid_->addWidget(body_, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    updateGeometry();
}

// The line is found by position, which the window sets only while it is shown; the bars in a line
// of the top or bottom area share their top edge.
int TWrapBox::RoomInLine() const {
    int room = window_->width();
    const int top = bar_.geometry().top();
    for (QToolBar* other : window_->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (other == &bar_ || other->isHidden() || window_->toolBarArea(other) != window_->toolBarArea(&bar_)) continue;
        if (other->geometry().top() == top) room -= other->sizeHint().width();
    }
    return room;
}

int TWrapBox::WidthNeededSideBySide() const {
    const int chrome = bar_.sizeHint().width() - sizeHint().width();
    const int spacing = grid_->horizontalSpacing();
    return chrome + head_->sizeHint().width() + spacing + body_->sizeHint().width();
}

void TWrapBox::FitToLine() {
    fitPending_ = false;
    if (window_ == nullptr || body_ == nullptr || bar_.isHidden() || !window_->isVisible()) return;
    const Qt::ToolBarArea area = window_->toolBarArea(&bar_);
    const bool horizontalLine = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    SetWrapped(horizontalLine && RoomInLine() < WidthNeededSideBySide());
}

void TWrapBox::FitLater() {
    if (fitPending_) return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] { FitToLine(); });
}

// Any change of the window's size or of its bars' layout, and a move of the bar to another line,
// can change the room.
bool TWrapBox::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            FitLater();
            break;
        default:
            break;
    }
    return false;
}
