#include "support/next_popup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

void OnNextPopup(std::function<void(QMenu*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        poll->stop();
        poll->deleteLater();
        action(menu);
    });
    poll->start(10);
}

void ChooseFromNextPopup(const QString& caption) {
    OnNextPopup([caption](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == caption) {
                menu->close();
                action->trigger();
                return;
            }
        }
        menu->close();
        ADD_FAILURE() << "no item " << caption.toStdString();
    });
}
