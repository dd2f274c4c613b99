#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/framework/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Sorting and formatting follow the locale: results must not depend on the machine's.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    // GoogleTest's own flags go first, so that the program's code sees only its own arguments.
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    app.SetTitle("kivroFile 2");
    return RUN_ALL_TESTS();
}
