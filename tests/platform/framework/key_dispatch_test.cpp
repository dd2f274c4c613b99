/*
 * Checks how TKeyDispatcher routes a shortcut key pressed in the window. It looks first in the
 * popup menus tied to the focused control or a control around it, running OnPopup before the item,
 * and then in the action list. A disabled action or submenu still takes its key. Text boxes keep
 * the keys they edit with, an editor inside an item view keeps every key, and keys in a dialog
 * never reach the window. The fixture builds the widgets, menus and actions in SetUp, and each
 * test reads the order of entries in ran to see what handled each key.
 */
#include "platform/framework/key_dispatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "platform/framework/exceptions.h"

namespace {

using Ran = std::vector<std::string>;

// A window with a pane-like control carrying a menu, holding a button and a line edit, a box
// outside it, and an item view (a scroll area carrying a menu of its own).
class KeyDispatch : public testing::Test {
protected:
    // The widgets get parents, so the window owns them and the stored pointers do not. The window
    // is shown last because a hidden widget cannot take focus or receive the simulated keys.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        pane = new QWidget(&window);
        auto* paneLayout = new QVBoxLayout(pane);
        button = new QPushButton(QStringLiteral("button"), pane);
        inner = new QLineEdit(pane);
        paneLayout->addWidget(button);
        paneLayout->addWidget(inner);
        outside = new QLineEdit(&window);
        view = new QScrollArea(&window);
        layout->addWidget(pane);
        layout->addWidget(outside);
        layout->addWidget(view);

        // Ctrl+T is also carried by the hidden pane menu item below, so whichever runs shows which
        // was searched first. Ctrl+E is carried by two actions to show that the earlier one wins,
        // and Ctrl+O belongs only to a disabled action.
        AddAction("SpawnNewTab", "action new tab", ShortCut('T', scCtrl));
        AddAction("First", "first", ShortCut('E', scCtrl));
        AddAction("Second", "second", ShortCut('E', scCtrl));
        AddAction("Off", "off", ShortCut('O', scCtrl)).Enabled = false;

        // Though invisible, this item still answers its key from the pane: the first test expects
        // "menu duplicate".
        TMenuItem& hidden = menu.Items.Add("Duplicate", ShortCut('T', scCtrl));
        hidden.Visible = false;
        hidden.OnClick = [this](TMenuItem*) { ran.push_back("menu duplicate"); };
        // The submenu is disabled, so its Details item takes its key but never runs.
        TMenuItem& sub = menu.Items.Add("View");
        sub.Enabled = false;
        sub.Add("Details", ShortCut(0x74)).OnClick = [this](TMenuItem*) { ran.push_back("details"); };
        // Every search of the pane's menu records "popup" before any item runs. With abortPopup
        // set, Abort inside OnPopup cancels the item that matched.
        menu.OnPopup = [this](TPopupMenu*) {
            ran.push_back("popup");
            if (abortPopup) Abort();
        };
        // Gives the view's menu an item with the same key code as Details, so a press on the view
        // tells the two menus apart.
        viewMenu.Items.Add("Refresh", ShortCut(0x74)).OnClick = [this](TMenuItem*) { ran.push_back("view refresh"); };
        // The dispatcher knows only this window and this list, and SetPopupMenu ties each menu to
        // the control it belongs to.
        dispatcher = std::make_unique<TKeyDispatcher>(&window, &actions);
        dispatcher->SetPopupMenu(pane, &menu);
        dispatcher->SetPopupMenu(view, &viewMenu);
        window.show();
    }

    // Each action pushes its record text into ran when executed. The action is returned so a
    // caller can change it afterwards, as with Enabled above.
    TAction& AddAction(const char* name, const char* record, TShortCut shortCut) {
        TAction& action = actions.Add(name, name, shortCut);
        action.OnExecute = [this, record](TAction*) { ran.push_back(record); };
        return action;
    }

    // Members are destroyed in reverse order, so the dispatcher goes before the menus, the actions
    // and the window it points at.
    QWidget window;
    QWidget* pane = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* inner = nullptr;
    QLineEdit* outside = nullptr;
    QScrollArea* view = nullptr;
    TActionList actions;
    TPopupMenu menu;
    TPopupMenu viewMenu;
    std::unique_ptr<TKeyDispatcher> dispatcher;
    Ran ran;
    bool abortPopup = false;
};

// Ctrl+T from the button is found in the pane's menu, so the action never runs. From the outside
// box, which has no menu, the action runs and the key leaves no character in the box.
TEST_F(KeyDispatch, MenusOfTheFocusedControlComeBeforeTheActions) {
    QTest::keyClick(button, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ran, (Ran{"popup", "menu duplicate"}));  // hidden items act too
    ran.clear();
    QTest::keyClick(outside, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ran, (Ran{"action new tab"}));
    EXPECT_TRUE(outside->text().isEmpty());
}

// Ctrl+E runs only "first", never "second". Ctrl+O matches a disabled action and runs nothing.
TEST_F(KeyDispatch, TheFirstActionWinsAndDisabledOnesStillTakeTheKey) {
    QTest::keyClick(outside, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(ran, (Ran{"first"}));
    ran.clear();
    QTest::keyClick(outside, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(ran.empty());
    QTest::keyClick(button, Qt::Key_F5);  // in a disabled submenu: taken, nothing runs
    EXPECT_EQ(ran, (Ran{"popup"}));
}

// After the abort only "popup" is recorded. Plain letters match nothing, so they reach the line
// edit and add no entry.
TEST_F(KeyDispatch, AnAbortInOnPopupCancelsTheItemAndOtherKeysReachTheControl) {
    abortPopup = true;
    QTest::keyClick(button, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ran, (Ran{"popup"}));
    QTest::keyClicks(inner, "ab");
    EXPECT_EQ(inner->text(), "ab");
    EXPECT_EQ(ran.size(), 1u);
}

// A text box keeps the keys it edits with, though an action and the menu around it carry them; the
// other keys reach its own menu and the actions, never the menu of the control around it.
TEST_F(KeyDispatch, TextBoxesKeepTheirEditingKeysAndPassTheOthersOn) {
    // Ctrl+V and '3' are added to the actions and Ctrl+V to the pane's menu, so each box must
    // paste and type despite them.
    AddAction("Paste", "action paste", ShortCut('V', scCtrl));
    AddAction("Three", "action 3", ShortCut('3'));
    menu.Items.Add("Paste", ShortCut('V', scCtrl)).OnClick = [this](TMenuItem*) { ran.push_back("menu paste"); };
    // The combo box gets a menu of its own, so its Ctrl+E runs "combo clear" rather than the
    // "first" action.
    auto* combo = new QComboBox(pane);
    combo->setEditable(true);
    TPopupMenu comboMenu;
    comboMenu.Items.Add("Clear", ShortCut('E', scCtrl)).OnClick = [this](TMenuItem*) { ran.push_back("combo clear"); };
    dispatcher->SetPopupMenu(combo, &comboMenu);
    auto* spin = new QSpinBox(pane);
    spin->setRange(0, 999);
    spin->setValue(0);
    // Emptying the spin box's inner edit lets the pasted "12" and the typed "3" give exactly
    // "123".
    spin->findChild<QLineEdit*>()->clear();
    auto* plain = new QPlainTextEdit(pane);
    for (QWidget* box : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin), static_cast<QWidget*>(plain)}) {
        pane->layout()->addWidget(box);
    }

    struct Box {
        const char* name;
        QWidget* target;
        std::function<QString()> text;
        Ran ctrlE;  // what Ctrl+E, which the box does not edit with, runs
    };
    const Box boxes[] = {
        {"line edit", inner, [&] { return inner->text(); }, {"first"}},
        {"combo box", combo, [&] { return combo->currentText(); }, {"combo clear"}},
        {"spin box", spin, [&] { return spin->text(); }, {"first"}},
        {"plain text edit", plain, [&] { return plain->toPlainText(); }, {"first"}},
    };
    // For each box, the clipboard holds "12": Ctrl+V pastes it and '3' is typed, giving "123" with
    // nothing recorded. Ctrl+E then runs that box's expected entry.
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        box.target->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("12"));
        ran.clear();
        QTest::keyClick(box.target, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box.target, Qt::Key_3);
        EXPECT_EQ(box.text(), "123");
        EXPECT_TRUE(ran.empty());
        QTest::keyClick(box.target, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(ran, box.ctrlE);
        ran.clear();
        // The pane's menu is not the box's, nor when the box passes a key on to the pane.
        QTest::keyClick(box.target, Qt::Key_T, Qt::ControlModifier);
        QTest::keyClick(box.target, Qt::Key_F5);
        // Had the pane's menu been searched, "popup" and "menu duplicate" would appear rather than
        // the action.
        EXPECT_EQ(ran, (Ran{"action new tab"}));
    }
}

// The editor sits in the view's viewport. None of these keys runs anything, whether carried by the
// view's menu or by an action, and the text holds the clipboard's "name" only once.
TEST_F(KeyDispatch, AnEditorOverAnItemViewKeepsEveryKey) {
    auto* editor = new QLineEdit(view->viewport());
    editor->show();
    editor->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("name"));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_F5, {}}, {Qt::Key_T, Qt::ControlModifier}, {Qt::Key_E, Qt::ControlModifier},
        {Qt::Key_O, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier}};
    for (const auto& [key, modifiers] : keys) QTest::keyClick(editor, key, modifiers);
    EXPECT_TRUE(ran.empty()) << ran.front();
    EXPECT_EQ(editor->text(), "name");
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F5);  // the view itself still has its menu
    EXPECT_EQ(ran, (Ran{"view refresh"}));
}

// The dispatcher was given only the window, so none of these keys, each carried by a menu or an
// action there, runs anything in the dialog.
TEST_F(KeyDispatch, KeysInADialogNeverReachTheWindow) {
    QDialog dialog(&window);
    auto* box = new QLineEdit(&dialog);
    dialog.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_TRUE(ran.empty());
}

}  // namespace
