#include "platform/docking/toolbar_boxes.h"

#include <QLayout>
#include <QToolBar>
#include <QVariant>
#include <algorithm>

namespace {

// Rounds numerator ÷ denominator (both not negative, the denominator positive) to the nearest
// whole number, a half going to the even neighbour.
int DivideHalfToEven(long long numerator, long long denominator) {
    const long long quotient = numerator / denominator;
    const long long twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) {
        return static_cast<int>(quotient + 1);
    }
    return static_cast<int>(quotient);
}

constexpr const char* kNarrowestWidth = "narrowestToolbarBoxWidth";

}  // namespace

// A set width is the box's maximum (and its minimum too, unless it may narrow).
int ToolbarBoxWidth(const QWidget& box) {
    if (box.maximumWidth() < QWIDGETSIZE_MAX) return box.maximumWidth();
    return std::max(box.width(), box.minimumWidth());
}

void SetToolbarBoxWidth(QWidget& box, int width) {
    width = std::clamp(width, 0, QWIDGETSIZE_MAX);
    const QVariant narrowest = box.property(kNarrowestWidth);
    box.setMinimumWidth(narrowest.isValid() ? std::min(width, narrowest.toInt()) : width);
    box.setMaximumWidth(width);
    box.updateGeometry();
    // A box too wide for its toolbar's room is hidden by the toolbar, and a hidden widget's new size
    // does not ask its toolbar for a new layout: without one, the box would stay away once narrow.
    for (QWidget* holder = box.parentWidget(); holder != nullptr && !holder->isWindow(); holder = holder->parentWidget()) {
        if (holder->layout() != nullptr) holder->layout()->invalidate();
        if (qobject_cast<QToolBar*>(holder) != nullptr) break;
    }
}

void AllowNarrowerToolbarBox(QWidget& box, int narrowest) {
    box.setProperty(kNarrowestWidth, narrowest);
    SetToolbarBoxWidth(box, ToolbarBoxWidth(box));
}

int PercentOfBase(int width, int baseWidth) {
    if (baseWidth <= 0 || width <= 0) return 0;
    return DivideHalfToEven(100LL * width, baseWidth);
}

int WidthOfPercent(int percent, int baseWidth) {
    if (baseWidth <= 0 || percent <= 0) return 0;
    return DivideHalfToEven(static_cast<long long>(baseWidth) * percent, 100);
}
