#include "platform/framework/key_dispatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/text_boxes.h"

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

std::pair<TPopupMenu*, TMenuItem*> TKeyDispatcher::MenuItemFor(QWidget* focus, QWidget* outermost,
                                                               TShortCut shortCut) const {
    for (QWidget* control = focus; control != nullptr; control = control->parentWidget()) {
        const auto found = menus_.find(control);
        if (found != menus_.end()) {
            if (TMenuItem* item = found->second->FindShortCut(shortCut)) return {found->second, item};
        }
        if (control == outermost) break;
    }
    return {nullptr, nullptr};
}

void TKeyDispatcher::RunMenuItem(TPopupMenu& menu, TMenuItem& item) {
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
    for (const TMenuItem* step = &item; step != nullptr && step != &menu.Items; step = step->Parent) {
        enabled = enabled && step->IsEnabled();
    }
    if (enabled) item.Click();
}

bool TKeyDispatcher::Handles(QWidget* focus, QWidget* outermost, TShortCut shortCut) const {
    return MenuItemFor(focus, outermost, shortCut).first != nullptr ||
           (actions_ != nullptr && actions_->ForShortCut(shortCut) != nullptr);
}

bool TKeyDispatcher::Dispatch(QWidget* focus, QWidget* outermost, TShortCut shortCut) {
    if (auto [menu, item] = MenuItemFor(focus, outermost, shortCut); menu != nullptr) {
        RunMenuItem(*menu, *item);
        return true;
    }
    if (actions_ == nullptr) return false;
    if (TAction* action = actions_->ForShortCut(shortCut)) {
        action->Execute();
        return true;
    }
    return false;
}

// Alt with a character is a command key, never text: one that no menu item or action took does
// nothing in a box (Qt's edit fields would type the character).
namespace {
bool IsCommandKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) && !key.text().isEmpty();
}
}  // namespace

// A key that the focused text box had no use for goes on to the box's parents (Qt hands an ignored
// key press outwards); the menus of the controls around the box are not the box's.
bool TKeyDispatcher::PassedOnByTextBox(QWidget* widget) const {
    QWidget* focus = window_->focusWidget();
    return focus != nullptr && focus != widget && widget->isAncestorOf(focus) && TextBoxOf(focus) != nullptr;
}

// Keys are taken before Qt's shortcut map and before the focused control see them: Qt would
// refuse shortcuts that two actions share. Only the keys a text box edits with are left to it.
bool TKeyDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || window_ == nullptr || (widget != window_ && !window_->isAncestorOf(widget))) return false;
    if (PassedOnByTextBox(widget)) return false;
    const bool override = event->type() == QEvent::ShortcutOverride;
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* box = TextBoxOf(widget);
    if (box != nullptr && (IsInPlaceEditor(box) || WantsKey(box, *key))) {
        // Claimed so that no shortcut of Qt's takes the key from the box either.
        if (override) event->accept();
        return false;
    }
    const TShortCut shortCut = ShortCutOf(key);
    if (shortCut == 0) return false;
    QWidget* outermost = box != nullptr ? box : window_.data();
    if (override) {
        // Claim the key so that Qt delivers it as a key press, which is dispatched below.
        if (Handles(widget, outermost, shortCut)) event->accept();
        return false;
    }
    if (Dispatch(widget, outermost, shortCut)) return true;
    return box != nullptr && IsCommandKey(*key);
}
