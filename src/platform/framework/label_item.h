#pragma once

// A label of a tool bar or status bar: plain text (a caption is never read as markup), an
// optional glow behind the text, and a click event.

#include <QColor>
#include <QLabel>
#include <functional>

enum TSpTBXGlowDirection { gldNone, gldBottomRight };

// Draws a soft shadow of the control, shifted to the bottom right, as the glow of its caption
// (the glow of a radio button's caption marks a default value).
void SetCaptionGlow(QWidget& control, TSpTBXGlowDirection glow, const QColor& color = Qt::yellow);

class TSpTBXLabelItem : public QLabel {
    Q_OBJECT

public:
    explicit TSpTBXLabelItem(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    TSpTBXGlowDirection CaptionGlow() const { return glow_; }
    void SetCaptionGlow(TSpTBXGlowDirection glow);
    QColor CaptionGlowColor() const { return glowColor_; }
    void SetCaptionGlowColor(const QColor& color);

    // A left click within the label; runs through the application object's error handling.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowGlow();

    TSpTBXGlowDirection glow_ = gldNone;
    QColor glowColor_ = Qt::yellow;
    bool pressed_ = false;
};
