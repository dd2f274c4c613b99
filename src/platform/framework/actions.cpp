#include "platform/framework/actions.h"

#include "platform/framework/application.h"

bool TAction::Execute() {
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
    item->Parent = this;
    Items.push_back(std::move(item));
    return *Items.back();
}

TMenuItem& TMenuItem::AddAction(TAction& action) {
    TMenuItem& item = Add(action.Caption);
    item.Action = &action;
    return item;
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
        if (item->ShortCut() == shortCut) return item.get();
        if (TMenuItem* found = FindIn(*item, shortCut)) return found;
    }
    return nullptr;
}

}  // namespace

TMenuItem* TPopupMenu::FindShortCut(TShortCut shortCut) { return shortCut == 0 ? nullptr : FindIn(Items, shortCut); }
