/*
 * Builds the widgets and label text the dialogs share. Each maker returns a new object owned by
 * the given parent; the row is owned by whatever layout it is added to.
 */
#include "dialogs/dialog_parts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QPushButton* MakeOkButton(QWidget* dialog) {
    auto* button = new QPushButton(QStringLiteral("Ok"), dialog);
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* RowAtTheRight(QWidget* button) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

QLabel* MakeDescriptionLabel(QWidget* parent, int columns, int lines) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFontMetrics metrics(label->font());
    // The width of `columns` letters n and the height of `lines` line spacings: 40 and 5 leave
    // room for five lines of 40 letters.
    label->setMinimumSize(metrics.horizontalAdvance(QString(columns, QLatin1Char('n'))), metrics.lineSpacing() * lines);
    return label;
}

QString LabelLines(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
