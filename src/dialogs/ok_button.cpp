/*
 * Makes the dialogs' Ok button, which Enter does not trigger, and the row that holds it at the
 * right edge.
 */
#include "dialogs/ok_button.h"

#include <QHBoxLayout>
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
