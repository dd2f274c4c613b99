#include "dialogs/customize_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/app_manager.h"
#include "config/settings_store.h"
#include "platform/framework/label_item.h"
#include "platform/shell/shell_utils.h"
#include "support/main_window.h"
#include "support/modal_dialog.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

class SwitchesDialog : public MainWindowSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        for (int i = 0; i < Settings->Count(); ++i) saved_.push_back(Settings->GetValueByIndex(i));
    }
    // Every test leaves the switches, and the window, as it found them.
    void TearDown() override {
        for (int i = 0; i < Settings->Count(); ++i) Settings->SetValueByIndex(i, saved_[static_cast<std::size_t>(i)]);
        Settings->Apply();
    }

    // Opens the dialog the way Options > Switches does and runs `use` on it while it is shown
    // modally; `use` ends it (Ok, or a close without Ok). True when the dialog showed and is gone.
    static bool WithDialog(const std::function<void(TCustomizeSettings&)>& use) {
        const bool shown = WithModalDialog<TCustomizeSettings>(
            [] { form->SettingsMenuItem->Click(); }, use,
            [](TCustomizeSettings& dialog) { QTest::mouseClick(dialog.SettingsOkButton, Qt::LeftButton); });
        return shown && form->findChildren<TCustomizeSettings*>().isEmpty();
    }

    static void Select(TCustomizeSettings& dialog, const char* caption) {
        const QList<QListWidgetItem*> found = dialog.EditSettingsBox->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption;
        QListWidget* box = dialog.EditSettingsBox;
        box->scrollToItem(found[0]);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(found[0]).center());
        ASSERT_EQ(box->currentItem(), found[0]);
    }

    static bool Glows(const QWidget* control) { return control->graphicsEffect() != nullptr; }

    std::vector<bool> saved_;
};

TEST_F(SwitchesDialog, OpensOnTheFirstSwitchWithItsValueDescriptionAndGlowingDefault) {
    for (const bool onTop : {false, true}) {
        Settings->SetValue("AlwaysOnTop", onTop);
        EXPECT_TRUE(WithDialog([&](TCustomizeSettings& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Customize Settings");
            // A fixed border: the dialog can be neither resized nor maximised.
            EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
            EXPECT_EQ(dialog.size(), dialog.minimumSize());
            EXPECT_EQ(dialog.parentWidget(), form);
            EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            // The store's order, not sorted.
            ASSERT_EQ(dialog.EditSettingsBox->count(), Settings->Count());
            for (int i = 0; i < Settings->Count(); ++i) {
                EXPECT_EQ(dialog.EditSettingsBox->item(i)->text().toStdString(), Settings->GetSettingByIndex(i).Caption);
            }
            EXPECT_EQ(dialog.EditSettingsBox->currentItem()->text(), "Always On Top");
            EXPECT_EQ(dialog.SettingTrueRadioBtn->isChecked(), onTop);
            EXPECT_EQ(dialog.SettingFalseRadioBtn->isChecked(), !onTop);
            EXPECT_TRUE(Glows(dialog.SettingFalseRadioBtn));  // its default
            EXPECT_FALSE(Glows(dialog.SettingTrueRadioBtn));
            EXPECT_EQ(dialog.DefaultLabel->Caption(), "default value");
            EXPECT_EQ(dialog.DefaultLabel->CaptionGlow(), gldBottomRight);
            const std::string description = Settings->GetSetting("AlwaysOnTop").Description;
            EXPECT_EQ(dialog.DescriptionLabel->text(),
                      QString::fromStdString(WordWrap(description, 40)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        })) << onTop;
    }
}

// The glow follows the selected switch's default, whatever its value; a click stores the value at
// once, and the window sees the switches it shows only at Ok.
TEST_F(SwitchesDialog, ValuesGoIntoTheStoreAtOnceAndIntoTheWindowAtOk) {
    Settings->SetValue("ConfirmDelete", false);
    Settings->SetValue("DualPanes", false);
    Settings->Apply();
    ASSERT_FALSE(form->RightFrame->isVisibleTo(form));
    EXPECT_TRUE(WithDialog([](TCustomizeSettings& dialog) {
        Select(dialog, "Confirm Delete");
        EXPECT_TRUE(dialog.SettingFalseRadioBtn->isChecked());
        EXPECT_TRUE(Glows(dialog.SettingTrueRadioBtn));
        EXPECT_FALSE(Glows(dialog.SettingFalseRadioBtn));
        QTest::mouseClick(dialog.SettingTrueRadioBtn, Qt::LeftButton);
        EXPECT_TRUE(Settings->GetValue("ConfirmDelete"));  // for the next delete, before Ok

        Select(dialog, "Use 2 Explorer Windows");
        QTest::mouseClick(dialog.SettingTrueRadioBtn, Qt::LeftButton);
        EXPECT_TRUE(Settings->GetValue("DualPanes"));
        EXPECT_FALSE(form->RightFrame->isVisibleTo(form));
        Select(dialog, "Confirm Delete");  // selecting shows the stored value again
        EXPECT_TRUE(dialog.SettingTrueRadioBtn->isChecked());
    }));
    EXPECT_TRUE(form->RightFrame->isVisibleTo(form));  // applied by Ok
}

TEST_F(SwitchesDialog, ClosedWithoutOkTheValuesStayInTheStoreUnapplied) {
    Settings->SetValue("DualPanes", true);
    Settings->Apply();
    EXPECT_TRUE(WithDialog([](TCustomizeSettings& dialog) {
        Select(dialog, "Use 2 Explorer Windows");
        QTest::mouseClick(dialog.SettingFalseRadioBtn, Qt::LeftButton);
        dialog.reject();
    }));
    EXPECT_FALSE(Settings->GetValue("DualPanes"));
    EXPECT_TRUE(form->RightFrame->isVisibleTo(form));
}

}  // namespace
