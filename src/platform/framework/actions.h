#pragma once

// Commands of the main window (actions, in list order) and the popup menus that carry commands of
// their own. Menus and buttons show them; the key dispatcher runs them by shortcut.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/shortcut.h"

class TAction {
public:
    std::string Name;
    std::string Caption;
    std::string Category;
    std::string Hint;
    TShortCut ShortCut = 0;
    int Tag = 0;
    bool Checked = false;
    bool Enabled = true;
    std::function<void(TAction* sender)> OnExecute;

    // Runs the handler when the action is enabled; errors are reported by the application object.
    bool Execute();
};

class TActionList {
public:
    TAction& Add(std::string name, std::string caption, TShortCut shortCut = 0, std::string category = {});
    int Count() const { return static_cast<int>(actions_.size()); }
    TAction& Item(int index) { return *actions_[static_cast<std::size_t>(index)]; }
    TAction* Find(const std::string& name);
    // The first action in list order with this shortcut, or null.
    TAction* ForShortCut(TShortCut shortCut);

private:
    std::vector<std::unique_ptr<TAction>> actions_;
};

class TMenuItem {
public:
    std::string Caption;  // "-" is a separator
    TShortCut OwnShortCut = 0;
    TAction* Action = nullptr;  // the item shows and runs the action when set
    int Tag = 0;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    // Radio items of one submenu with the same group index exclude each other.
    bool RadioItem = false;
    int GroupIndex = 0;
    std::function<void(TMenuItem* sender)> OnClick;
    std::vector<std::unique_ptr<TMenuItem>> Items;
    TMenuItem* Parent = nullptr;

    TMenuItem& Add(std::string caption, TShortCut shortCut = 0);
    TMenuItem& AddAction(TAction& action);
    TShortCut ShortCut() const { return Action != nullptr ? Action->ShortCut : OwnShortCut; }
    bool IsEnabled() const { return Action != nullptr ? Action->Enabled && Enabled : Enabled; }
    bool IsChecked() const { return Action != nullptr ? Action->Checked : Checked; }
    // Checking a radio item unchecks the other radio items of its group in the same submenu.
    void SetChecked(bool checked);
    void Click();
};

// Unchecks the submenu's radio items and checks the one whose Tag is `tag`, if any.
void CheckRadioItemByTag(TMenuItem& submenu, int tag);

class QMenu;
class QPoint;
class QWidget;

class TPopupMenu {
public:
    TMenuItem Items;
    // Runs before the menu shows and before one of its shortcuts is carried out; an EAbort from
    // it cancels the showing.
    std::function<void(TPopupMenu* sender)> OnPopup;

    // The item with this shortcut, hidden items included, depth first; null when none.
    TMenuItem* FindShortCut(TShortCut shortCut);
};

// Shows the menu at a screen point after its OnPopup (an EAbort there shows nothing). Shortcut
// texts are shown beside the captions; the key dispatcher carries them out, not the menu.
void ShowPopupMenu(TPopupMenu& menu, QPoint screenPoint, QWidget* parent);

// Keeps a menu that stays (one of a menu bar) filled from the items: each time it is about to show,
// the menu's OnPopup runs and the menu is filled anew, so it shows the items' current captions,
// ticks and states. An EAbort from OnPopup leaves the menu empty for that showing.
void FillOnShow(QMenu& shown, TPopupMenu& menu);
