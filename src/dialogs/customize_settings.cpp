/*
 * Lists the switches of the store given to FillList and edits the selected one in place. Moving
 * the selection refreshes the True/False buttons, the description and the default glow. A click on
 * True or False writes that value into the store at once. EditedSettings ties the steps together:
 * FillList sets it, every handler checks it, and Ok clears it before closing, so FillList must run
 * before the dialog can edit anything.
 */
#include "dialogs/customize_settings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/settings_store.h"
#include "dialogs/dialog_parts.h"
#include "platform/framework/label_item.h"
#include "platform/shell/shell_utils.h"

namespace {

// Serves both as the label's width in characters and as the wrap width, so every wrapped line fits
// the label.
constexpr int kDescriptionWidth = 40;
// The least client size: setFixedSize below takes the larger of this and the layout's hint in each
// direction.
constexpr QSize kDesignClientSize(227, 377);

}  // namespace

TCustomizeSettings::TCustomizeSettings(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Customize Settings"));

    SettingsGroupBox = new QGroupBox(QStringLiteral("Available Settings"), this);
    EditSettingsBox = new QListWidget(SettingsGroupBox);
    (new QVBoxLayout(SettingsGroupBox))->addWidget(EditSettingsBox);

    DescriptionGroupBox = new QGroupBox(QStringLiteral("Setting Description"), this);
    DescriptionLabel = MakeDescriptionLabel(DescriptionGroupBox, kDescriptionWidth, 5);  // the longest one's lines
    (new QVBoxLayout(DescriptionGroupBox))->addWidget(DescriptionLabel);

    // One group holds both buttons, so turning one on turns the other off.
    SettingsEditGroupBox = new QGroupBox(QStringLiteral("Setting Value"), this);
    SettingTrueRadioBtn = new QRadioButton(QStringLiteral("True"), SettingsEditGroupBox);
    SettingFalseRadioBtn = new QRadioButton(QStringLiteral("False"), SettingsEditGroupBox);
    DefaultLabel = new TSpTBXLabelItem(SettingsEditGroupBox);
    DefaultLabel->SetCaption(QStringLiteral("default value"));
    DefaultLabel->SetCaptionGlow(gldBottomRight);
    auto* values = new QHBoxLayout(SettingsEditGroupBox);
    values->addWidget(SettingTrueRadioBtn);
    values->addWidget(SettingFalseRadioBtn);
    values->addStretch();
    values->addWidget(DefaultLabel);

    SettingsOkButton = MakeOkButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SettingsGroupBox, 3);
    layout->addWidget(DescriptionGroupBox, 1);
    layout->addWidget(SettingsEditGroupBox);
    layout->addLayout(RowAtTheRight(SettingsOkButton));
    setFixedSize(sizeHint().expandedTo(kDesignClientSize));

    // Picked with the mouse or the keys alike.
    connect(EditSettingsBox, &QListWidget::currentRowChanged, this, [this] { EditSettingsBoxClick(); });
    connect(SettingTrueRadioBtn, &QRadioButton::clicked, this, [this] { SettingTrueRadioBtnClick(); });
    connect(SettingFalseRadioBtn, &QRadioButton::clicked, this, [this] { SettingFalseRadioBtnClick(); });
    connect(SettingsOkButton, &QPushButton::clicked, this, [this] { SettingsOkButtonClick(); });
}

void TCustomizeSettings::FillList(TKivroSettings& store) {
    EditedSettings = &store;
    // Clearing moves the current row to -1, which EditSettingsBoxClick ignores.
    EditSettingsBox->clear();
    for (int i = 0; i < store.Count(); ++i) {
        EditSettingsBox->addItem(QString::fromStdString(store.GetSettingByIndex(i).Caption));
    }
    // With an empty store there is no row 0, the current row stays -1 and nothing is shown. The
    // direct call below refreshes the panel even when setting the row sends no signal.
    EditSettingsBox->setCurrentRow(0);
    EditSettingsBoxClick();
}

void TCustomizeSettings::EditSettingsBoxClick() {
    const int row = EditSettingsBox->currentRow();
    // Covers the calls before FillList and after Ok, and the -1 row of an empty or cleared list.
    if (EditedSettings == nullptr || row < 0) return;
    // Turning a button on by program stores the value it shows, which is the value the row has.
    (EditedSettings->GetValueByIndex(row) ? SettingTrueRadioBtn : SettingFalseRadioBtn)->setChecked(true);
    // The setting is read once by index, for both its description and its default.
    const TKivroSetting setting = EditedSettings->GetSettingByIndex(row);
    DescriptionLabel->setText(LabelLines(WordWrap(setting.Description, kDescriptionWidth)));
    // The glow marks the button that matches the default: for a default of true, True glows and
    // False does not.
    SetCaptionGlow(*SettingTrueRadioBtn, setting.Default ? gldBottomRight : gldNone);
    SetCaptionGlow(*SettingFalseRadioBtn, setting.Default ? gldNone : gldBottomRight);
}

void TCustomizeSettings::StoreSelectedValue(bool value) {
    const int row = EditSettingsBox->currentRow();
    // Without a store or a selected row, the click changes nothing.
    if (EditedSettings != nullptr && row >= 0) EditedSettings->SetValueByIndex(row, value);
}

void TCustomizeSettings::SettingTrueRadioBtnClick() { StoreSelectedValue(true); }

void TCustomizeSettings::SettingFalseRadioBtnClick() { StoreSelectedValue(false); }

void TCustomizeSettings::SettingsOkButtonClick() {
    if (Settings != nullptr) Settings->Apply();
    // Later clicks reach no store until FillList is called again.
    EditedSettings = nullptr;
    accept();
}
