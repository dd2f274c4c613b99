#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/framework/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    app.SetTitle("kivroFile 2");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
