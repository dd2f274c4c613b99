#pragma once

// Carries out shortcuts the way the main window's commands expect, ahead of Qt's own shortcut
// handling: first the popup menus of the focused control and of its parents, from the inside out
// (hidden items included; the menu's OnPopup runs first; the item runs if it and its submenus are
// enabled; the key is taken either way), then the action list in list order (the first action
// with the shortcut runs if enabled; the key is taken). Other keys go to the focused control.

#include <QObject>
#include <QPointer>
#include <map>

#include "platform/framework/actions.h"

class QWidget;

class TKeyDispatcher : public QObject {
    Q_OBJECT

public:
    // Handles keys pressed inside `window`.
    TKeyDispatcher(QWidget* window, TActionList* actions);
    ~TKeyDispatcher() override;

    // The popup menu a control carries (its shortcuts work while the focus is inside it).
    void SetPopupMenu(QWidget* control, TPopupMenu* menu);

    // Looks the shortcut up for a key pressed in `focus`; true when it was taken.
    bool Dispatch(QWidget* focus, TShortCut shortCut);
    // Whether Dispatch would take the shortcut.
    bool Handles(QWidget* focus, TShortCut shortCut) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RunMenuShortCut(TPopupMenu& menu, TShortCut shortCut);

    QPointer<QWidget> window_;
    TActionList* actions_;
    std::map<QWidget*, TPopupMenu*> menus_;
};
