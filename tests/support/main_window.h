#pragma once

#include <gtest/gtest.h>

#include "support/temp_folder.h"

class TForm1;

// One main window for a whole test suite, as in the program itself: its data folder lies beside a
// temporary "executable", and it has run its first start-up stage.
class MainWindowSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static TempFolder* root;
    static TForm1* form;
};
