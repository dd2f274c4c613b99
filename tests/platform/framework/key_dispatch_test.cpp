#include "platform/framework/key_dispatch.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "platform/framework/exceptions.h"

namespace {

// A window with a pane-like control carrying a menu, a line edit inside it, and a box outside.
class KeyDispatch : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        pane = new QWidget(&window);
        inner = new QLineEdit(pane);
        outside = new QLineEdit(&window);
        layout->addWidget(pane);
        layout->addWidget(outside);

        TAction& newTab = actions.Add("SpawnNewTab", "New Tab", ShortCut('T', scCtrl));
        newTab.OnExecute = [this](TAction*) { ran.push_back("action new tab"); };
        TAction& first = actions.Add("First", "First", ShortCut('E', scCtrl));
        first.OnExecute = [this](TAction*) { ran.push_back("first"); };
        TAction& second = actions.Add("Second", "Second", ShortCut('E', scCtrl));
        second.OnExecute = [this](TAction*) { ran.push_back("second"); };
        TAction& off = actions.Add("Off", "Off", ShortCut('O', scCtrl));
        off.Enabled = false;
        off.OnExecute = [this](TAction*) { ran.push_back("off"); };

        TMenuItem& hidden = menu.Items.Add("Duplicate", ShortCut('T', scCtrl));
        hidden.Visible = false;
        hidden.OnClick = [this](TMenuItem*) { ran.push_back("menu duplicate"); };
        TMenuItem& sub = menu.Items.Add("View");
        sub.Enabled = false;
        sub.Add("Details", ShortCut(0x74)).OnClick = [this](TMenuItem*) { ran.push_back("details"); };
        menu.OnPopup = [this](TPopupMenu*) {
            ran.push_back("popup");
            if (abortPopup) Abort();
        };
        dispatcher = std::make_unique<TKeyDispatcher>(&window, &actions);
        dispatcher->SetPopupMenu(pane, &menu);
        window.show();
    }

    QWidget window;
    QWidget* pane = nullptr;
    QLineEdit* inner = nullptr;
    QLineEdit* outside = nullptr;
    TActionList actions;
    TPopupMenu menu;
    std::unique_ptr<TKeyDispatcher> dispatcher;
    std::vector<std::string> ran;
    bool abortPopup = false;
};

TEST_F(KeyDispatch, MenusOfTheFocusedControlComeBeforeTheActions) {
    QTest::keyClick(inner, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::string>{"popup", "menu duplicate"}));  // hidden items act too
    ran.clear();
    QTest::keyClick(outside, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::string>{"action new tab"}));
    EXPECT_TRUE(inner->text().isEmpty() && outside->text().isEmpty());
}

TEST_F(KeyDispatch, TheFirstActionWinsAndDisabledOnesStillTakeTheKey) {
    QTest::keyClick(outside, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    ran.clear();
    QTest::keyClick(outside, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(ran.empty());
    QTest::keyClick(inner, Qt::Key_F5);  // in a disabled submenu: taken, nothing runs
    EXPECT_EQ(ran, (std::vector<std::string>{"popup"}));
}

TEST_F(KeyDispatch, AnAbortInOnPopupCancelsTheItemAndOtherKeysReachTheControl) {
    abortPopup = true;
    QTest::keyClick(inner, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::string>{"popup"}));
    QTest::keyClicks(inner, "ab");
    EXPECT_EQ(inner->text(), "ab");
    EXPECT_EQ(ran.size(), 1u);
}

}  // namespace
