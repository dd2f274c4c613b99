#pragma once

// What the main window's tool bars may do: where each may dock (never floating), the close button
// that every bar but the menu bar carries, and the areas that hold a single line of bars.

#include <QObject>
#include <QPointer>
#include <functional>

class QMainWindow;
class QToolBar;
class QToolButton;

// Keeps the bar docked: it cannot be torn off, and it is laid only into the given areas.
void KeepDocked(QToolBar& bar, Qt::ToolBarAreas allowedAreas);

// Adds a close button at the end of the bar. A click hides the bar and then calls onClose with it.
QToolButton* AddCloseButton(QToolBar& bar, std::function<void(QToolBar*)> onClose);

// Merges every line of the given areas into the first one.
void KeepOneLine(QMainWindow& window, Qt::ToolBarAreas areas);

// Calls onChange when the bar lands in another area of the window. Qt tells only of a change of
// orientation, which a move between the top and the bottom (or the left and the right) lacks; the
// bar is moved, and so the area is compared whenever the bar is moved or shown.
class TAreaChangeWatcher : public QObject {
    Q_OBJECT

public:
    TAreaChangeWatcher(QMainWindow& window, QToolBar& bar, std::function<void()> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMainWindow> window_;
    QToolBar& bar_;
    std::function<void()> onChange_;
    Qt::ToolBarArea area_;
};

// Keeps the given areas of a window to one line of tool bars after the user drags a bar into a
// new line: the line is merged back once the bar is dropped.
class TOneLineAreas : public QObject {
    Q_OBJECT

public:
    TOneLineAreas(QMainWindow& window, Qt::ToolBarAreas areas);

    // Watches a bar for the end of a drag.
    void Watch(QToolBar& bar);
    // Merges the lines now (after the bars were placed by the program).
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMainWindow> window_;
    Qt::ToolBarAreas areas_;
};
