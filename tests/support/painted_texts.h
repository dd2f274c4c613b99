#pragma once

#include <QStringList>

class QWidget;

// The texts a widget draws when it paints itself once, one entry per run of text the painter
// hands to the paint engine: a text drawn over two lines, or split into runs of different
// direction, comes as several entries.
QStringList PaintedTexts(QWidget& widget);
