#include "window/tray_icon.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "app/app_manager.h"
#include "config/settings_store.h"
#include "dialogs/customize_settings.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "support/main_window.h"
#include "support/modal_dialog.h"
#include "support/next_popup.h"
#include "support/stand_in_icon.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

// The window's own suite: each case starts with the window shown, the switches at their defaults
// and a tray host that the case can take away or bring back.
class Tray : public MainWindowSuite {
protected:
    static inline bool hostUp = true;

    void SetUp() override {
        hostUp = true;
        SetTrayHostProbe([] { return hostUp; });
        ASSERT_TRUE(WaitUntil([] { return TrayIcon != nullptr && !form->FirstTimeTimer->Enabled(); }));
        TrayIcon->Icon()->CheckHost();
        Settings->SetValue("ShowTaskBarButton", false);
        Settings->SetValue("CloseToTray", false);
        Settings->SetValue("StartMinimized", false);
        AppManager->UpdateClosing = false;
        TrayIcon->Restore();
        Settings->Apply();
        ASSERT_TRUE(form->isVisible());
        ASSERT_FALSE(form->isMinimized());
    }
    void TearDown() override {
        hostUp = true;
        if (TrayIcon != nullptr) TrayIcon->Icon()->CheckHost();
        SetTrayHostProbe({});
    }

    static void HostGoes() {
        hostUp = false;
        TrayIcon->Icon()->CheckHost();
    }
    static void HostComes() {
        hostUp = true;
        TrayIcon->Icon()->CheckHost();
    }
    // The captions of the next popup menu, shortcuts included, and where it showed.
    struct ShownMenu {
        QStringList captions;
        QPoint at;
    };
    static ShownMenu RightPressAndChoose(const QString& caption) {
        ShownMenu shown;
        OnNextPopup([&shown, caption](QMenu* menu) {
            shown.at = menu->geometry().topLeft();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                shown.captions << action->text();
                if (action->text().section(QLatin1Char('\t'), 0, 0) == caption) chosen = action;
            }
            menu->close();
            if (chosen != nullptr) chosen->trigger();
        });
        form->WM_TrayClick(WM_RBUTTONDOWN);
        return shown;
    }
};

struct TrayState {
    bool visible, inTray, iconShown, buttonShown;
};

void ExpectState(const TrayState& wanted) {
    EXPECT_EQ(Form1->isVisible(), wanted.visible);
    EXPECT_EQ(TrayIcon->InTray, wanted.inTray);
    EXPECT_EQ(TrayIcon->IconShown, wanted.iconShown);
    EXPECT_EQ(TrayIcon->TaskbarButtonShown, wanted.buttonShown);
    EXPECT_EQ(Form1->TrayMinimize->Visible, !wanted.inTray);
    EXPECT_EQ(Form1->TrayRestore->Visible, wanted.inTray);
}

TEST_F(Tray, TheWindowHidesToTheIconAndComesBackWithTheButtonTheSwitchAsks) {
    EXPECT_FALSE(TrayIcon->IconHandle.isNull());
    ExpectState({.visible = true, .inTray = false, .iconShown = true, .buttonShown = false});

    form->MinimizeToTrayExecute();
    ExpectState({.visible = false, .inTray = true, .iconShown = true, .buttonShown = false});
    form->RestoreFromTrayExecute();
    ExpectState({.visible = true, .inTray = false, .iconShown = true, .buttonShown = false});

    Settings->SetValue("ShowTaskBarButton", true);
    Settings->Apply();
    ExpectState({.visible = true, .inTray = false, .iconShown = false, .buttonShown = true});
    form->MinimizeToTrayExecute();
    ExpectState({.visible = false, .inTray = true, .iconShown = true, .buttonShown = false});
    form->RestoreFromTrayExecute();
    ExpectState({.visible = true, .inTray = false, .iconShown = false, .buttonShown = true});
}

TEST_F(Tray, ALeftPressHidesTheWindowInFrontAndBringsItBackOtherwise) {
    TrayIcon->LastForegroundWindow = form;
    form->WM_TrayClick(WM_LBUTTONDOWN);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(TrayIcon->InTray);
    form->WM_TrayClick(WM_LBUTTONDOWN);  // hidden: it comes back
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(TrayIcon->InTray);

    TrayIcon->LastForegroundWindow = nullptr;  // another program was in front: brought forward
    form->showMinimized();
    form->WM_TrayClick(WM_LBUTTONDOWN);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(TrayIcon->InTray);

    // Releases, double clicks, the middle button and moves change nothing.
    TrayIcon->LastForegroundWindow = form;
    for (int message : {0x200, 0x202, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, 0x205}) {
        form->WM_TrayClick(message);
        EXPECT_TRUE(form->isVisible()) << message;
    }
}

TEST_F(Tray, TheForegroundTickRecordsTheWindowInFront) {
    QApplication::setActiveWindow(form);
    ASSERT_EQ(QApplication::activeWindow(), form);
    form->ForegroundTimerTimer(nullptr);
    EXPECT_EQ(TrayIcon->LastForegroundWindow, form);
}

TEST_F(Tray, ARightPressOpensTheMenuAtThePointerWithTheItemThatFits) {
    QCursor::setPos(120, 140);
    ShownMenu shown = RightPressAndChoose("Minimize");
    EXPECT_EQ(shown.captions, (QStringList{"Minimize\tCtrl+M", "Exit"}));
    EXPECT_EQ(shown.at, QPoint(120, 140));
    EXPECT_FALSE(form->isVisible());

    shown = RightPressAndChoose("Restore");
    EXPECT_EQ(shown.captions, (QStringList{"Restore", "Exit"}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Tray, AltMHidesTheWindowAndTheMenusCtrlMDoesNothing) {
    QTest::keyClick(form->Browser1, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form->Browser1, Qt::Key_M, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(TrayIcon->InTray);
}

TEST_F(Tray, MinimisingTheWindowHidesItToTheIcon) {
    form->showMinimized();
    ASSERT_TRUE(WaitUntil([] { return !form->isVisible(); }));
    EXPECT_TRUE(TrayIcon->InTray);
    form->RestoreFromTrayExecute();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

// A dialog of the window is modal to the window only: the icon, a window of its own, still takes
// presses (here a stand-in made as the icon's window is). Minimised while the dialog is open (the
// window manager minimises the window together with its dialog), the window stays out of the tray
// and a left press brings both back.
TEST_F(Tray, TheIconAnswersWhileADialogIsOpenAndTheWindowStaysOutOfTheTray) {
    StandInIcon icon;
    ASSERT_TRUE(icon.Exposed());

    const bool shown = WithModalDialog<TCustomizeSettings>(
        [] { form->SettingsMenuItemClick(); },
        [&](TCustomizeSettings& dialog) {
            icon.Click();
            form->showMinimized();
            dialog.showMinimized();
            ProcessEventsFor(50);  // the minimise's own handler would run now
            EXPECT_TRUE(form->isVisible());
            EXPECT_FALSE(TrayIcon->InTray);
            TrayIcon->LastForegroundWindow = &dialog;
            form->WM_TrayClick(WM_LBUTTONDOWN);
            EXPECT_FALSE(form->isMinimized());
            EXPECT_FALSE(dialog.isMinimized());
            EXPECT_TRUE(dialog.isVisible());
        },
        [](TCustomizeSettings& dialog) { dialog.reject(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(icon.Presses(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(TrayIcon->InTray);
}

// A window of the program that closes while it has the keyboard hands it to the dialog it was
// opened over, or else to the main window (some window managers give the focus back only to
// windows with a taskbar button).
TEST_F(Tray, AClosingDialogGivesTheKeyboardToTheDialogUnderItOrTheWindow) {
    form->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == form; }));
    QWidget* under = nullptr;
    QWidget* afterBox = nullptr;
    const bool shown = WithModalDialog<TCustomizeSettings>(
        [] { form->SettingsMenuItemClick(); },
        [&](TCustomizeSettings& dialog) {
            under = &dialog;
            EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dialog; }));
            WithModalDialog<QMessageBox>(
                [] { MessageDlg("a question", mtConfirmation, mbYes | mbNo); },
                [](QMessageBox& box) {
                    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &box; }));
                    box.reject();
                },
                [](QMessageBox& box) { box.reject(); });
            WaitUntil([&] { return QApplication::activeWindow() == &dialog; });
            afterBox = QApplication::activeWindow();
        },
        [](TCustomizeSettings& dialog) { dialog.reject(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(afterBox, under);
    EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == form; }));
}

TEST_F(Tray, WithoutATrayHostHidingMinimisesAndTheButtonStays) {
    HostGoes();
    ExpectState({.visible = true, .inTray = false, .iconShown = false, .buttonShown = true});
    Settings->Apply();  // ShowTaskBarButton off: no icon to take its place, so the button stays
    EXPECT_TRUE(TrayIcon->TaskbarButtonShown);

    form->MinimizeToTrayExecute();
    ProcessEventsFor(50);  // the minimise's own handler runs, and changes nothing more
    EXPECT_TRUE(form->isMinimized());
    ExpectState({.visible = true, .inTray = false, .iconShown = false, .buttonShown = true});
    form->RestoreFromTrayExecute();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Tray, AHostThatGoesGivesTheWindowBackAndOneThatComesTakesTheIcon) {
    form->MinimizeToTrayExecute();
    HostGoes();
    EXPECT_TRUE(form->isMinimized());
    ExpectState({.visible = true, .inTray = false, .iconShown = false, .buttonShown = true});

    HostComes();  // the window stays where it is; the icon is back and takes the button's place
    EXPECT_TRUE(form->isMinimized());
    ExpectState({.visible = true, .inTray = false, .iconShown = true, .buttonShown = false});
    TrayIcon->LastForegroundWindow = form;  // still the last one in front, but minimised since
    form->WM_TrayClick(WM_LBUTTONDOWN);
    EXPECT_FALSE(form->isMinimized());

    Settings->SetValue("ShowTaskBarButton", true);
    Settings->Apply();
    HostGoes();
    HostComes();  // the switch asks for the button: no icon while the window is shown
    ExpectState({.visible = true, .inTray = false, .iconShown = false, .buttonShown = true});
}

TEST_F(Tray, StartMinimizedStartsInTheTrayOrMinimisedWithoutOne) {
    Settings->SetValue("StartMinimized", true);
    form->FirstTimeTimerTimer(nullptr);
    ExpectState({.visible = false, .inTray = true, .iconShown = true, .buttonShown = false});
    EXPECT_TRUE(form->ForegroundTimer->Enabled());  // the timers run meanwhile

    TrayIcon->Restore();
    HostGoes();
    form->FirstTimeTimerTimer(nullptr);
    EXPECT_TRUE(form->isMinimized());
    ExpectState({.visible = true, .inTray = false, .iconShown = false, .buttonShown = true});
}

TEST_F(Tray, CloseToTrayHidesOnlyWithATrayAndNeverTheUpdatesClose) {
    struct Case {
        const char* name;
        bool host, updateClosing, staysRunning;
    };
    for (const Case& c : {Case{"tray host", true, false, true}, Case{"no tray host", false, false, false},
                          Case{"update hand-over", true, true, false}}) {
        SCOPED_TRACE(c.name);
        hostUp = c.host;
        TrayIcon->Icon()->CheckHost();
        TrayIcon->Restore();
        AppManager->StartTimers();
        Settings->SetValue("CloseToTray", true);
        AppManager->UpdateClosing = c.updateClosing;
        std::remove(SettingsFile.c_str());

        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(TrayIcon->InTray, c.staysRunning);
        EXPECT_EQ(form->ForegroundTimer->Enabled(), c.staysRunning);
        EXPECT_EQ(Exists(SettingsFile), !c.staysRunning);  // a hidden window writes nothing
    }
    AppManager->StartTimers();
}

// Last: the application is told to end.
TEST_F(Tray, TheEndOfTheSessionSavesAndQuitsWhateverCloseToTraySays) {
    Settings->SetValue("CloseToTray", true);
    std::remove(SettingsFile.c_str());
    form->SessionEnding();
    EXPECT_TRUE(Exists(SettingsFile));
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
