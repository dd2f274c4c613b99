// The main window's tool bars on a real window: where each may dock, their lines and items, the
// close buttons, the single-line docks, the path bar that wraps when short of room, and the menu
// bar's Help menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "app/web_site.h"
#include "config/settings_store.h"
#include "platform/docking/toolbar_boxes.h"
#include "support/environment_override.h"
#include "support/main_window.h"
#include "support/next_popup.h"
#include "support/recorded_web_pages.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

class DockedBars : public MainWindowSuite {
protected:
    void SetUp() override { ASSERT_TRUE(WaitUntil([] { return form->isVisible(); })); }

    static QMenuBar* MenuBar() { return form->MainMenuToolbar->findChild<QMenuBar*>(); }
    static QMenu* BarMenu(const char* name) { return MenuBar()->findChild<QMenu*>(name); }
    // The bar's menus open, as a click on their caption opens them.
    static void OpenFromBar(QMenu* menu) {
        MenuBar()->setActiveAction(menu->menuAction());
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activePopupWidget() == menu; }));
    }
};

std::vector<QWidget*> ItemsOf(QToolBar* bar) {
    std::vector<QWidget*> items;
    for (QAction* action : bar->actions()) items.push_back(bar->widgetForAction(action));
    return items;
}

QToolButton* CloseButtonOf(QToolBar* bar) { return bar->findChild<QToolButton*>("CloseButton"); }

TEST_F(DockedBars, EachBarDocksWhereItMayNeverFloatsAndStartsInItsLine) {
    constexpr Qt::ToolBarAreas kTopOrBottom = Qt::TopToolBarArea | Qt::BottomToolBarArea;
    struct Expected {
        int tag;
        QToolBar* bar;
        const char* title;
        Qt::ToolBarAreas allowed;
        Qt::ToolBarArea area;
        bool startsLine;
        bool shown;
    };
    const Expected table[] = {
        {1, form->MainMenuToolbar, "MainMenuToolbar", Qt::AllToolBarAreas, Qt::TopToolBarArea, false, true},
        {2, form->FilterToolbar, "Filter Toolbar", kTopOrBottom, Qt::TopToolBarArea, true, true},
        {3, form->PathToolbar, "Explorer Path Toolbar", kTopOrBottom, Qt::TopToolBarArea, false, true},
        {4, form->ButtonsToolbar, "", Qt::AllToolBarAreas, Qt::TopToolBarArea, true, true},
        {5, form->FavoritesToolbar, "Favorites Toolbar", kTopOrBottom, Qt::TopToolBarArea, false, true},
        {6, form->LayoutsToolbar, "Layouts Toolbar", kTopOrBottom, Qt::TopToolBarArea, false, true},
        {7, form->DrivesToolbar, "", Qt::AllToolBarAreas, Qt::BottomToolBarArea, false, false},
        {8, form->LauncherToolbar, "", Qt::AllToolBarAreas, Qt::BottomToolBarArea, false, false},
    };
    for (const Expected& expected : table) {
        QToolBar* bar = expected.bar;
        EXPECT_EQ(Toolbars[expected.tag], bar) << expected.tag;
        EXPECT_EQ(bar->windowTitle(), expected.title) << expected.tag;
        EXPECT_FALSE(bar->isFloatable()) << expected.tag;
        EXPECT_EQ(bar->allowedAreas(), expected.allowed) << expected.tag;
        EXPECT_EQ(form->toolBarArea(bar), expected.area) << expected.tag;
        EXPECT_EQ(form->toolBarBreak(bar), expected.startsLine) << expected.tag;
        EXPECT_EQ(bar->isVisible(), expected.shown) << expected.tag;
        EXPECT_EQ(CloseButtonOf(bar) != nullptr, expected.tag != 1) << expected.tag;
    }
    // Qt's own menu of the window's tool bars is not offered.
    EXPECT_EQ(static_cast<QMainWindow*>(form)->createPopupMenu(), nullptr);
}

TEST_F(DockedBars, ItemsStandInTheirOrderWithTheCloseButtonLast) {
    struct Expected {
        QToolBar* bar;
        std::vector<QWidget*> items;
    };
    const Expected table[] = {
        {form->ButtonsToolbar,
         {form->upDirBitBtn, form->goBackBitBtn, form->goForwardBitBtn, form->spawnNewBitBtn, form->ViewBitBtn}},
        {form->FavoritesToolbar, {form->SaveFavoritesBitBtn, form->FavoritesList, form->DeleteFavoriteBitBtn}},
        {form->LayoutsToolbar, {form->SaveLayoutsBitBtn, form->LayoutsList, form->DeleteLayoutBitBtn}},
    };
    for (const Expected& expected : table) {
        std::vector<QWidget*> wanted = expected.items;
        wanted.push_back(CloseButtonOf(expected.bar));
        EXPECT_EQ(ItemsOf(expected.bar), wanted) << expected.bar->objectName().toStdString();
    }
    // The filter bar's caption, box and button wrap together, as the path bar's do.
    const std::vector<QWidget*> filterItems = ItemsOf(form->FilterToolbar);
    ASSERT_EQ(filterItems.size(), 2u);
    EXPECT_EQ(filterItems[1], CloseButtonOf(form->FilterToolbar));
    const auto filterParts = filterItems[0]->findChildren<QWidget*>();
    const auto caption = std::find_if(filterParts.begin(), filterParts.end(), [](QWidget* part) {
        auto* button = qobject_cast<QToolButton*>(part);
        return button != nullptr && button->text() == "Filter ";
    });
    EXPECT_NE(caption, filterParts.end());
    EXPECT_TRUE(filterItems[0]->isAncestorOf(form->FilterBox));
    EXPECT_TRUE(filterItems[0]->isAncestorOf(form->ApplyFilterBitBtn));
    EXPECT_LT(form->FilterBox->mapTo(form, QPoint()).x(), form->ApplyFilterBitBtn->mapTo(form, QPoint()).x());
    for (QToolBar* bar : {form->FilterToolbar, form->ButtonsToolbar, form->FavoritesToolbar, form->LayoutsToolbar}) {
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
}

TEST_F(DockedBars, CloseButtonsHideTheirBarAndUntickItsItem) {
    for (int tag = 2; tag <= 8; ++tag) {
        QToolBar* bar = Toolbars[tag];
        TMenuItem* item = form->ToggleItems[tag];
        if (!bar->isVisible()) form->ToggleToolbarClick(item);
        ASSERT_TRUE(bar->isVisible()) << tag;
        ASSERT_TRUE(item->Checked) << tag;

        QTest::mouseClick(CloseButtonOf(bar), Qt::LeftButton);
        EXPECT_FALSE(bar->isVisible()) << tag;
        EXPECT_FALSE(item->Checked) << tag;
        form->ToggleToolbarClick(item);
        EXPECT_TRUE(bar->isVisible()) << tag;
        EXPECT_TRUE(item->Checked) << tag;
    }
    for (int tag : {7, 8}) form->ToggleToolbarClick(form->ToggleItems[tag]);
}

// A bar dragged into a new line of the bottom or a side dock is merged back into the line once the
// drag ends; the top area keeps its lines.
TEST_F(DockedBars, BottomAndSideDocksHoldOneLine) {
    for (Qt::ToolBarArea area : {Qt::LeftToolBarArea, Qt::BottomToolBarArea}) {
        form->addToolBar(area, form->DrivesToolbar);
        form->addToolBarBreak(area);
        form->addToolBar(area, form->LauncherToolbar);
        ASSERT_TRUE(form->toolBarBreak(form->LauncherToolbar));
        QTest::mouseRelease(form->LauncherToolbar, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(WaitUntil([] { return !form->toolBarBreak(form->LauncherToolbar); })) << area;
        EXPECT_EQ(form->toolBarArea(form->LauncherToolbar), area);
    }
    QTest::mouseRelease(form->FilterToolbar, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::qWait(20);
    EXPECT_TRUE(form->toolBarBreak(form->FilterToolbar));
    EXPECT_TRUE(form->toolBarBreak(form->ButtonsToolbar));
}

// Short of room the path bar puts its box under its caption instead of hiding the box behind the
// bar's extension button; with room again both stand side by side.
TEST_F(DockedBars, PathBarWrapsWhenShortOfRoom) {
    const auto wrapped = [] {
        return form->PathBox->mapTo(form, QPoint()).y() >
               form->PathToolbarCaption->mapTo(form, QPoint()).y() + form->PathToolbarCaption->height() / 2;
    };
    const QSize before = form->size();
    form->resize(1000, before.height());
    EXPECT_TRUE(WaitUntil([&] { return !wrapped(); }));
    EXPECT_TRUE(form->PathBox->isVisible());

    form->resize(form->minimumWidth(), before.height());
    EXPECT_TRUE(WaitUntil(wrapped));
    EXPECT_TRUE(form->PathBox->isVisible());
    // Narrower if need be, so that the filter box keeps its room in the line; its width stays.
    EXPECT_GE(form->PathBox->width(), 150);
    EXPECT_EQ(ToolbarBoxWidth(*form->PathBox), 285);

    form->resize(1000, before.height());
    EXPECT_TRUE(WaitUntil([&] { return !wrapped(); }));
    EXPECT_EQ(form->PathBox->width(), 285);
    form->resize(before);
}

// At the narrowest window the filter box stays on its bar, beside its caption or under it and
// narrower if need be, and Focus Filter reaches it; with room again it has its whole width. The
// width kept for the box is the one set, not the one drawn.
TEST_F(DockedBars, TheFilterBoxStaysShownAtTheNarrowestWindow) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const QSize before = form->size();
    const auto shownInside = [](QWidget* part, QWidget* bar) {
        const QRect onBar(part->mapTo(bar, QPoint()), part->size());
        return part->isVisible() && bar->rect().contains(onBar);
    };
    const auto filterBarShown = [&] {
        return shownInside(form->FilterBox, form->FilterToolbar) &&
               shownInside(form->ApplyFilterBitBtn, form->FilterToolbar) && form->FilterBox->width() >= 40 &&
               shownInside(form->PathBox, form->PathToolbar) &&
               !form->FilterToolbar->geometry().intersects(form->PathToolbar->geometry()) &&
               form->rect().contains(form->FilterToolbar->geometry()) &&
               form->rect().contains(form->PathToolbar->geometry());
    };

    form->resize(form->minimumWidth(), before.height());
    EXPECT_TRUE(WaitUntil([&] { return form->width() == form->minimumWidth() && filterBarShown(); }));
    EXPECT_TRUE(form->PathBox->isVisible());
    Browsers[1]->setFocus();
    form->Actions.Find("FocusFilter")->Execute();
    EXPECT_TRUE(form->FilterBox->lineEdit()->hasFocus());
    EXPECT_EQ(ToolbarBoxWidth(*form->FilterBox), 100);

    form->resize(1000, before.height());
    EXPECT_TRUE(WaitUntil([&] { return filterBarShown() && form->FilterBox->width() == 100; }));
    form->resize(before);
    Browsers[1]->setFocus();
}

QWidget* OpenMenu() { return QApplication::activePopupWidget(); }

std::vector<std::string> CaptionsOf(QMenu* menu) {
    std::vector<std::string> captions;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) captions.push_back(action->text().section('\t', 0, 0).toStdString());
    }
    return captions;
}

// The three menus act as one bar: the arrow keys and the pointer go from one open menu to the
// next, Esc closes them, and each showing has the items' present state.
TEST_F(DockedBars, TheMenuBarActsAsOneBar) {
    ASSERT_NE(MenuBar(), nullptr);
    QMenu* file = BarMenu("FileMenu");
    QMenu* options = BarMenu("OptionsMenu");
    QMenu* help = BarMenu("HelpMenu");
    ASSERT_TRUE(file != nullptr && options != nullptr && help != nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    OpenFromBar(file);
    EXPECT_EQ(CaptionsOf(file), (std::vector<std::string>{"Exit"}));
    const struct {
        Qt::Key key;
        QMenu* opens;
    } steps[] = {{Qt::Key_Right, options}, {Qt::Key_Right, help}, {Qt::Key_Right, file},
                 {Qt::Key_Left, help},     {Qt::Key_Left, options}};
    for (const auto& step : steps) {
        QTest::keyClick(OpenMenu(), step.key);
        EXPECT_TRUE(WaitUntil([&] { return OpenMenu() == step.opens; })) << step.opens->title().toStdString();
    }
    EXPECT_EQ(CaptionsOf(options), (std::vector<std::string>{"Hotkeys", "Switches", "Preferences", "Toolbars"}));

    // The open menu has the pointer to itself, wherever the pointer is, as on a desktop.
    const QPoint onHelp = MenuBar()->mapToGlobal(MenuBar()->actionGeometry(help->menuAction()).center());
    QMouseEvent move(QEvent::MouseMove, OpenMenu()->mapFromGlobal(QPointF(onHelp)), QPointF(onHelp), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(OpenMenu(), &move);
    EXPECT_TRUE(WaitUntil([&] { return OpenMenu() == help; }));
    EXPECT_EQ(CaptionsOf(help), (std::vector<std::string>{"About...", "Online Help", "Check For Update"}));

    QTest::keyClick(OpenMenu(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return OpenMenu() == nullptr; }));
    QTest::keyClick(MenuBar(), Qt::Key_Escape);  // leaves the bar

    // A tool bar hidden since the last showing has lost its tick in the next one.
    form->FavoritesToolbar->hide();
    form->ToolbarClose(form->FavoritesToolbar);
    OpenFromBar(options);
    QMenu* toolbars = nullptr;
    for (QAction* action : options->actions()) {
        if (action->text() == "Toolbars") toolbars = action->menu();
    }
    ASSERT_NE(toolbars, nullptr);
    for (QAction* action : toolbars->actions()) {
        if (action->text() == "Favorites" || action->text() == "Layouts") {
            EXPECT_EQ(action->isChecked(), action->text() == "Layouts") << action->text().toStdString();
        }
    }
    options->close();
    MenuBar()->setActiveAction(nullptr);
    form->FavoritesToolbar->show();
    form->ShowToolbarTicks();
}

TEST_F(DockedBars, HelpOpensTheOnlineHelpPageOfTheConfiguredSite) {
    RecordedWebPages recorder;
    EnvironmentOverride environment;

    ASSERT_NE(MenuBar(), nullptr);
    QMenu* help = BarMenu("HelpMenu");
    ASSERT_NE(help, nullptr);
    environment.Set("KIVROFILE_UPDATE_SITE", std::nullopt);
    ChooseFromNextPopup("Online Help");
    MenuBar()->setActiveAction(help->menuAction());
    ASSERT_TRUE(WaitUntil([&] { return recorder.opened.size() == 1; }));
    environment.Set("KIVROFILE_UPDATE_SITE", "http://127.0.0.1:8080");
    form->HelpMenuItemClick();

    ASSERT_EQ(recorder.opened.size(), 2u);
    EXPECT_EQ(recorder.opened[0], QUrl(QString::fromLatin1(kBuiltInWebSite) + "/kivroWare/node/15"));
    EXPECT_EQ(recorder.opened[1], QUrl("http://127.0.0.1:8080/kivroWare/node/15"));
}

TEST(WebSite, AReplacementCountsOnlyAsASchemeAndHost) {
    struct Case {
        const char* variable;
        std::string address;
    };
    const Case cases[] = {
        {"https://mirror.example.org", "https://mirror.example.org"},
        {"https://mirror.example.org/some/path?q=1", "https://mirror.example.org"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"ftp://mirror.example.org", kBuiltInWebSite},
        {"file:///etc/passwd", kBuiltInWebSite},
        {"https://user:secret@mirror.example.org", kBuiltInWebSite},
        {"not an address", kBuiltInWebSite},
        {"", kBuiltInWebSite},
    };
    EnvironmentOverride environment;
    for (const Case& c : cases) {
        environment.Set("KIVROFILE_UPDATE_SITE", std::string(c.variable));
        EXPECT_EQ(WebSiteAddress(), c.address) << c.variable;
    }
}

}  // namespace

