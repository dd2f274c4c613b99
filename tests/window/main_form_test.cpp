#include "window/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/app_manager.h"
#include "config/data_folder.h"
#include "support/temp_folder.h"

namespace {

// One main window for the whole program, as in the program itself.
class MainForm : public testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TempFolder;
        SetExecutableFolder(root->Path());
        form = new TForm1;
        form->FormCreate();
    }
    static void TearDownTestSuite() {
        delete form;
        delete root;
        SetExecutableFolder({});
    }

    static TempFolder* root;
    static TForm1* form;
};

TempFolder* MainForm::root = nullptr;
TForm1* MainForm::form = nullptr;

TEST_F(MainForm, StartsInTwoStagesAndShowsItself) {
    EXPECT_EQ(form->windowTitle(), "kivroFile (v2.1.2)");
    EXPECT_EQ(DataDir, root->Path() + "/data/");
    EXPECT_TRUE(std::filesystem::is_directory(root->Path() + "/data"));
    EXPECT_EQ(ActiveBrowserIdx, 1);
    EXPECT_EQ(form->TabSet->TabCount(), 1);
    EXPECT_EQ(form->TabSet->Caption(0), "My Computer");

    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));  // the second stage ran
    EXPECT_FALSE(form->FirstTimeTimer->Enabled());
    EXPECT_TRUE(form->ForegroundTimer->Enabled());
    EXPECT_TRUE(form->WorkTimer->Enabled());
    EXPECT_TRUE(form->RightFrame->isVisibleTo(form));
    EXPECT_EQ(form->Browser1->ExplorerCombobox(), form->PathBox);
    EXPECT_EQ(form->Browser2->ExplorerCombobox(), nullptr);
    EXPECT_EQ(form->Browser2->Color(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_TRUE(form->Browser1->FileObjects() & foHidden);  // ShowHiddenFiles is on by default
}

TEST_F(MainForm, FocusingAPaneFindsOrAddsTheTabOfItsFolder) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    form->FocusBrowser(2, false, false);
    EXPECT_EQ(ActiveBrowserIdx, 2);
    EXPECT_EQ(form->InactiveIndex(), 1);
    EXPECT_EQ(form->Browser2->ExplorerCombobox(), form->PathBox);
    EXPECT_EQ(form->Browser1->ExplorerCombobox(), nullptr);
    EXPECT_EQ(form->TabSet->TabCount(), 1);  // both panes show My Computer: the same tab

    TempFolder elsewhere;
    int finished = 0;
    form->Browser2->OnEnumFinished = [&](FolderBrowser*) { ++finished; };
    form->Browser2->BrowseToPath(elsewhere.Path());
    ASSERT_TRUE(WaitUntil([&] { return finished == 1; }));
    form->FocusBrowser(1, false, false);
    form->FocusBrowser(3, false, false);  // past the last pane: the first, already active
    EXPECT_EQ(ActiveBrowserIdx, 1);
    form->FocusBrowser(2, false, false);
    EXPECT_EQ(form->TabSet->TabCount(), 2);
    EXPECT_EQ(form->TabSet->FullPaths()[1], elsewhere.Path());
    EXPECT_EQ(form->TabSet->TabIndex(), 1);
    form->Browser2->OnEnumFinished = nullptr;
}

TEST_F(MainForm, ClosingStopsTheTimers) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->ForegroundTimer->Enabled());
    EXPECT_FALSE(form->WorkTimer->Enabled());
}

}  // namespace
