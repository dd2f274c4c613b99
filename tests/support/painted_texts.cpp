/*
 * Renders a widget once onto a paint device of its size whose engine keeps only the strings handed
 * to drawTextItem and discards every other drawing. The device reports 96 dpi, 32-bit depth and a
 * pixel ratio of 1, so the widget is laid out as on a plain screen.
 */
#include "support/painted_texts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QWidget>

namespace {

// Keeps the text items and draws nothing else.
class TextRecordingEngine final : public QPaintEngine {
public:
    // Claims every feature, so that QPainter has none to emulate around this engine.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    // Each call is one run of text, kept in the order of painting.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back(item.text()); }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : size_(size) {}
    // The engine is mutable because paintEngine is const but must hand out a modifiable engine.
    QPaintEngine* paintEngine() const override { return &engine_; }
    QStringList Texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            // Millimetres at 96 dpi: width × 25.4 / 96, so 960 pixels give 254 mm.
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            case PdmNumColors: return 0x7fffffff;
            case PdmDevicePixelRatio: return 1;
            // Other metrics take QPaintDevice's defaults.
            default: return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

}  // namespace

QStringList PaintedTexts(QWidget& widget) {
    TextRecordingDevice device(widget.size());
    // render paints the widget with its children, so their texts are included.
    widget.render(&device);
    return device.Texts();
}
