// The editable lists of the tool bars (layouts, favourites, filter) act on Enter or on a pick from
// their drop-down list, once each time; leaving a box that holds the name of an entry does nothing.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <functional>

#include "app/app_manager.h"
#include "config/layout_store.h"
#include "support/hostile_names.h"
#include "support/main_window.h"
#include "support/painted_texts.h"
#include "support/temp_folder.h"
#include "window/main_form.h"
#include "window/mask_info.h"
#include "window/sorted_box.h"

namespace {

using Names = std::vector<std::string>;

// Every box holds an entry "three" beside others; what acting on it does shows in the window.
class ListBoxes : public MainWindowSuite {
protected:
    // Each of 'one', 'three' and 'two' is added to all three boxes while tabs a and b are shown,
    // so layout 'three' holds a and b; the tabs are then left at c alone, making any later act
    // visible.
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        form->activateWindow();
        // Only the active window's controls hold the focus.
        ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == form; }));
        std::filesystem::remove_all(LayoutsFile);
        std::filesystem::remove_all(FavoritesFile);
        form->FillLayoutsList();
        form->FillFavoritesList();
        // Clears filters left from an earlier run before new ones are added.
        form->ClearFilterListExecute();

        ShowTabs({a.Path(), b.Path()});
        for (const char* name : {"one", "three", "two"}) {
            form->LayoutsList->setEditText(QString::fromLatin1(name));
            form->SaveLayoutExecute();
            form->FavoritesList->setEditText(QString::fromLatin1(name));
            form->AddToFavoritesExecute();
            MaskInfo->AddToFilterList(name);
        }
        // No entry is selected and the edit text is empty, so only the gesture under test can put
        // 'three' into a box.
        for (QComboBox* box : {form->LayoutsList, form->FavoritesList, form->FilterBox}) {
            box->setCurrentIndex(-1);
            box->clearEditText();
        }
        ShowTabs({c.Path()});
    }

    // Also called from the test loop, so each box and gesture pair starts without filters.
    void TearDown() override { form->ClearFilterListExecute(); }

    static void ShowTabs(const Names& paths) {
        form->TabSet->ClearAllTabs();
        for (const std::string& path : paths) form->TabSet->InternalAddTab("f", path, ItemListFromPath(path));
        form->TabSet->SetTabIndex(0);
    }

    struct Box {
        const char* name;
        // A member pointer lets the same gestures run on each of the three boxes of the form.
        QComboBox* TForm1::*box;
        // How often the box acted since SetUp: opening the layout replaces the tabs, each
        // favourite opened adds one, the filter is applied to the active pane.
        std::function<int()> acts;
    };

    // A user action on a box, with the number of acts it must cause: 0 for leaving the box, 1 for
    // Enter or a pick.
    struct Gesture {
        const char* name;
        std::function<void(QComboBox*)> run;
        int acts;
    };

    static void Focus(QComboBox* box) {
        box->setFocus(Qt::MouseFocusReason);
        // The assertion makes sure that the later focus or window change really moves the focus
        // out of the box.
        ASSERT_TRUE(box->hasFocus());
    }

    static void TypeThree(QComboBox* box) {
        Focus(box);
        // The typed text equals an entry's name, which on its own must not act.
        QTest::keyClicks(box, QStringLiteral("three"));
        ASSERT_EQ(box->currentText(), QStringLiteral("three"));
    }

    // Opens the drop-down list and moves its selection to "three".
    static QAbstractItemView* OpenAtThree(QComboBox* box) {
        box->showPopup();
        QAbstractItemView* list = box->view();
        EXPECT_TRUE(WaitUntil([&] { return list->isVisible(); }));
        // Selects the row whose text is 'three'; the entries added in SetUp include it, so
        // findText does not return -1 here.
        list->setCurrentIndex(list->model()->index(box->findText(QStringLiteral("three")), 0));
        return list;
    }

    TempFolder a, b, c;
};

TEST_F(ListBoxes, OnlyEnterOrAPickActsAndOnlyOnce) {
    const Box boxes[] = {
        {"layouts", &TForm1::LayoutsList,
         [this] { return form->TabSet->FullPaths() == Names{a.Path(), b.Path()} ? 1 : 0; }},
        {"favourites", &TForm1::FavoritesList, [] { return form->TabSet->TabCount() - 1; }},
        {"filter", &TForm1::FilterBox,
         [] { return MaskInfo->Typed[ActiveBrowserIdx] == "three" ? 1 : 0; }},
    };

    const Gesture gestures[] = {
        {"typed, then a pane takes the focus",
         [](QComboBox* box) {
             TypeThree(box);
             Browsers[ActiveBrowserIdx]->setFocus(Qt::MouseFocusReason);
             ASSERT_FALSE(box->hasFocus());
         },
         0},
        {"typed, then another window becomes active",
         [](QComboBox* box) {
             TypeThree(box);
             // A local window takes activation and is destroyed when the lambda returns, after the
             // form has been made active again.
             QWidget other;
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
             form->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(form));
         },
         0},
        {"typed, then the list opened and closed with Escape",
         [](QComboBox* box) {
             TypeThree(box);
             QAbstractItemView* list = OpenAtThree(box);
             // Escape closes the list without a pick, so nothing acts even though 'three' is
             // selected in it.
             QTest::keyClick(list, Qt::Key_Escape);
             ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
             Browsers[ActiveBrowserIdx]->setFocus(Qt::MouseFocusReason);
         },
         0},
        {"typed and Enter",
         [](QComboBox* box) {
             TypeThree(box);
             QTest::keyClick(box, Qt::Key_Return);
             Browsers[ActiveBrowserIdx]->setFocus(Qt::MouseFocusReason);
         },
         1},
        // The list closes on the press; the release comes to the box.
        {"picked from the list with Enter",
         [](QComboBox* box) {
             Focus(box);
             QAbstractItemView* list = OpenAtThree(box);
             QTest::keyPress(list, Qt::Key_Return);
             ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
             QTest::keyRelease(box, Qt::Key_Return);
             Browsers[ActiveBrowserIdx]->setFocus(Qt::MouseFocusReason);
         },
         1},
        {"stepped to with the Down arrow in the closed list",
         [](QComboBox* box) {
             Focus(box);
             // The entries sort as one, three, two, so Down from 'one' steps to 'three'.
             box->setCurrentIndex(box->findText(QStringLiteral("one")));
             QTest::keyClick(box, Qt::Key_Down);
             ASSERT_EQ(box->currentText(), QStringLiteral("three"));
             Browsers[ActiveBrowserIdx]->setFocus(Qt::MouseFocusReason);
         },
         1},
        {"picked from the list with the mouse",
         [](QComboBox* box) {
             Focus(box);
             QAbstractItemView* list = OpenAtThree(box);
             const QPoint three = list->visualRect(list->currentIndex()).center();
             QTest::mouseMove(list->viewport(), three);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, three);
             ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
             Browsers[ActiveBrowserIdx]->setFocus(Qt::MouseFocusReason);
         },
         1},
    };

    for (const Box& kind : boxes) {
        for (const Gesture& gesture : gestures) {
            SCOPED_TRACE(std::string(kind.name) + ": " + gesture.name);
            // The form is shared, so the fixture is torn down and set up again for every pair
            // rather than once per test.
            TearDown();
            SetUp();
            QComboBox* box = form->*kind.box;
            gesture.run(box);
            // Lets queued events run before counting, so an act posted late, or a second act,
            // still shows in the count.
            QApplication::processEvents();
            // For favourites a doubled act would add two tabs and give 2, failing the check.
            EXPECT_EQ(kind.acts(), gesture.acts);
        }
    }
}

// Names read from the data files are listed written out; a pick puts the real name into the box.
TEST_F(ListBoxes, HostileNamesAreListedWrittenOutAndPickedAsTheyAre) {
    for (QComboBox* box : {form->LayoutsList, form->FavoritesList, form->FilterBox}) {
        for (const HostileName& name : kHostileNames) AddSorted(box, QString::fromUtf8(name.real));
        QAbstractItemView* list = box->view();
        list->setMinimumWidth(600);  // no entry elided
        box->showPopup();
        ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
        // Joins every text painted in the list's viewport; each name must appear in its shown form
        // and never in its real form.
        const QString painted = PaintedTexts(*list->viewport()).join(QLatin1Char('|'));
        for (const HostileName& name : kHostileNames) {
            SCOPED_TRACE(name.shown);
            EXPECT_TRUE(painted.contains(QString::fromUtf8(name.shown))) << painted.toStdString();
            EXPECT_FALSE(painted.contains(QString::fromUtf8(name.real)));
        }
        // The pick uses the first hostile name; after the list closes, the box must hold the real
        // text, not the shown one.
        const int picked = box->findText(QString::fromUtf8(kHostileNames[0].real));
        ASSERT_GE(picked, 0);
        list->setCurrentIndex(list->model()->index(picked, 0));
        QTest::keyPress(list, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }));
        EXPECT_EQ(box->currentText(), QString::fromUtf8(kHostileNames[0].real));
    }
}

}  // namespace
