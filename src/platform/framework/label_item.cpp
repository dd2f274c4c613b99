/*
 * Stores the glow setting and colour in fields and pushes both into a drop-shadow effect whenever
 * either changes, through the free SetCaptionGlow that other controls use too. A click counts only
 * when a left press and a left release both land on the label, and OnClick then runs inside
 * GuardedCall.
 */
#include "platform/framework/label_item.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>

#include "platform/framework/application.h"

TSpTBXLabelItem::TSpTBXLabelItem(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TSpTBXLabelItem::SetCaptionGlow(TSpTBXGlowDirection glow) {
    glow_ = glow;
    ShowGlow();
}

void TSpTBXLabelItem::SetCaptionGlowColor(const QColor& color) {
    glowColor_ = color;
    ShowGlow();
}

void TSpTBXLabelItem::ShowGlow() { ::SetCaptionGlow(*this, glow_, glowColor_); }

void SetCaptionGlow(QWidget& control, TSpTBXGlowDirection glow, const QColor& color) {
    if (glow == gldNone) {
        control.setGraphicsEffect(nullptr);
        return;
    }
    // Reuses a drop shadow already on the control, so a colour change keeps its offset and blur; a
    // new effect is parented to the control.
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(control.graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsDropShadowEffect(&control);
        effect->setOffset(1, 1);
        effect->setBlurRadius(4);
        control.setGraphicsEffect(effect);
    }
    effect->setColor(color);
}

void TSpTBXLabelItem::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TSpTBXLabelItem::mouseReleaseEvent(QMouseEvent* event) {
    // A right button, a release outside the label, or a release without an earlier left press
    // gives no click; pressed_ is cleared in every case.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click && OnClick) GuardedCall([this] { OnClick(); });
}
