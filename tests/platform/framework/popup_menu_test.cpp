#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/actions.h"

namespace {

// A menu with two radio groups and a plain checked item in one submenu, a radio item of the same
// group index in another submenu, and a hidden radio item with a key.
class PopupMenu : public testing::Test {
protected:
    void SetUp() override {
        first = &menu.Items.Add("First");
        a1 = &Radio(*first, "A1", 1);
        a2 = &Radio(*first, "A2", 1);
        b1 = &Radio(*first, "B1", 2);
        plain = &first->Add("Plain");
        hidden = &Radio(*first, "Hidden", 1);
        hidden->Visible = false;
        hidden->OwnShortCut = ShortCut('R', scAlt);
        second = &menu.Items.Add("Second");
        other = &Radio(*second, "Other", 1);
        for (TMenuItem* item : {a1, b1, plain, other}) item->Checked = true;
    }

    TMenuItem& Radio(TMenuItem& submenu, const char* caption, int groupIndex) {
        TMenuItem& item = submenu.Add(caption);
        item.RadioItem = true;
        item.GroupIndex = groupIndex;
        item.OnClick = [this](TMenuItem* sender) { clicked.push_back(sender->Caption); };
        return item;
    }

    TPopupMenu menu;
    TMenuItem *first = nullptr, *second = nullptr;
    TMenuItem *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *plain = nullptr, *hidden = nullptr, *other = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(PopupMenu, CheckingARadioItemUnchecksOnlyItsGroupInItsSubmenu) {
    a2->SetChecked(true);
    const std::pair<const TMenuItem*, bool> expected[] = {
        {a1, false},    // same group, same submenu
        {a2, true},     // the one checked
        {b1, true},     // another group index
        {plain, true},  // not a radio item
        {other, true},  // same group index in another submenu
    };
    for (const auto& [item, checked] : expected) EXPECT_EQ(item->Checked, checked) << item->Caption;

    a2->SetChecked(false);  // unchecking leaves the others alone
    EXPECT_FALSE(a1->Checked);
    EXPECT_FALSE(a2->Checked);

    a1->Tag = 7;
    CheckRadioItemByTag(*first, 7);
    for (const TMenuItem* item : {a2, b1, hidden}) EXPECT_FALSE(item->Checked) << item->Caption;
    EXPECT_TRUE(a1->Checked);
    EXPECT_TRUE(plain->Checked);
}

TEST_F(PopupMenu, ShowsRadioItemsAsExclusiveChoicesAndNeverTheHiddenOnes) {
    EXPECT_EQ(menu.FindShortCut(ShortCut('R', scAlt)), hidden);  // hidden, yet its key is found

    struct Shown {
        bool checkable = false, checked = false, exclusive = false;
        const void* group = nullptr;  // compared only: the menu is gone when they are read
    };
    QWidget parent;
    std::map<std::string, Shown> shown;
    QTimer::singleShot(0, [&] {
        auto* top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(top, nullptr);
        QAction* toClick = nullptr;
        for (QAction* submenu : top->actions()) {
            for (QAction* action : submenu->menu()->actions()) {
                QActionGroup* group = action->actionGroup();
                shown[action->text().toStdString()] = {action->isCheckable(), action->isChecked(),
                                                       group != nullptr && group->isExclusive(), group};
                if (action->text() == "A2") toClick = action;
            }
        }
        ASSERT_NE(toClick, nullptr);
        toClick->trigger();
        top->close();
    });
    ShowPopupMenu(menu, QPoint(10, 10), &parent);

    EXPECT_EQ(shown.count("Hidden"), 0u);
    ASSERT_EQ(shown.size(), 5u);
    for (const char* radio : {"A1", "A2", "B1", "Other"}) {
        SCOPED_TRACE(radio);
        EXPECT_TRUE(shown[radio].exclusive);
        EXPECT_TRUE(shown[radio].checkable);
    }
    EXPECT_TRUE(shown["A1"].checked);
    EXPECT_FALSE(shown["A2"].checked);
    EXPECT_EQ(shown["A1"].group, shown["A2"].group);
    EXPECT_NE(shown["A1"].group, shown["B1"].group);
    EXPECT_NE(shown["A1"].group, shown["Other"].group);
    EXPECT_EQ(shown["Plain"].group, nullptr);
    EXPECT_TRUE(shown["Plain"].checked);
    EXPECT_EQ(clicked, std::vector<std::string>{"A2"});
}

}  // namespace
