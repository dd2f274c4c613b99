#pragma once

#include <gtest/gtest.h>

#include "support/fixture_mounts.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"

class TForm1;

// One main window for a whole test suite, as in the program itself: its data folder lies beside a
// temporary "executable", its home, XDG folders and mounted drives are temporary ones, and it has
// run its first start-up stage.
class MainWindowSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static TempHome* home;
    static FixtureMounts* mounts;
    static TempFolder* root;
    static TForm1* form;
};
