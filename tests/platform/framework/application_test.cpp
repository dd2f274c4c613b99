#include "platform/framework/application.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "support/temp_folder.h"

namespace {

class ReportedErrors : public testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return mrOk;
        });
    }
    void TearDown() override { SetMessageBoxResponder(nullptr); }

    std::vector<MessageBoxRequest> boxes;
};

// An object whose event handler raises the error it is given.
class Raising : public QObject {
public:
    std::function<void()> raise;
    int handled = 0;

protected:
    void customEvent(QEvent*) override {
        ++handled;
        raise();
    }
};

TEST_F(ReportedErrors, AnErrorLeavingAnEventHandlerIsShownAndTheProgramGoesOn) {
    Raising object;
    object.raise = [] { throw Exception("'x' is not a valid integer value"); };
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    ASSERT_TRUE(WaitUntil([&] { return object.handled == 2; }));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "'x' is not a valid integer value");
    EXPECT_EQ(boxes[0].type, mtError);
}

TEST_F(ReportedErrors, TheSilentAbortShowsNothing) {
    Raising object;
    object.raise = [] { Abort(); };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&object, &event);
    GuardedCall([] { Abort(); });
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportedErrors, GuardedCallsReportEveryKindOfError) {
    GuardedCall([] { throw std::runtime_error("from the library"); });
    GuardedCall([] { throw 42; });
    GuardedCall([] {});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "from the library");
    EXPECT_EQ(boxes[1].text, "Unknown error");
}

// Modal windows open over each other close the innermost first, each unanswered, and their loops
// come back in that order.
TEST(Application, CloseModalWindowsRejectsEveryOpenModalInnermostFirst) {
    QWidget owner;
    owner.show();
    QDialog outer(&owner);
    QDialog inner(&outer);
    std::vector<std::string> ended;
    int innerResult = -1;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { CloseModalWindows(); });
        innerResult = ExecModal(inner);
        ended.push_back("inner");
    });
    const int outerResult = ExecModal(outer);
    ended.push_back("outer");
    EXPECT_EQ(ended, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(innerResult, QDialog::Rejected);
    EXPECT_EQ(outerResult, QDialog::Rejected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Application, TitleIsTheApplicationName) {
    Application->SetTitle("kivroFile 2");
    EXPECT_EQ(Application->Title(), "kivroFile 2");
    EXPECT_EQ(QCoreApplication::applicationName(), "kivroFile 2");
    EXPECT_TRUE(QGuiApplication::applicationDisplayName() == "kivroFile 2");
}

// Ends a loop that did not stop by itself with another code. It goes with the test: left
// running, it would end whatever loop runs ten seconds later, a menu or a message box of
// another test among them.
class LoopWatchdog {
public:
    LoopWatchdog() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        timer_.start(10'000);
    }

private:
    QTimer timer_;
};

// Terminate asked before the loop runs ends the loop at its first pass.
TEST(Application, TerminateBeforeTheLoopEndsItAtOnce) {
    Application->Terminate();
    EXPECT_TRUE(Application->Terminated());
    LoopWatchdog watchdog;
    EXPECT_EQ(Application->Run(), 0);
}

TEST(Application, TerminateFromAHandlerEndsTheLoop) {
    QTimer::singleShot(0, [] { Application->Terminate(); });
    LoopWatchdog watchdog;
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(Application->Terminated());  // the ended loop forgets it was asked to end
}

// A box shown during start-up runs a loop of its own before the program's loop starts, and takes
// the queued exit: the program's loop must still end at its first pass.
TEST(Application, TerminateBeforeTheLoopSurvivesABoxShownBeforeIt) {
    Application->Terminate();
    QEventLoop box;
    QTimer::singleShot(0, &box, [&box] { box.exit(0); });
    box.exec();
    LoopWatchdog watchdog;
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(Application->Terminated());
}

// The end of the session terminates the program without a loop to end in a test: the exit runs in
// the waits of the test, and would stay in force for the tests after it.
TEST(Application, TerminatedOutsideTheLoop) {
    Application->Terminate();
    ProcessEventsFor(20);
    EXPECT_TRUE(Application->Terminated());
}

// Runs after the test above: its nested loops still run, as the menus and dialogs need them to.
TEST(Application, NestedLoopsRunInTheTestAfterATermination) {
    EXPECT_FALSE(Application->Terminated());
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    LoopWatchdog watchdog;
    EXPECT_EQ(loop.exec(), 7);
}

}  // namespace
