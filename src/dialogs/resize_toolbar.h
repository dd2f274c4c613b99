#pragma once

// The toolbar-size dialog: a slider and a number box, kept in step, set the width of one of the
// four resizable toolbar boxes as a percentage of its base width. Every change of the slider, and
// Enter in the number box, resizes the box at once; Ok only closes. One dialog serves every
// opening, so the slider stays where the last opening left it.

#include <QDialog>
#include <functional>

#include "platform/docking/toolbar_boxes.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class TResizeTB : public QDialog {
    Q_OBJECT

public:
    // `boxOfToolbar` finds the box of a toolbar Tag, in the window the dialog sizes boxes of.
    explicit TResizeTB(std::function<ResizableBox(int toolbarTag)> boxOfToolbar);
    ~TResizeTB() override;

    // Puts the percentage into the number box and moves the slider to it; the box of the toolbar
    // Tag `which` is resized only when the slider's place changes.
    void setResizeSize(int which, int percent);
    // Gives the slider the typed number (brought into 10 to 500) and the box the width of the
    // slider's place. Raises an error naming the text when it is not a whole number; nothing
    // changes then.
    void Apply();
    void ResizetoolbarSliderChange();
    // Enter applies the typed number and goes no further; true when the key was taken.
    bool ResizeToolbarEditKeyPress(int key);
    void ResizeOkButtonClick();

    QGroupBox* ResizeGroupBox = nullptr;
    QSlider* ResizetoolbarSlider = nullptr;
    QLineEdit* ResizeToolbarEdit = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ResizeOkButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int which_ = 0;  // the Tag of the toolbar whose box is being resized
    std::function<ResizableBox(int toolbarTag)> boxOfToolbar_;
};

// The one toolbar-size dialog, made with the main window; null before and after.
extern TResizeTB* ResizeTB;
