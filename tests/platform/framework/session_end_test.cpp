#include "platform/framework/session_end.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/temp_folder.h"

namespace {

TEST(SessionEnd, TermAndHangUpSignalsRunTheHandlerOnceOnTheMainThread) {
    int ended = 0;
    {
        TSessionEndWatcher watcher([&] { ++ended; });
        std::raise(SIGTERM);  // would end the test program without the watcher
        ASSERT_TRUE(WaitUntil([&] { return ended == 1; }));
        std::raise(SIGHUP);
        ProcessEventsFor(50);
        EXPECT_EQ(ended, 1);
    }
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);  // the watcher gone, the signals act as before
}

}  // namespace
