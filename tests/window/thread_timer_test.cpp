#include "window/thread_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>

#include "platform/framework/message_box.h"
#include "support/temp_folder.h"

namespace {

class ThreadTimer : public testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            reports.push_back(request.text);
            return mrOk;
        });
    }
    void TearDown() override { SetMessageBoxResponder(nullptr); }

    std::vector<std::string> reports;
};

TEST_F(ThreadTimer, TicksAtOnceWithoutWaitingForTheInterval) {
    TThreadTimer timer;
    timer.SetInterval(60'000);
    int ticks = 0;
    QObject* sender = nullptr;
    timer.OnTimer = [&](QObject* s) {
        ++ticks;
        sender = s;
    };
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    ASSERT_TRUE(WaitUntil([&] { return ticks == 1; }));
    EXPECT_EQ(sender, &timer);
    ProcessEventsFor(100);
    EXPECT_EQ(ticks, 1);  // the next one is a minute away
}

TEST_F(ThreadTimer, TicksRepeatedlyOnTheMainThreadOneAtATime) {
    TThreadTimer timer;
    timer.SetInterval(5);
    int ticks = 0;
    bool inTick = false;
    bool overlapped = false;
    bool onMainThread = true;
    timer.OnTimer = [&](QObject*) {
        overlapped = overlapped || inTick;
        inTick = true;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        ++ticks;
        ProcessEventsFor(15);  // a nested loop must not let the next tick in
        inTick = false;
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 5; }));
    timer.SetEnabled(false);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(onMainThread);
}

TEST_F(ThreadTimer, ATimerThatSwitchesItselfOffTicksOncePerSwitchingOn) {
    TThreadTimer timer;
    timer.SetInterval(1);
    int ticks = 0;
    timer.OnTimer = [&](QObject*) {
        ++ticks;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return ticks == 1; }));
    ProcessEventsFor(100);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());

    // Switched on again before the old worker has woken: the old one must not come back to life.
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return ticks == 2; }));
    ProcessEventsFor(100);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ThreadTimer, EnablingARunningTimerStartsNoSecondWorker) {
    TThreadTimer timer;
    timer.SetInterval(60'000);
    int ticks = 0;
    timer.OnTimer = [&](QObject*) { ++ticks; };
    timer.SetEnabled(true);
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 1; }));
    ProcessEventsFor(100);
    EXPECT_EQ(ticks, 1);

    timer.SetEnabled(false);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
}

// Counts the ticks handed to a timer, which reach it as queued calls whether or not it has a
// handler.
class TickCounter : public QObject {
public:
    explicit TickCounter(QObject* timer) { timer->installEventFilter(this); }
    int ticks = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) ++ticks;
        return false;
    }
};

TEST_F(ThreadTimer, RunsWithoutAHandlerAndReportsNothing) {
    TThreadTimer timer;
    timer.SetInterval(1);
    const TickCounter counter(&timer);
    timer.SetEnabled(true);
    // A worker asks for the next tick only once the last one has run.
    ASSERT_TRUE(WaitUntil([&] { return counter.ticks >= 3; }));
    EXPECT_TRUE(timer.Enabled());
    timer.SetEnabled(false);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ThreadTimer, AnErrorInTheHandlerIsReportedAndTheTimerGoesOn) {
    TThreadTimer timer;
    timer.SetInterval(1);
    int ticks = 0;
    timer.OnTimer = [&](QObject*) {
        if (++ticks == 1) throw std::runtime_error("tick failed");
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "tick failed");
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(ThreadTimer, DestroyingARunningTimerStopsItsWorker) {
    int ticks = 0;
    {
        TThreadTimer timer;
        timer.SetInterval(1);
        timer.OnTimer = [&](QObject*) { ++ticks; };
        timer.SetEnabled(true);
        ASSERT_TRUE(WaitUntil([&] { return ticks >= 2; }));
        // Destroyed while its worker waits for a tick that is queued but not yet run.
        QThread::msleep(20);
    }
    const int ticksAtDestruction = ticks;
    ProcessEventsFor(50);
    EXPECT_EQ(ticks, ticksAtDestruction);
}

TEST_F(ThreadTimer, ATimerMayDestroyItselfInItsHandler) {
    auto* timer = new TThreadTimer;
    timer->SetInterval(1);
    bool destroyed = false;
    timer->OnTimer = [&](QObject* sender) {
        delete sender;
        destroyed = true;
    };
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitUntil([&] { return destroyed; }));
    ProcessEventsFor(20);
}

}  // namespace
