#include "dialogs/resize_toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/app_manager.h"
#include "config/settings_store.h"
#include "platform/explorer/path_box.h"
#include "support/main_window.h"
#include "support/next_popup.h"
#include "support/recorded_messages.h"
#include "support/stand_in_icon.h"
#include "support/temp_folder.h"
#include "window/main_form.h"
#include "window/toolbar_width.h"

namespace {

struct BoxCase {
    const char* name;
    int tag;
    QToolBar* TForm1::*bar;
    int baseWidth;
    const char* attribute;  // in settings.xml
};

QWidget* BoxOf(const BoxCase& row) { return ResizableBoxOf(*Form1, row.tag).box; }

const BoxCase kBoxes[] = {
    {"filter", 2, &TForm1::FilterToolbar, 100, "filterbar"},
    {"path", 3, &TForm1::PathToolbar, 200, "pathtoolbar"},
    {"favorites", 5, &TForm1::FavoritesToolbar, 100, "favoritesbar"},
    {"layouts", 6, &TForm1::LayoutsToolbar, 100, "layoutsbar"},
};

class ToolbarWidth : public MainWindowSuite {
protected:
    void SetUp() override { ASSERT_TRUE(WaitUntil([] { return form->isVisible(); })); }
    // Every test leaves the boxes at their design widths, back on their toolbars (a box too wide
    // for the window moves into the toolbar's extension menu), and no toolbar in context.
    void TearDown() override {
        for (const BoxCase& row : kBoxes) SetToolbarBoxWidth(*BoxOf(row), row.tag == 3 ? 285 : 100);
        EXPECT_TRUE(WaitUntil([] {
            return std::all_of(std::begin(kBoxes), std::end(kBoxes), [](const BoxCase& row) { return BoxOf(row)->isVisible(); });
        }));
        AppManager->SetContextToolbarTag(0);
    }

    // The path toolbar may wrap or unwrap for a new box width on the next turns of the event loop.
    static void LetTheToolbarsSettle() {
        for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    }

    // A spot on the toolbar where no control of its own lies (its handle or margin).
    static QPoint EmptySpot(QToolBar* bar) {
        for (int x = 0; x < bar->width(); ++x) {
            if (bar->childAt(x, bar->height() / 2) == nullptr) return {x, bar->height() / 2};
        }
        ADD_FAILURE() << "no empty spot on " << bar->objectName().toStdString();
        return {};
    }

    // A right click as the desktop delivers it: the press, then the request for a context menu,
    // each to the widget under the pointer and passed on to its parents while not taken.
    static void RightClick(QWidget* widget, QPoint point) {
        QWidget* target = widget->childAt(point) != nullptr ? widget->childAt(point) : widget;
        const QPoint local = target->mapFrom(widget, point);
        QTest::mousePress(target, Qt::RightButton, {}, local);
        QContextMenuEvent request(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &request);
        QTest::mouseRelease(target, Qt::RightButton, {}, local);
    }

    // The captions of the menu that a right click at the point shows; the menu is closed again.
    static QStringList MenuOfRightClick(QWidget* widget, QPoint point) {
        QStringList captions;
        OnNextPopup([&](QMenu* menu) {
            for (const QAction* item : menu->actions()) captions << item->text().section(QLatin1Char('\t'), 0, 0);
            menu->close();
        });
        RightClick(widget, point);
        return captions;
    }

    // Chooses "Change toolbar width" from the toolbar's context menu and runs `use` on the dialog
    // while it is shown modally, then presses Ok. False when no dialog showed or it stayed.
    static bool WithDialog(QToolBar* bar, const std::function<void(TResizeTB&)>& use) {
        bool used = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != ResizeTB || ResizeTB == nullptr || used) return;
            used = true;
            use(*ResizeTB);
            QTest::mouseClick(ResizeTB->ResizeOkButton, Qt::LeftButton);
        });
        poll.start(10);
        ChooseFromNextPopup(QStringLiteral("Change toolbar width"));
        RightClick(bar, EmptySpot(bar));
        return used && ResizeTB != nullptr && ResizeTB->isHidden();
    }

    // A box takes its new width when the tool bars are laid out again; where its line is short of
    // room the filter and path boxes are drawn narrower than their width.
    static bool ShowsWidth(const QWidget* box, int width) {
        return WaitUntil([&] { return box->width() == width; });
    }

    static void Type(TResizeTB& dialog, const QString& text) {
        dialog.ResizeToolbarEdit->clear();
        QTest::keyClicks(dialog.ResizeToolbarEdit, text);
        QTest::keyClick(dialog.ResizeToolbarEdit, Qt::Key_Return);
    }

    static std::optional<int> SavedWidth(const char* attribute) {
        AppManager->SaveAll();
        const std::string text = ReadTextFile(SettingsFile);
        const std::string key = std::string(" ").append(attribute).append("=\"");
        const std::size_t at = text.find(key);
        if (at == std::string::npos) return std::nullopt;
        return std::stoi(text.substr(at + key.size()));
    }
};

TEST_F(ToolbarWidth, PercentagesAndWidthsRoundHalfToEven) {
    struct Case {
        int width, baseWidth, percent;
    };
    const Case cases[] = {{150, 100, 150}, {285, 200, 142}, {300, 200, 150}, {301, 200, 150},
                          {303, 200, 152}, {1, 200, 0},     {3, 200, 2},     {0, 100, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PercentOfBase(c.width, c.baseWidth), c.percent) << c.width << "/" << c.baseWidth;
    }
    EXPECT_EQ(WidthOfPercent(142, 200), 284);
    EXPECT_EQ(WidthOfPercent(500, 100), 500);
    EXPECT_EQ(WidthOfPercent(10, 200), 20);
}

TEST_F(ToolbarWidth, EachBoxIsMeasuredResizedLiveAndItsWidthSaved) {
    const int startWidths[] = {150, 285, 100, 73};
    const QSize windowSize = form->size();
    int row = 0;
    for (const BoxCase& box : kBoxes) {
        SCOPED_TRACE(box.name);
        // Room for the widest boxes; each time, since a load keeps the window within the screen.
        form->resize(1800, windowSize.height());
        QWidget* target = BoxOf(box);
        const int start = startWidths[row++];
        SetToolbarBoxWidth(*target, start);
        ASSERT_TRUE(ShowsWidth(target, start));
        LetTheToolbarsSettle();  // a resize of the path toolbar after the right click would clear the context
        const int percent = PercentOfBase(start, box.baseWidth);
        const auto widthAt = [&](int shown) { return WidthOfPercent(shown, box.baseWidth); };
        EXPECT_TRUE(WithDialog(form->*box.bar, [&](TResizeTB& dialog) {
            EXPECT_EQ(dialog.ResizeToolbarEdit->text(), QString::number(percent));
            EXPECT_EQ(dialog.ResizetoolbarSlider->value(), percent);
            EXPECT_TRUE(ShowsWidth(target, widthAt(percent)));  // the path box's 285 becomes 142 %: 284

            dialog.ResizetoolbarSlider->setFocus();
            QTest::keyClick(dialog.ResizetoolbarSlider, Qt::Key_Right);
            EXPECT_EQ(dialog.ResizeToolbarEdit->text(), QString::number(percent + 1));
            EXPECT_TRUE(ShowsWidth(target, widthAt(percent + 1)));

            // The typed number applies on Enter, which leaves the dialog open.
            const std::pair<const char*, int> typed[] = {{"250", 250}, {"5", 10}, {"1000", 500}};
            for (const auto& [text, shown] : typed) {
                Type(dialog, QString::fromLatin1(text));
                EXPECT_EQ(dialog.ResizetoolbarSlider->value(), shown) << text;
                EXPECT_EQ(dialog.ResizeToolbarEdit->text(), QString::number(shown)) << text;
                EXPECT_TRUE(ShowsWidth(target, widthAt(shown))) << text;
                EXPECT_TRUE(dialog.isVisible()) << text;
            }
            // Past the end where the slider already stands, the typed text stays.
            Type(dialog, QStringLiteral("999"));
            EXPECT_EQ(dialog.ResizetoolbarSlider->value(), 500);
            EXPECT_EQ(dialog.ResizeToolbarEdit->text(), "999");
            EXPECT_TRUE(ShowsWidth(target, widthAt(500)));
            Type(dialog, QString::number(percent));
            EXPECT_TRUE(ShowsWidth(target, widthAt(percent)));
        }));
        EXPECT_EQ(SavedWidth(box.attribute), widthAt(percent));
        SetToolbarBoxWidth(*target, widthAt(percent) + 7);
        Settings->Load(SettingsFile);
        EXPECT_TRUE(ShowsWidth(target, widthAt(percent)));
    }
    form->resize(windowSize);
}

// A box wider than the window's room leaves its toolbar (into the toolbar's extension menu); made
// narrow again, it must come back at once, not only at the next resize of the window.
TEST_F(ToolbarWidth, ABoxTooWideForTheWindowReturnsWhenMadeNarrow) {
    EXPECT_TRUE(WithDialog(form->LayoutsToolbar, [](TResizeTB& dialog) {
        Type(dialog, QStringLiteral("500"));
        ASSERT_TRUE(WaitUntil([] { return !form->LayoutsList->isVisible(); }));
        Type(dialog, QStringLiteral("100"));
        EXPECT_TRUE(WaitUntil([] { return form->LayoutsList->isVisible(); }));
        EXPECT_EQ(form->LayoutsList->width(), 100);
    }));
}

TEST_F(ToolbarWidth, TheDialogIsMadeOnceAndNeverStaysOnTop) {
    TResizeTB* const made = ResizeTB;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentWidget(), nullptr);
    form->AlwaysOnTopExecute();
    ASSERT_TRUE(Settings->GetValue("AlwaysOnTop"));
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_TRUE(WithDialog(form->FilterToolbar, [&](TResizeTB& dialog) {
            EXPECT_EQ(&dialog, made);
            EXPECT_EQ(dialog.windowTitle(), "Resize a toolbar");
            EXPECT_EQ(dialog.ResizeGroupBox->title(), "Change size");
            EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        })) << opening;
    }
    form->AlwaysOnTopExecute();
    EXPECT_FALSE(Settings->GetValue("AlwaysOnTop"));
}

// The dialog is modal to the window only: the notification-area icon, a window of its own, still
// takes presses while it is open (here a stand-in made as the icon's window is).
TEST_F(ToolbarWidth, TheIconAnswersWhileTheDialogIsOpen) {
    StandInIcon icon;
    ASSERT_TRUE(icon.Exposed());
    EXPECT_TRUE(WithDialog(form->FilterToolbar, [&](TResizeTB& dialog) {
        icon.Click();
        EXPECT_TRUE(dialog.isVisible());
    }));
    EXPECT_EQ(icon.Presses(), 1);
}

TEST_F(ToolbarWidth, ANumberThatIsNotWholeIsRefusedAndChangesNothing) {
    RecordedMessages recorded;
    EXPECT_TRUE(WithDialog(form->FilterToolbar, [&](TResizeTB& dialog) {
        ASSERT_EQ(dialog.ResizetoolbarSlider->value(), 100);
        for (const char* text : {"", "abc", "12x", "1.5", "+-5", "99999999999", "15 "}) {
            SCOPED_TRACE(text);
            recorded.texts.clear();
            Type(dialog, QString::fromLatin1(text));
            ASSERT_EQ(recorded.texts.size(), 1u);
            EXPECT_EQ(recorded.texts.front(), std::string("'").append(text).append("' is not a valid integer value"));
            EXPECT_EQ(dialog.ResizetoolbarSlider->value(), 100);
            EXPECT_TRUE(ShowsWidth(form->FilterBox, 100));
            EXPECT_TRUE(dialog.isVisible());
        }
        recorded.texts.clear();
        for (const char* text : {" 120", "+130", "0140"}) {
            Type(dialog, QString::fromLatin1(text));
            EXPECT_TRUE(recorded.texts.empty()) << text;
        }
        EXPECT_TRUE(ShowsWidth(form->FilterBox, 140));
    }));
}

TEST_F(ToolbarWidth, ReopeningAtTheSlidersPercentageLeavesTheBoxAsItIs) {
    SetToolbarBoxWidth(*form->PathBox, 300);
    LetTheToolbarsSettle();  // a resize of the path toolbar after the right click would clear the context
    EXPECT_TRUE(WithDialog(form->PathToolbar, [](TResizeTB& dialog) { EXPECT_EQ(dialog.ResizetoolbarSlider->value(), 150); }));
    // 301 measures 150 % too: the slider does not move, so the box keeps its odd pixel.
    SetToolbarBoxWidth(*form->PathBox, 301);
    LetTheToolbarsSettle();
    EXPECT_TRUE(WithDialog(form->PathToolbar, [](TResizeTB& dialog) {
        EXPECT_EQ(dialog.ResizeToolbarEdit->text(), "150");
        EXPECT_EQ(form->PathBox->width(), 301);
    }));
    EXPECT_EQ(form->PathBox->width(), 301);
}

// Before any context menu, and after the path toolbar resized, the command has no box to act on.
TEST_F(ToolbarWidth, WithoutABoxInContextTheCommandDoesNothing) {
    const int slider = ResizeTB->ResizetoolbarSlider->value();
    for (const int tag : {0, -1, 1, 4, 7}) {
        AppManager->SetContextToolbarTag(tag);
        form->ResizePathToolbarMenuitem->Click();
        EXPECT_TRUE(ResizeTB->isHidden()) << tag;
        EXPECT_EQ(ResizeTB->ResizetoolbarSlider->value(), slider) << tag;
        for (const BoxCase& row : kBoxes) EXPECT_EQ(BoxOf(row)->width(), row.tag == 3 ? 285 : 100) << tag;
    }
}

// A box of no width (settings.xml may say so) measures 0 %; the dialog still opens, and is how the
// box is brought back.
TEST_F(ToolbarWidth, ABoxOfNoWidthCanBeBroughtBack) {
    SetToolbarBoxWidth(*form->LayoutsList, 0);
    EXPECT_TRUE(WithDialog(form->LayoutsToolbar, [](TResizeTB& dialog) {
        EXPECT_EQ(dialog.ResizetoolbarSlider->value(), 10);
        Type(dialog, QStringLiteral("120"));
    }));
    EXPECT_EQ(form->LayoutsList->width(), 120);
}

TEST_F(ToolbarWidth, TheContextTagFollowsRightClicksPressesAndThePathToolbarsResize) {
    for (const BoxCase& row : kBoxes) {
        QToolBar* bar = form->*row.bar;
        AppManager->SetContextToolbarTag(0);
        EXPECT_EQ(MenuOfRightClick(bar, EmptySpot(bar)), QStringList{"Change toolbar width"}) << row.name;
        EXPECT_EQ(AppManager->GetContextToolbarTag(), row.tag) << row.name;
    }
    // A button of the toolbar is part of it; the caption of the path toolbar too.
    AppManager->SetContextToolbarTag(0);
    const QPoint onButton = form->ApplyFilterBitBtn->mapTo(form->FilterToolbar, form->ApplyFilterBitBtn->rect().center());
    EXPECT_EQ(MenuOfRightClick(form->FilterToolbar, onButton), QStringList{"Change toolbar width"});
    EXPECT_EQ(AppManager->GetContextToolbarTag(), 2);

    // A box's edit field keeps its own menu.
    AppManager->SetContextToolbarTag(0);
    QLineEdit* edit = form->FilterBox->lineEdit();
    EXPECT_FALSE(MenuOfRightClick(edit, edit->rect().center()).contains("Change toolbar width"));
    EXPECT_EQ(AppManager->GetContextToolbarTag(), 0);

    // Any button pressed on the path toolbar; not in its box.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        AppManager->SetContextToolbarTag(0);
        QTest::mouseClick(form->PathToolbar, button, {}, EmptySpot(form->PathToolbar));
        EXPECT_EQ(AppManager->GetContextToolbarTag(), 3) << button;
    }
    AppManager->SetContextToolbarTag(0);
    const QPoint onCaption = form->PathToolbarCaption->geometry().center();
    QTest::mouseClick(form->PathToolbar, Qt::LeftButton, {}, onCaption);
    EXPECT_EQ(AppManager->GetContextToolbarTag(), 3);
    AppManager->SetContextToolbarTag(0);
    QTest::mouseClick(form->PathBox, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(form->PathBox, Qt::LeftButton, {}, form->PathBox->rect().center());
    EXPECT_EQ(AppManager->GetContextToolbarTag(), 0);

    // The path toolbar's resize (it fills its row, so the window's) clears its own tag only.
    const QSize windowSize = form->size();
    for (const auto& [tag, after] : {std::pair{2, 2}, std::pair{3, -1}}) {
        AppManager->SetContextToolbarTag(tag);
        const int before = form->PathToolbar->width();
        form->resize(form->width() + 20, form->height());
        ASSERT_TRUE(WaitUntil([before] { return form->PathToolbar->width() != before; }));
        EXPECT_EQ(AppManager->GetContextToolbarTag(), after) << tag;
    }
    form->resize(windowSize);
}

}  // namespace
