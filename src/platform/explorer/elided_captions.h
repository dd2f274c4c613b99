#pragma once

// Captions shortened to fit their cell. Most fit as they are: the width of each caption is
// measured once per font and kept, so painting a cell shapes its text once, to draw it, instead
// of a second time only to learn that nothing is cut.

#include <QFont>
#include <QHash>
#include <QString>

class ElidedCaptions {
public:
    // The text QFontMetrics(font).elidedText(text, mode, width) gives.
    QString Fit(const QFont& font, const QString& text, Qt::TextElideMode mode, int width);

private:
    QFont font_;
    QHash<QString, qreal> widths_;
};
