#pragma once

// Carries out shortcuts the way the main window's commands expect, ahead of Qt's own shortcut
// handling: first the popup menus of the focused control and of its parents, from the inside out
// (hidden items included; the menu's OnPopup runs first; the item runs if it and its submenus are
// enabled; the key is taken either way), then the action list in list order (the first action
// with the shortcut runs if enabled; the key is taken). Other keys go to the focused control.
//
// Text boxes keep their editing: a key a box edits with (paste, copy, undo, cursor keys, letters…)
// is its own, whatever menu item or action shares it. Other keys in a box of the window reach the
// box's own menu and then the actions, never the menus of the controls around it. An editor opened
// over an item view (a rename editor) keeps every key while it is open.

#include <QObject>
#include <QPointer>
#include <map>
#include <utility>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu item of `focus`'s menus, from `focus` out to `outermost`, that carries the shortcut,
    // with its menu; a null menu when there is none.
    std::pair<TPopupMenu*, TMenuItem*> MenuItemFor(QWidget* focus, QWidget* outermost, TShortCut shortCut) const;
    // Runs the shortcut for a key pressed in `focus`; true when it was taken.
    bool Dispatch(QWidget* focus, QWidget* outermost, TShortCut shortCut);
    // Whether Dispatch would take the shortcut.
    bool Handles(QWidget* focus, QWidget* outermost, TShortCut shortCut) const;
    bool PassedOnByTextBox(QWidget* widget) const;
    static void RunMenuItem(TPopupMenu& menu, TMenuItem& item);

    QPointer<QWidget> window_;
    TActionList* actions_;
    std::map<QWidget*, TPopupMenu*> menus_;
};
