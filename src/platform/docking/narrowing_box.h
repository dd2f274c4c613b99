#pragma once

// A tool bar box that asks for its whole set width (its maximum) where its line has room, and
// makes do with less, down to its minimum width, where it has not: a tool bar would otherwise hide
// it behind its extension button, out of reach of the keys that focus it.

#include <QSize>
#include <QWidget>

template <class Box>
class TNarrowingBox : public Box {
public:
    using Box::Box;

    QSize sizeHint() const override {
        QSize size = Box::sizeHint();
        if (this->maximumWidth() < QWIDGETSIZE_MAX) size.setWidth(this->maximumWidth());
        return size;
    }
};
