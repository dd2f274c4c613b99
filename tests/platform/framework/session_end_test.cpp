#include "platform/framework/session_end.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <csignal>
#include <memory>
#include <thread>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

// Every request reaches the program, also after the first: the first may have come at a moment
// when the program could not end yet. A signal sent to the process from another thread still runs
// the handler on the main thread.
TEST(SessionEnd, EachTermOrHangUpSignalRunsTheHandlerOnTheMainThread) {
    int ended = 0;
    bool onMainThread = true;
    {
        TSessionEndWatcher watcher([&] {
            ++ended;
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        std::raise(SIGTERM);  // would end the test program without the watcher
        ASSERT_TRUE(WaitUntil([&] { return ended == 1; }));
        std::raise(SIGHUP);
        ASSERT_TRUE(WaitUntil([&] { return ended == 2; }));
        std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
        ASSERT_TRUE(WaitUntil([&] { return ended == 3; }));
    }
    EXPECT_TRUE(onMainThread);
}

// The watcher goes as the program ends. A signal after that (a second one sent just after the
// first) must not kill the program before it has ended, nor count as a request to a later watcher.
TEST(SessionEnd, ASignalAfterTheWatcherHasGoneNeitherKillsTheProgramNorReachesALaterWatcher) {
    int ended = 0;
    std::make_unique<TSessionEndWatcher>([&] { ++ended; }).reset();
    std::raise(SIGTERM);  // would end the test program with the system's action back
    std::raise(SIGHUP);
    TSessionEndWatcher later([&] { ++ended; });
    EXPECT_FALSE(later.DeliverPending());
    EXPECT_EQ(ended, 0);
}

// A long start-up step runs no event loop: the program asks for what came meanwhile. Signals that
// came together are one request.
TEST(SessionEnd, SignalsThatCameWhileNoLoopRanAreOneRequestDeliveredWhenAsked) {
    int ended = 0;
    TSessionEndWatcher watcher([&] { ++ended; });
    EXPECT_FALSE(watcher.DeliverPending());
    std::raise(SIGTERM);
    std::raise(SIGHUP);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(watcher.DeliverPending());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(watcher.DeliverPending());
    EXPECT_EQ(ended, 1);
}

}  // namespace
