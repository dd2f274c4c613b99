#include "dialogs/customize_preferences.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/app_manager.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "platform/explorer/path_box.h"
#include "support/main_window.h"
#include "support/modal_dialog.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

class PreferencesDialog : public MainWindowSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        saved_ = Prefs->Items;
    }
    // Every test leaves the preferences, the tab strip, the pane colours and the layouts list as
    // it found them.
    void TearDown() override {
        Prefs->Items = saved_;
        form->TabSet->SetTabPosition(Prefs->TabAlignment());
        Prefs->Apply();
        form->LayoutsList->clear();
    }

    // Opens the dialog the way Options > Preferences does and runs `use` on it while it is shown
    // modally; then Ok, unless `use` closed it. True when the dialog showed and is gone.
    static bool WithDialog(const std::function<void(TCustomizePreferences&)>& use) {
        const bool shown = WithModalDialog<TCustomizePreferences>(
            [] { form->PreferencesMenuItem->Click(); }, use,
            [](TCustomizePreferences& dialog) { QTest::mouseClick(dialog.SettingsOkButton, Qt::LeftButton); });
        return shown && form->findChildren<TCustomizePreferences*>().isEmpty();
    }

    // Presses on the shape with the button; the colour dialog that opens gets `answer` run on it.
    static void PressShape(QFrame* shape, Qt::MouseButton button, const std::function<void(QColorDialog&)>& answer) {
        EXPECT_TRUE(WithModalDialog<QColorDialog>(
            [&] { QTest::mousePress(shape, button, {}, QPoint(5, 5)); }, answer, [](QColorDialog& colors) { colors.reject(); }));
    }

    static void Pick(TCustomizePreferences& dialog, int entry) {
        dialog.DefaultLayout->setCurrentIndex(entry);
        emit dialog.DefaultLayout->activated(entry);
    }

    // On the button's indicator: the rest of a wide button's row does not take clicks.
    static void Click(QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }

    static QColor Fill(const QFrame* shape) { return shape->palette().color(QPalette::Window); }

    std::vector<TKivroPref> saved_;
};

TEST_F(PreferencesDialog, OpensWithTheStoredValues) {
    for (const bool onTop : {false, true}) {
        Settings->SetValue("AlwaysOnTop", onTop);
        EXPECT_TRUE(WithDialog([&](TCustomizePreferences& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Customize Preferences");
            // A fixed border: the dialog can be neither resized nor maximised.
            EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
            EXPECT_EQ(dialog.size(), dialog.minimumSize());
            EXPECT_EQ(dialog.SpawnFolderDefaultBox->title(), "\"New Tab\" Directory");
            EXPECT_EQ(dialog.parentWidget(), form);
            EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            EXPECT_EQ(Fill(dialog.InactiveBrowserColorShape), QColor(0xEE, 0xEE, 0xEE));
            EXPECT_EQ(Fill(dialog.InactiveBrowserDefault), QColor(0xEE, 0xEE, 0xEE));
            ASSERT_NE(dialog.NewTabDefaultPath->SelectedNamespace(), nullptr);
            EXPECT_EQ(dialog.NewTabDefaultPath->SelectedNamespace()->DisplayName(), "My Computer");
            EXPECT_FALSE(dialog.NewTabDefaultPath->Editable());
            EXPECT_EQ(dialog.DefaultLayout->currentText(), "<none>");
            EXPECT_TRUE(dialog.TOTopRadio->isChecked());
            // The colour dialog starts at DDDDDD with its custom colours.
            EXPECT_EQ(dialog.InactiveBrowserColorDialog->currentColor(), QColor(0xDD, 0xDD, 0xDD));
            EXPECT_EQ(QColorDialog::customColor(0), QColor(0xDC, 0xDC, 0xDC));
            EXPECT_EQ(QColorDialog::customColor(8), QColor(0xDD, 0xDD, 0xDD));
            EXPECT_EQ(QColorDialog::customColor(1), QColor(Qt::white));
        })) << onTop;
    }
    Settings->SetValue("AlwaysOnTop", false);
}

TEST_F(PreferencesDialog, TheDefaultLayoutIsPickedFromTheLayoutsByExactName) {
    for (const char* name : {"work", "<none>", "Work"}) form->LayoutsList->addItem(name);
    Prefs->SetValue("DefaultLayout", std::string("Work"));
    EXPECT_TRUE(WithDialog([](TCustomizePreferences& dialog) {
        ASSERT_EQ(dialog.DefaultLayout->count(), 4);
        EXPECT_EQ(dialog.DefaultLayout->itemText(0), "<none>");
        EXPECT_EQ(dialog.DefaultLayout->currentIndex(), 3);  // "Work", not "work"
        EXPECT_EQ(PrefText(Prefs->GetValue("DefaultLayout")), "Work");  // showing stores nothing
        struct Case {
            int entry;
            const char* stored;
        };
        for (const Case c : {Case{1, "work"}, Case{0, ""}, Case{3, "Work"}, Case{2, ""}}) {
            Pick(dialog, c.entry);
            EXPECT_EQ(PrefText(Prefs->GetValue("DefaultLayout")), c.stored) << c.entry;
        }
    }));
    // A stored layout that no longer exists shows as "<none>" and stays stored.
    Prefs->SetValue("DefaultLayout", std::string("gone"));
    EXPECT_TRUE(WithDialog([](TCustomizePreferences& dialog) { EXPECT_EQ(dialog.DefaultLayout->currentText(), "<none>"); }));
    EXPECT_EQ(PrefText(Prefs->GetValue("DefaultLayout")), "gone");
}

TEST_F(PreferencesDialog, TheNewTabFolderIsStoredByBothNamesAndAGoneOneStays) {
    TempFolder folder;
    Prefs->SetValue("NewTabDefaultFolder", std::string("somewhere"));
    Prefs->SetValue2("NewTabDefaultFolder", folder.Path());
    EXPECT_TRUE(WithDialog([&](TCustomizePreferences& dialog) {
        EXPECT_EQ(dialog.NewTabDefaultPath->Path(), folder.Path());
        // Selecting it stores its names again, as a pick of the user does.
        EXPECT_EQ(PrefText(Prefs->GetPref("NewTabDefaultFolder").Value2), folder.Path());
        EXPECT_EQ(PrefText(Prefs->GetPref("NewTabDefaultFolder").Value), dialog.NewTabDefaultPath->SelectedNamespace()->DisplayName());
        dialog.NewTabDefaultPath->SetPath("/");
        EXPECT_EQ(PrefText(Prefs->GetPref("NewTabDefaultFolder").Value2), "/");
    }));
    Prefs->SetValue("NewTabDefaultFolder", std::string("gone"));
    Prefs->SetValue2("NewTabDefaultFolder", folder.Path() + "/gone");
    EXPECT_TRUE(WithDialog([](TCustomizePreferences& dialog) { EXPECT_EQ(dialog.NewTabDefaultPath->Path(), ""); }));
    EXPECT_EQ(PrefText(Prefs->GetPref("NewTabDefaultFolder").Value), "gone");
}

// The pane takes a new colour only at Ok; a cancelled colour dialog changes nothing, and the
// dialog starts at the colour it last confirmed.
TEST_F(PreferencesDialog, TheColourIsStoredAtOnceAndShownOnThePaneAtOk) {
    const QColor paneBefore = form->Browser2->Color();
    // What a cancelled dialog showed is forgotten: each opening starts at the colour last
    // confirmed, DDDDDD before any.
    const auto startsAt = [](QColor expected) {
        return [expected](QColorDialog& colors) {
            EXPECT_EQ(colors.currentColor(), expected);
            colors.reject();
        };
    };
    EXPECT_TRUE(WithDialog([&](TCustomizePreferences& dialog) {
        PressShape(dialog.InactiveBrowserColorShape, Qt::LeftButton, [](QColorDialog& colors) {
            colors.setCurrentColor(QColor(0xFF, 0x00, 0x00));
            colors.reject();
        });
        PressShape(dialog.InactiveBrowserColorShape, Qt::LeftButton, startsAt(QColor(0xDD, 0xDD, 0xDD)));
        PressShape(dialog.InactiveBrowserColorShape, Qt::RightButton, [](QColorDialog& colors) {
            colors.setCurrentColor(QColor(0x12, 0x34, 0x56));
            colors.accept();
        });
        EXPECT_EQ(Fill(dialog.InactiveBrowserColorShape), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(Prefs->InactiveBrowserColorNumber(), 0x563412);  // red in the low byte
        EXPECT_EQ(form->Browser2->Color(), paneBefore);

        PressShape(dialog.InactiveBrowserColorShape, Qt::LeftButton, [](QColorDialog& colors) {
            EXPECT_EQ(colors.currentColor(), QColor(0x12, 0x34, 0x56));
            colors.setCurrentColor(Qt::red);
            colors.reject();
        });
        EXPECT_EQ(Prefs->InactiveBrowserColorNumber(), 0x563412);
        PressShape(dialog.InactiveBrowserColorShape, Qt::LeftButton, startsAt(QColor(0x12, 0x34, 0x56)));

        QTest::mousePress(dialog.InactiveBrowserDefault, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(Fill(dialog.InactiveBrowserColorShape), QColor(0xEE, 0xEE, 0xEE));
        EXPECT_EQ(Prefs->InactiveBrowserColorNumber(), 15658734);
        PressShape(dialog.InactiveBrowserColorShape, Qt::LeftButton, [](QColorDialog& colors) {
            colors.setCurrentColor(QColor(0x20, 0x40, 0x60));
            colors.accept();
        });
        EXPECT_EQ(form->Browser2->Color(), paneBefore);
    }));
    EXPECT_EQ(form->Browser2->Color(), QColor(0x20, 0x40, 0x60));
}

TEST_F(PreferencesDialog, ATabSideMovesTheTabStripAtOnce) {
    EXPECT_TRUE(WithDialog([](TCustomizePreferences& dialog) {
        Click(dialog.TOLeftRadio);
        EXPECT_EQ(form->TabSet->TabPosition(), tpLeft);
        EXPECT_EQ(Prefs->TabAlignment(), tpLeft);
        Click(dialog.TORightRadio);
        EXPECT_EQ(form->TabSet->TabPosition(), tpRight);
        dialog.reject();
    }));
    EXPECT_EQ(Prefs->TabAlignment(), tpRight);  // kept without Ok
    Prefs->SetValue("TabAlignment", std::int64_t{7});
    EXPECT_TRUE(WithDialog([](TCustomizePreferences& dialog) {
        for (const QRadioButton* radio : {dialog.TOTopRadio, dialog.TOBottomRadio, dialog.TOLeftRadio, dialog.TORightRadio}) {
            EXPECT_FALSE(radio->isChecked()) << radio->text().toStdString();
        }
    }));
}

}  // namespace
