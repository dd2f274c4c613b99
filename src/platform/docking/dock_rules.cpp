/*
 * Enforces the main window's tool bar rules: bars stay docked in allowed areas, a close button
 * hides its bar, and some areas keep a single line. The two watcher classes are event filters
 * owned by a Qt parent, and they never consume the events they see.
 */
#include "platform/docking/dock_rules.h"

#include <QEvent>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

void KeepDocked(QToolBar& bar, Qt::ToolBarAreas allowedAreas) {
    bar.setFloatable(false);
    bar.setAllowedAreas(allowedAreas);
}

QToolButton* AddCloseButton(QToolBar& bar, std::function<void(QToolBar*)> onClose) {
    auto* button = new QToolButton(&bar);
    button->setObjectName(QStringLiteral("CloseButton"));
    button->setIcon(bar.style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    button->setIconSize(QSize(8, 8));
    button->setFixedSize(14, 14);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("Close"));
    bar.addWidget(button);
    // The connection lives in the bar's context and the button is the bar's child, so the lambda
    // cannot run after the bar is gone.
    QObject::connect(button, &QToolButton::clicked, &bar, [&bar, onClose = std::move(onClose)] {
        bar.hide();
        if (onClose) onClose(&bar);
    });
    return button;
}

void KeepOneLine(QMainWindow& window, Qt::ToolBarAreas areas) {
    for (QToolBar* bar : window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        // Only direct child bars lying in one of the given areas lose their break, which joins
        // them to the line before.
        if ((areas & window.toolBarArea(bar)) != 0 && window.toolBarBreak(bar)) window.removeToolBarBreak(bar);
    }
}

TAreaChangeWatcher::TAreaChangeWatcher(QMainWindow& window, QToolBar& bar, std::function<void()> onChange)
    : QObject(&bar), window_(&window), bar_(bar), onChange_(std::move(onChange)), area_(window.toolBarArea(&bar)) {
    bar.installEventFilter(this);
}

bool TAreaChangeWatcher::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::Move && event->type() != QEvent::Show) return false;
    if (window_ == nullptr) return false;
    const Qt::ToolBarArea area = window_->toolBarArea(&bar_);
    if (area != area_) {
        area_ = area;
        if (onChange_) onChange_();
    }
    return false;
}

TOneLineAreas::TOneLineAreas(QMainWindow& window, Qt::ToolBarAreas areas)
    : QObject(&window), window_(&window), areas_(areas) {}

void TOneLineAreas::Watch(QToolBar& bar) { bar.installEventFilter(this); }

void TOneLineAreas::Apply() {
    if (window_ != nullptr) KeepOneLine(*window_, areas_);
}

// A drag ends with the button's release on the bar that was dragged; the window has placed the bar
// by the time the event loop comes round again.
bool TOneLineAreas::eventFilter(QObject*, QEvent* event) {
    // The merge waits for the next pass of the event loop, with this object as its context, so it
    // is dropped if the watcher is gone.
    if (event->type() == QEvent::MouseButtonRelease) QTimer::singleShot(0, this, [this] { Apply(); });
    return false;
}
