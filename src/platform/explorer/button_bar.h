#pragma once

// A bar of tool buttons in a row or a column. The bar places its buttons itself, at once, so that
// the window's layout code can read their geometry right after any change, shown or not.

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class QToolButton;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TButtonBar : public QWidget {
public:
    explicit TButtonBar(QWidget* parent = nullptr);

    TAlign Align() const { return align_; }
    // Left and right stack the buttons in a column; the others put them in a row.
    void SetAlign(TAlign align);

    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetWidth(int width);
    void SetHeight(int height);

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    QToolButton* Button(int index) const;
    void SetButtonWidth(int index, int width);
    void SetButtonHeight(int index, int height);
    // In the bar's coordinates; an empty rectangle when there is no such button.
    QRect ButtonGeometry(int index) const;
    QRect LastButtonGeometry() const { return ButtonGeometry(ButtonCount() - 1); }

    // Room for all buttons, until the window fixes the bar's size.
    QSize sizeHint() const override;

protected:
    bool Vertical() const { return align_ == alLeft || align_ == alRight; }
    // The button that holds the point (bar coordinates), or -1.
    int ButtonIndexAt(QPoint point) const;

    // A new button at the end, sized to its content once LayOutButtons runs.
    QToolButton* NewButton();
    void RemoveButtons();
    // Makes every button 22 by 22, wider where a caption needs it, and places them one after another.
    void FitButtonsToContent();
    void LayOutButtons();
    // After the buttons were placed; a bar that sizes itself to them does so here.
    virtual void ButtonsLaidOut() {}

    // The bar is never made smaller than this.
    QSize minimumBarSize_{0, 0};

private:
    std::vector<QToolButton*> buttons_;
    TAlign align_ = alNone;
};
