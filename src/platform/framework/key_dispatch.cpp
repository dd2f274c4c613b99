#include "platform/framework/key_dispatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"

TKeyDispatcher::TKeyDispatcher(QWidget* window, TActionList* actions)
    : QObject(window), window_(window), actions_(actions) {
    qApp->installEventFilter(this);
}

TKeyDispatcher::~TKeyDispatcher() { qApp->removeEventFilter(this); }

void TKeyDispatcher::SetPopupMenu(QWidget* control, TPopupMenu* menu) {
    if (menu == nullptr) {
        menus_.erase(control);
    } else {
        menus_[control] = menu;
        connect(control, &QObject::destroyed, this, [this, control] { menus_.erase(control); });
    }
}

bool TKeyDispatcher::RunMenuShortCut(TPopupMenu& menu, TShortCut shortCut) {
    TMenuItem* item = menu.FindShortCut(shortCut);
    if (item == nullptr) return false;
    bool cancelled = false;
    if (menu.OnPopup) {
        try {
            menu.OnPopup(&menu);
        } catch (const EAbort&) {
            cancelled = true;
        } catch (...) {
            cancelled = true;
            HandleException(std::current_exception());
        }
    }
    bool enabled = !cancelled;
    for (const TMenuItem* step = item; step != nullptr && step != &menu.Items; step = step->Parent) {
        enabled = enabled && step->IsEnabled();
    }
    if (enabled) item->Click();
    return true;
}

bool TKeyDispatcher::Handles(QWidget* focus, TShortCut shortCut) const {
    if (shortCut == 0) return false;
    for (QWidget* control = focus; control != nullptr; control = control->parentWidget()) {
        const auto found = menus_.find(control);
        if (found != menus_.end() && found->second->FindShortCut(shortCut) != nullptr) return true;
        if (control == window_) break;
    }
    return actions_ != nullptr && actions_->ForShortCut(shortCut) != nullptr;
}

bool TKeyDispatcher::Dispatch(QWidget* focus, TShortCut shortCut) {
    if (shortCut == 0) return false;
    for (QWidget* control = focus; control != nullptr; control = control->parentWidget()) {
        const auto found = menus_.find(control);
        if (found != menus_.end() && RunMenuShortCut(*found->second, shortCut)) return true;
        if (control == window_) break;
    }
    if (actions_ == nullptr) return false;
    if (TAction* action = actions_->ForShortCut(shortCut)) {
        action->Execute();
        return true;
    }
    return false;
}

// Keys are taken before Qt's shortcut map and before the focused control see them: Qt would
// refuse shortcuts that two actions share, and let line edits keep their editing keys.
bool TKeyDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || window_ == nullptr || (widget != window_ && !window_->isAncestorOf(widget))) return false;
    const TShortCut shortCut = ShortCutOf(static_cast<QKeyEvent*>(event));
    if (shortCut == 0) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that Qt delivers it as a key press, which is dispatched below.
        if (Handles(widget, shortCut)) event->accept();
        return false;
    }
    return Dispatch(widget, shortCut);
}
