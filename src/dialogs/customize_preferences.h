#pragma once

// The preferences dialog: the folder new tabs open, the layout opened at start, the inactive pane's
// colour and the side of the tab strip. There is no Cancel: every choice goes into the store at
// once, the tab strip moves at once, and Ok gives the inactive pane its colour and closes. Nothing
// is written to disk here.

#include <QColor>
#include <QDialog>

class QColorDialog;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TKivroPrefs;
class TSpTBXLabelItem;
class TTabControl;
class TVirtualExplorerCombobox;

class TCustomizePreferences : public QDialog {
    Q_OBJECT

public:
    explicit TCustomizePreferences(QWidget* owner);

    // Shows the store's values, offering the layouts of `layoutsList` as the default; the dialog
    // edits the store from now on, and a chosen side moves `tabStrip`'s tabs at once.
    void Init(TKivroPrefs& store, const QComboBox& layoutsList, TTabControl& tabStrip);
    void NewTabDefaultPathPathChange();
    void DefaultLayoutChange();
    void InactiveBrowserColorShapeMouseDown();
    void InactiveBrowserDefaultMouseDown();
    void TabAlignmentRadioClick(QRadioButton* sender);
    // Gives the inactive pane its colour and closes the dialog.
    void SettingsOkButtonClick();

    TKivroPrefs* EditedPrefs = nullptr;

    QGroupBox* SpawnFolderDefaultBox = nullptr;
    TVirtualExplorerCombobox* NewTabDefaultPath = nullptr;
    QGroupBox* DefaultLayoutBox = nullptr;
    QComboBox* DefaultLayout = nullptr;
    QGroupBox* InactiveBrowserColorBox = nullptr;
    TSpTBXLabelItem* SpTBXLabel = nullptr;
    QFrame* InactiveBrowserColorShape = nullptr;
    QFrame* InactiveBrowserDefault = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* TabOrientationGroupBox = nullptr;
    QRadioButton* TOTopRadio = nullptr;
    QRadioButton* TOBottomRadio = nullptr;
    QRadioButton* TOLeftRadio = nullptr;
    QRadioButton* TORightRadio = nullptr;
    QPushButton* SettingsOkButton = nullptr;
    QColorDialog* InactiveBrowserColorDialog = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillShape(QFrame* shape, const QColor& color);
    void StoreShapeColor(QFrame* shape);
    QRadioButton* RadioForSide(int side) const;

    TTabControl* tabStrip_ = nullptr;
    // Where the colour dialog starts: a cancelled dialog keeps what it showed, so it is set anew.
    QColor confirmedColor_;
};
