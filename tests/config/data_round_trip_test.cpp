// The whole data folder through a close and a new start of the main window: what the user set
// before closing is what the next start shows.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <memory>

#include "config/app_manager.h"
#include "config/data_folder.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "support/fixture_mounts.h"
#include "support/recorded_messages.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"
#include "window/main_form.h"
#include "window/sorted_box.h"

namespace {

class DataRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        SetExecutableFolder(root.Path());
    }
    void TearDown() override {
        form.reset();
        SetExecutableFolder({});
    }

    // A new main window through both start-up stages.
    void Start() {
        form = std::make_unique<TForm1>();
        form->FormCreate();
        ASSERT_TRUE(WaitUntil([this] { return form->isVisible(); }));
    }
    void CloseAndForget() {
        form->close();
        form.reset();
    }

    TempHome home;
    FixtureMounts mounts;
    TempFolder root, shown;
    std::unique_ptr<TForm1> form;
    RecordedMessages recorded;
    std::vector<std::string>& messages = recorded.texts;
};

TEST_F(DataRoundTrip, WhatWasSetBeforeClosingComesBackAtTheNextStart) {
    Start();
    TForm1& first = *form;
    Settings->SetValue("ShowHiddenFiles", false);
    Settings->SetValue("ConfirmDelete", false);
    first.move(50, 40);
    first.resize(720, 520);
    SetToolbarBoxWidth(*first.FilterBox, 150);
    first.LockToolbarsClick();
    first.Browser2->SetFontSize(12);
    Prefs->SetValue("InactiveBrowserColor", std::int64_t{0x00FF00});
    Prefs->SetValue("TabAlignment", std::int64_t{1});
    first.Actions.Find("CycleFocus")->ShortCut = ShortCut('K', scCtrl);
    first.Actions.Find("RefreshBrowser")->ShortCut = 0;
    FillSorted(first.FilterBox, {"*.txt", "b*", "Alpha*"});
    int finished = 0;
    first.Browser1->OnEnumFinished = [&](FolderBrowser*) { ++finished; };
    first.Browser1->BrowseToPath(shown.Path());
    ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));
    first.Browser1->SetView(3);
    first.Launcher->AddButton(shown.Path());
    first.ToggleToolbarClick(first.ToggleItems[5]);  // Favorites hidden
    first.addToolBar(Qt::BottomToolBarArea, first.ButtonsToolbar);
    CloseAndForget();

    Start();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(Settings->GetValue("ShowHiddenFiles"));
    EXPECT_FALSE(form->Browser1->FileObjects() & foHidden);
    EXPECT_FALSE(Settings->GetValue("ConfirmDelete"));
    EXPECT_EQ(form->pos(), QPoint(50, 40));
    EXPECT_EQ(form->size(), QSize(720, 520));
    EXPECT_EQ(form->FilterBox->width(), 150);
    EXPECT_TRUE(form->LockToolbars->Checked);
    EXPECT_EQ(form->Browser2->FontSize(), 12);
    EXPECT_EQ(Prefs->InactiveBrowserColorNumber(), 0x00FF00);
    EXPECT_EQ(form->TabSet->TabPosition(), tpBottom);
    EXPECT_EQ(form->Actions.Find("CycleFocus")->ShortCut, ShortCut('K', scCtrl));
    EXPECT_EQ(form->Actions.Find("RefreshBrowser")->ShortCut, 0);
    EXPECT_EQ(ItemsOf(form->FilterBox), (std::vector<std::string>{"*.txt", "Alpha*", "b*"}));
    const TFolderViewState* state = form->Browser1->ViewStateStorage().Find(shown.Path());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->view, 3);
    EXPECT_EQ(form->Launcher->ButtonPaths(), std::vector<std::string>{shown.Path()});
    EXPECT_FALSE(form->FavoritesToolbar->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ToggleItems[5]->Checked);
    EXPECT_TRUE(form->ToggleItems[6]->Checked);
    EXPECT_EQ(form->toolBarArea(form->ButtonsToolbar), Qt::BottomToolBarArea);
}

// With the tabs on another side than the top, both panes list their folders again during the
// start-up load, while their first listing may still run: each must end up showing its folder
// whole (My Computer: the root and the one fixture disk).
TEST_F(DataRoundTrip, PanesListTheirFoldersWhenTheTabsAreNotOnTop) {
    for (const std::int64_t side : {1, 2, 3}) {
        SCOPED_TRACE(side);
        Start();
        Prefs->SetValue("TabAlignment", side);
        CloseAndForget();
        Start();
        ASSERT_EQ(form->TabSet->TabPosition(), static_cast<TTabPosition>(side));
        for (TVirtualExplorerEasyListview* pane : {form->Browser1, form->Browser2}) {
            ASSERT_TRUE(WaitUntil([&] { return !pane->Enumerating(); }));
            EXPECT_EQ(pane->CurrentFolder().ParsingName(), kComputerParsingName);
            std::vector<std::string> listed;
            for (int i = 0; i < pane->ItemCount(); ++i) listed.push_back(pane->Model().At(i).ParsingName());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, (std::vector<std::string>{"/", mounts.Disk() + "/"}));
        }
        CloseAndForget();
    }
}

TEST_F(DataRoundTrip, AFilterHistoryWrittenByAnotherToolLoadsInEveryEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-16 big-endian", std::string("\xFE\xFF\0a\0*\0\r\0\n\0\xE9\0*", 14)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "a*\r\n\xC3\xA9*\n"},
        {"Windows-1252 without a mark", "a*\r\xE9*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        CloseAndForget();
        std::ofstream(DataDir + "filters.dat", std::ios::binary) << c.bytes;
        Start();
        EXPECT_EQ(ItemsOf(form->FilterBox), (std::vector<std::string>{"a*", "\xC3\xA9*"}));
        // A history cleared by the user stays cleared.
        form->FilterBox->clear();
        CloseAndForget();
        Start();
        EXPECT_EQ(form->FilterBox->count(), 0);
        CloseAndForget();
    }
}

TEST_F(DataRoundTrip, UnreadableValuesAreToldOnceAndTheRestLoads) {
    Start();
    CloseAndForget();
    WriteTextFile(DataDir + "settings.xml",
                  "<settings><dualpanes value=\"maybe\"/><showlongpaths value=\"True\"/>"
                  "<screenpos width=\"wide\" height=\"500\"/></settings>");
    WriteTextFile(DataDir + "prefs.xml", "<prefs><tabalignment value=\"7\"/></prefs>");
    messages.clear();
    Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("maybe"), std::string::npos);
    EXPECT_NE(messages[0].find("wide"), std::string::npos);
    EXPECT_TRUE(Settings->GetValue("ShowLongPaths"));
    EXPECT_TRUE(Settings->GetValue("DualPanes"));  // kept its value
    EXPECT_EQ(form->height(), 500);
    EXPECT_EQ(form->TabSet->TabPosition(), tpTop);
}

TEST_F(DataRoundTrip, AFileThatCannotBeWrittenIsToldAndTheOthersAreStillSaved) {
    Start();
    CloseAndForget();
    std::remove((DataDir + "hotkeys.xml").c_str());
    MakeFolders(DataDir + "hotkeys.xml");  // a folder in the file's place cannot be replaced
    std::remove((DataDir + "launcher.dat").c_str());
    Start();
    messages.clear();
    form->Launcher->AddButton(root.Path());
    form->close();
    ASSERT_EQ(messages.size(), 1u);  // two saves at a close, one message
    EXPECT_NE(messages[0].find("hotkeys.xml"), std::string::npos);
    EXPECT_TRUE(Exists(DataDir + "launcher.dat"));
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
