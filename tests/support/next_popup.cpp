/*
 * Waits for a popup menu with one 10 ms timer per call and runs an action on it once it shows. The
 * first tick that finds an active QMenu stops its timer, schedules its deletion and runs the
 * action. A test event listener, added to GoogleTest once on first use, ends every poll when its
 * test ends. A poll still running at that point fails the test with the caption it waited for.
 */
#include "support/next_popup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace {

// The polls still waiting for their popup. A poll ends with its test: left waiting, it would act
// on a menu of some later test, and a popup that never showed would go unnoticed.
std::vector<QPointer<QTimer>>& WaitingPolls() {
    static std::vector<QPointer<QTimer>> polls;
    return polls;
}

class PollsEndWithTheirTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        for (const QPointer<QTimer>& poll : WaitingPolls()) {
            if (poll.isNull()) continue;
            // Still active means its popup never showed.
            if (poll->isActive()) ADD_FAILURE() << "no popup menu showed for " << poll->objectName().toStdString();
            // Also deletes timers already stopped whose deleteLater has not run yet.
            delete poll.data();
        }
        WaitingPolls().clear();
    }
};

void StartPoll(const QString& awaited, std::function<void(QMenu*)> action) {
    static const bool listening = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new PollsEndWithTheirTest);
        return true;
    }();
    (void)listening;
    auto* poll = new QTimer;
    poll->setObjectName(awaited);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        // Stopped before the action runs, because the action may start an event loop in which the
        // timer would fire again.
        poll->stop();
        poll->deleteLater();
        action(menu);
    });
    WaitingPolls().emplace_back(poll);
    poll->start(10);
}

}  // namespace

void OnNextPopup(std::function<void(QMenu*)> action) { StartPoll("an action", std::move(action)); }

void ChooseFromNextPopup(const QString& caption) {
    StartPoll(caption, [caption](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            // The text before the tab drops the shortcut: "Copy\tCtrl+C" matches "Copy".
            if (action->text().section(QLatin1Char('\t'), 0, 0) == caption) {
                // The menu closes first, so the action runs with no popup open.
                menu->close();
                action->trigger();
                return;
            }
        }
        menu->close();
        ADD_FAILURE() << "no item " << caption.toStdString();
    });
}
