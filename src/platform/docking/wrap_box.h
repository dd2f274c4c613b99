#pragma once

// The content of a tool bar that wraps when short of room: a head (a caption) and a body (a box)
// side by side, or the body under the head when the line of the window's tool bar area that holds
// the bar leaves too little room for both. A tool bar itself would hide the box behind its
// extension button instead.

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QMainWindow;
class QToolBar;

class TWrapBox : public QWidget {
    Q_OBJECT

public:
    // Becomes the bar's content; head and body are added with SetParts.
    TWrapBox(QMainWindow& window, QToolBar& bar);

    void SetParts(QWidget* head, QWidget* body);
    bool Wrapped() const { return wrapped_; }

    // Wraps or unwraps for the room the bar's line leaves now.
    void FitToLine();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetWrapped(bool wrapped);
    void FitLater();
    int RoomInLine() const;
    int WidthNeededSideBySide() const;

    QPointer<QMainWindow> window_;
    QToolBar& bar_;
    QGridLayout* grid_;
    QWidget* head_ = nullptr;
    QWidget* body_ = nullptr;
    bool wrapped_ = false;
    bool fitPending_ = false;
};
