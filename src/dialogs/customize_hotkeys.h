#pragma once

// The hotkeys dialog: the re-assignable actions (category "kivroCuts") by caption, the selected
// one's hint, and a box for its shortcut. There is no Cancel: every text the box takes is given to
// the actions at once, and reaches hotkeys.xml at the next save of the data folder.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TActionList;

class TCustomizeHotkeys : public QDialog {
    Q_OBJECT

public:
    explicit TCustomizeHotkeys(QWidget* owner);

    // Lists the "kivroCuts" captions of `actions`, which the dialog edits from now on, and selects
    // the first.
    void FillList(TActionList& actions);
    // Shows the selected action's shortcut and hint; changes nothing.
    void EditHotKeysBoxClick();
    // Gives the box's text, read as a shortcut, to every action of the selected caption.
    void EditHotKeysEditBoxChange();
    void HotkeysOkButtonClick();

    QGroupBox* HotkeysGroupBox = nullptr;
    QListWidget* EditHotKeysBox = nullptr;
    QGroupBox* DescriptionGroupBox = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QGroupBox* HotkeysEditGroupBox = nullptr;
    QComboBox* EditHotKeysEditBox = nullptr;
    QPushButton* HotkeysOkButton = nullptr;
};
