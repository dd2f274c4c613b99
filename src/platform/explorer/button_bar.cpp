/*
 * Holds the bar's buttons in creation order and places them itself: each change of alignment or of
 * a button's size ends in LayOutButtons, which sets the buttons edge to edge from 0 along a row or
 * a column and then calls ButtonsLaidOut. The size hint is read back from those geometries.
 * Buttons leave through deleteLater, so one may be removed while its own signal runs.
 */
#include "platform/explorer/button_bar.h"

#include <QToolButton>
#include <algorithm>

namespace {

// A 16-pixel image with its frame; the window's layout code sizes the bars for buttons this big.
constexpr int kButtonSize = 22;

}  // namespace

TButtonBar::TButtonBar(QWidget* parent) : QWidget(parent) {}

void TButtonBar::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    LayOutButtons();
}

// Never below minimumBarSize_: with a minimum width of 30, SetWidth(10) fixes the bar at 30.
void TButtonBar::SetWidth(int width) { setFixedWidth(std::max(width, minimumBarSize_.width())); }

void TButtonBar::SetHeight(int height) { setFixedHeight(std::max(height, minimumBarSize_.height())); }

QToolButton* TButtonBar::Button(int index) const {
    // Out-of-range indexes give nullptr, so the setters below do nothing for them.
    return index >= 0 && index < ButtonCount() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

void TButtonBar::SetButtonWidth(int index, int width) {
    QToolButton* button = Button(index);
    if (button == nullptr) return;
    button->resize(std::max(width, 0), button->height());
    LayOutButtons();
}

void TButtonBar::SetButtonHeight(int index, int height) {
    QToolButton* button = Button(index);
    if (button == nullptr) return;
    button->resize(button->width(), std::max(height, 0));
    LayOutButtons();
}

QRect TButtonBar::ButtonGeometry(int index) const {
    const QToolButton* button = Button(index);
    return button ? button->geometry() : QRect();
}

QSize TButtonBar::sizeHint() const {
    QRect bounds;
    // The union of a null rectangle with a button's rectangle is that rectangle. Buttons start at
    // 0, so right() + 1 is the extent: two 22-wide buttons in a row end at x 43, which gives width
    // 44.
    for (int i = 0; i < ButtonCount(); ++i) bounds |= ButtonGeometry(i);
    // With no buttons the null rectangle gives 0 by 0, which is raised to 22 by 22.
    return QSize(bounds.right() + 1, bounds.bottom() + 1).expandedTo(QSize(kButtonSize, kButtonSize));
}

int TButtonBar::ButtonIndexAt(QPoint point) const {
    for (int i = 0; i < ButtonCount(); ++i) {
        if (ButtonGeometry(i).contains(point)) return i;
    }
    return -1;
}

QToolButton* TButtonBar::NewButton() {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    buttons_.push_back(button);
    // A child added to a widget that is already shown stays hidden until it is shown itself.
    if (isVisible()) button->show();
    return button;
}

// A button may be removed from inside its own click handler: it goes once that has returned.
void TButtonBar::RemoveButtons() {
    for (QToolButton* button : buttons_) {
        button->hide();
        button->disconnect(this);
        button->deleteLater();
    }
    buttons_.clear();
}

void TButtonBar::FitButtonsToContent() {
    for (QToolButton* button : buttons_) {
        const bool imageOnly = button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly;
        button->resize(imageOnly ? kButtonSize : std::max(button->sizeHint().width(), kButtonSize), kButtonSize);
    }
    LayOutButtons();
}

void TButtonBar::LayOutButtons() {
    int offset = 0;
    for (QToolButton* button : buttons_) {
        button->move(Vertical() ? QPoint(0, offset) : QPoint(offset, 0));
        offset += Vertical() ? button->height() : button->width();
    }
    ButtonsLaidOut();
}
