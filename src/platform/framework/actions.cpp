/*
 * Holds actions and menu item trees and turns a TPopupMenu into a Qt menu when it is shown.
 * TActionList owns its actions and finds them by name or shortcut; each TMenuItem owns its child
 * items. A click runs the item's action if it has one, otherwise its OnClick, both through
 * GuardedCall. ShowPopupMenu builds a modal QMenu once, while FillOnShow refills a lasting QMenu
 * every time it is about to show. Both run OnPopup first; an exception from it stops ShowPopupMenu
 * and leaves a FillOnShow menu empty.
 */
#include "platform/framework/actions.h"

#include <QActionGroup>
#include <QMenu>
#include <map>

#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"

bool TAction::Execute() {
    // The result says whether the handler was handed to GuardedCall, not how it ended.
    if (!Enabled || !OnExecute) return false;
    GuardedCall([this] { OnExecute(this); });
    return true;
}

TAction& TActionList::Add(std::string name, std::string caption, TShortCut shortCut, std::string category) {
    auto action = std::make_unique<TAction>();
    action->Name = std::move(name);
    action->Caption = std::move(caption);
    action->ShortCut = shortCut;
    action->Category = std::move(category);
    // Actions are held by unique_ptr, so references handed out stay valid as the list grows.
    actions_.push_back(std::move(action));
    return *actions_.back();
}

TAction* TActionList::Find(const std::string& name) {
    for (const auto& action : actions_) {
        if (action->Name == name) return action.get();
    }
    return nullptr;
}

TAction* TActionList::ForShortCut(TShortCut shortCut) {
    // Shortcut 0 matches nothing, so actions without a shortcut are never found this way;
    // otherwise the first action added with the shortcut wins.
    if (shortCut == 0) return nullptr;
    for (const auto& action : actions_) {
        if (action->ShortCut == shortCut) return action.get();
    }
    return nullptr;
}

TMenuItem& TMenuItem::Add(std::string caption, TShortCut shortCut) {
    auto item = std::make_unique<TMenuItem>();
    item->Caption = std::move(caption);
    item->OwnShortCut = shortCut;
    // SetChecked uses Parent to reach the item's siblings.
    item->Parent = this;
    Items.push_back(std::move(item));
    return *Items.back();
}

TMenuItem& TMenuItem::AddAction(TAction& action) {
    TMenuItem& item = Add(action.Caption);
    item.Action = &action;
    return item;
}

void TMenuItem::SetChecked(bool checked) {
    Checked = checked;
    // Unchecking touches no other item. Checking a radio item unchecks only the radio siblings
    // under the same parent that share its GroupIndex.
    if (!checked || !RadioItem || Parent == nullptr) return;
    for (const auto& sibling : Parent->Items) {
        if (sibling.get() != this && sibling->RadioItem && sibling->GroupIndex == GroupIndex) sibling->Checked = false;
    }
}

void CheckRadioItemByTag(TMenuItem& submenu, int tag) {
    for (const auto& item : submenu.Items) {
        // Covers the radio items of every group in the submenu; when no tag matches, none stays
        // checked.
        if (item->RadioItem) item->Checked = item->Tag == tag;
    }
}

void TMenuItem::Click() {
    if (Action != nullptr) {
        Action->Execute();
    } else if (OnClick) {
        GuardedCall([this] { OnClick(this); });
    }
}

namespace {

TMenuItem* FindIn(TMenuItem& parent, TShortCut shortCut) {
    for (const auto& item : parent.Items) {
        // Depth-first, so an item is matched before anything in its own submenu, and earlier items
        // before later ones.
        if (item->ShortCut() == shortCut) return item.get();
        if (TMenuItem* found = FindIn(*item, shortCut)) return found;
    }
    return nullptr;
}

}  // namespace

TMenuItem* TPopupMenu::FindShortCut(TShortCut shortCut) { return shortCut == 0 ? nullptr : FindIn(Items, shortCut); }

namespace {

// Radio items of one group share an exclusive group within their submenu, so the menu shows
// them as the choice they are.
QActionGroup* RadioGroup(QMenu& target, std::map<int, QActionGroup*>& groups, int groupIndex) {
    // operator[] inserts a null pointer the first time a group index is seen, which is what
    // triggers the creation below.
    QActionGroup*& group = groups[groupIndex];
    if (group == nullptr) {
        // The group is parented to the menu, so Empty finds it among the menu's direct children.
        group = new QActionGroup(&target);
        group->setExclusive(true);
    }
    return group;
}

void FillMenu(QMenu& target, TMenuItem& source) {
    std::map<int, QActionGroup*> radioGroups;
    for (const auto& item : source.Items) {
        if (!item->Visible) continue;
        // An item whose caption is "-" is shown as a separator whatever else it holds.
        if (item->Caption == "-") {
            target.addSeparator();
            continue;
        }
        QString text = QString::fromStdString(item->Action != nullptr ? item->Action->Caption : item->Caption);
        const std::string shortCut = ShortCutToText(item->ShortCut());
        // Qt shows the text after a tab as the right-hand shortcut column.
        if (!shortCut.empty()) text += QLatin1Char('\t') + QString::fromStdString(shortCut);
        if (!item->Items.empty()) {
            QMenu* submenu = target.addMenu(text);
            submenu->setEnabled(item->IsEnabled());
            FillMenu(*submenu, *item);
            continue;
        }
        QAction* action = target.addAction(text);
        action->setEnabled(item->IsEnabled());
        const bool checked = item->IsChecked();
        // A plain item is checkable only while it is checked; a radio item always is.
        action->setCheckable(checked || item->RadioItem);
        action->setChecked(checked);
        if (item->RadioItem) RadioGroup(target, radioGroups, item->GroupIndex)->addAction(action);
        // The item is captured as a raw pointer, so it must outlive the shown menu.
        TMenuItem* clicked = item.get();
        QObject::connect(action, &QAction::triggered, &target, [clicked] { clicked->Click(); });
    }
}

// False when the menu is not to show.
bool RunOnPopup(TPopupMenu& menu) {
    if (!menu.OnPopup) return true;
    try {
        menu.OnPopup(&menu);
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

// Removes what the last filling made: the actions, and the submenus and radio groups, which the
// menu owns as children rather than as actions. They go later: the handler of one of them may
// still be running, in the modal loop of a dialog it opened.
void Empty(QMenu& shown) {
    for (QAction* action : shown.actions()) {
        shown.removeAction(action);
        // Only actions the menu created are deleted; a submenu's own action goes with the submenu
        // below.
        if (action->parent() == &shown) action->deleteLater();
    }
    for (QMenu* submenu : shown.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) submenu->deleteLater();
    for (QActionGroup* group : shown.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) group->deleteLater();
}

}  // namespace

void ShowPopupMenu(TPopupMenu& menu, QPoint screenPoint, QWidget* parent) {
    if (!RunOnPopup(menu)) return;
    // The menu lives on the stack, so it and everything it created go once exec returns.
    QMenu shown(parent);
    FillMenu(shown, menu.Items);
    shown.exec(screenPoint);
}

void FillOnShow(QMenu& shown, TPopupMenu& menu) {
    // Runs on every show, so changes made to the tree since the last show appear.
    QObject::connect(&shown, &QMenu::aboutToShow, &shown, [&shown, &menu] {
        Empty(shown);
        if (RunOnPopup(menu)) FillMenu(shown, menu.Items);
    });
}
