#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <cstdlib>

#include "platform/framework/application.h"

namespace {

// A test that had the program end its message loop leaves the loop ended, as the program's main
// does. Otherwise the exit it asked for stays pending, or stays in force once it has run inside a
// wait: every menu, dialog and nested loop of the tests after it then ends as soon as it starts.
class TerminatedLoopRunsOut : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        if (Application == nullptr || !Application->Terminated()) return;
        QCoreApplication::sendPostedEvents(Application, QEvent::MetaCall);  // the asked-for exit, if still queued
        QMetaObject::invokeMethod(Application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        Application->Run();
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Sorting and formatting follow the locale: results must not depend on the machine's.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    // GoogleTest's own flags go first, so that the program's code sees only its own arguments.
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    app.SetTitle("kivroFile 2");
    ::testing::UnitTest::GetInstance()->listeners().Append(new TerminatedLoopRunsOut);
    return RUN_ALL_TESTS();
}
