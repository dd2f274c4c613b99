#pragma once

// The switches dialog: the ten switches of the switches store by caption in the store's order, the
// selected one's description, True and False with the default value glowing, and Ok. There is no
// Cancel: a click on a value changes the switch in the store at once; Ok pushes the switches into
// the main window and closes. Nothing is written to disk here.

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TKivroSettings;
class TSpTBXLabelItem;

class TCustomizeSettings : public QDialog {
    Q_OBJECT

public:
    explicit TCustomizeSettings(QWidget* owner);

    // Lists the captions of `store`, which the dialog edits from now on, and selects the first.
    void FillList(TKivroSettings& store);
    // Shows the selected switch's value, description and default.
    void EditSettingsBoxClick();
    void SettingTrueRadioBtnClick();
    void SettingFalseRadioBtnClick();
    // Applies the switches to the window and closes the dialog.
    void SettingsOkButtonClick();

    TKivroSettings* EditedSettings = nullptr;

    QGroupBox* SettingsGroupBox = nullptr;
    QListWidget* EditSettingsBox = nullptr;
    QGroupBox* DescriptionGroupBox = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QGroupBox* SettingsEditGroupBox = nullptr;
    QRadioButton* SettingTrueRadioBtn = nullptr;
    QRadioButton* SettingFalseRadioBtn = nullptr;
    TSpTBXLabelItem* DefaultLabel = nullptr;
    QPushButton* SettingsOkButton = nullptr;

private:
    void StoreSelectedValue(bool value);
};
