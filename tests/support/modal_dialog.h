#pragma once

// Acting on a modal dialog from inside a test: the dialog runs its own event loop once shown, so
// the action is polled for from a timer and runs as soon as the dialog is up.

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs `open`; the first dialog of type D that shows modally meanwhile gets `use` run on it, and
// then `close` when `use` left it shown. True when such a dialog showed.
template <class D>
bool WithModalDialog(const std::function<void()>& open, const std::function<void(D&)>& use,
                     const std::function<void(D&)>& close) {
    bool used = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr || used) return;
        used = true;
        use(*dialog);
        if (dialog->isVisible()) close(*dialog);
    });
    poll.start(10);
    open();
    return used;
}
