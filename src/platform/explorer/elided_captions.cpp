#include "platform/explorer/elided_captions.h"

#include <QFontMetrics>

// A caption comes back whole when its full width fits, as the metrics measure it; only one that
// does not fit is handed to them to be cut. Text with variants (separated by U+009C) is measured
// variant by variant there, so it is always left to them. The captions kept are bounded: a folder
// renamed over and over would otherwise fill memory with names long gone.
QString ElidedCaptions::Fit(const QFont& font, const QString& text, Qt::TextElideMode mode, int width) {
    constexpr qsizetype kCaptionsKept = 16384;
    if (text.contains(QChar(0x9c))) return QFontMetrics(font).elidedText(text, mode, width);
    if (font != font_) {
        font_ = font;
        widths_.clear();
    }
    auto known = widths_.constFind(text);
    if (known == widths_.constEnd()) {
        if (widths_.size() >= kCaptionsKept) widths_.clear();
        known = widths_.insert(text, QFontMetricsF(font).horizontalAdvance(text));
    }
    if (*known <= width) return text;
    return QFontMetrics(font).elidedText(text, mode, width);
}
