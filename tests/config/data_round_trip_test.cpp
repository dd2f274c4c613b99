// The whole data folder through a close and a new start of the main window: what the user set
// before closing is what the next start shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app_manager.h"
#include "app/command_line.h"
#include "config/data_folder.h"
#include "config/filter_history.h"
#include "config/layout_store.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "platform/docking/toolbar_boxes.h"
#include "platform/framework/application.h"
#include "platform/framework/lock_slot.h"
#include "platform/shell/shell_item.h"
#include "platform/text/percent.h"
#include "support/fixture_mounts.h"
#include "support/modal_dialog.h"
#include "support/open_trap.h"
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
        // An empty history is not written: one cleared by mistake comes back at the next start.
        form->FilterBox->clear();
        CloseAndForget();
        EXPECT_EQ(ReadTextFile(DataDir + "filters.dat"), c.bytes);
        Start();
        EXPECT_EQ(ItemsOf(form->FilterBox), (std::vector<std::string>{"a*", "\xC3\xA9*"}));
        CloseAndForget();
    }
}

TEST_F(DataRoundTrip, UnreadableValuesAreToldOnceAndTheRestLoads) {
    Start();
    CloseAndForget();
    WriteTextFile(DataDir + "settings.xml",
                  "<settings><dualpanes value=\"maybe\"/><showlongpaths value=\"True\"/>"
                  "<screenpos width=\"wide\" height=\"500\"/></settings>");
    WriteTextFile(DataDir + "prefs.xml", "<preferences><tabalignment value=\"7\"/></preferences>");
    messages.clear();
    Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("maybe"), std::string::npos);
    EXPECT_NE(messages[0].find("wide"), std::string::npos);
    EXPECT_NE(messages[0].find("tabalignment value=\"7\""), std::string::npos) << messages[0];
    EXPECT_TRUE(Settings->GetValue("ShowLongPaths"));
    EXPECT_TRUE(Settings->GetValue("DualPanes"));  // kept its value
    EXPECT_EQ(form->frameGeometry().height(), 500);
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

TEST_F(DataRoundTrip, DamagedFilesAreToldOnceAndKeptBeforeTheyAreReplaced) {
    Start();
    CloseAndForget();
    struct Damage {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    const Damage damages[] = {
        {"settings.xml", "<settings>\r\n <showlongpaths value=\"True\" />\r\n <dualpanes va", "ends before"},
        {"prefs.xml", std::string("\xFF\xFE<\0p\0r\0e\0f\0", 12), "NUL bytes"},
        {"hotkeys.xml", "<keys><hotkey name=\"Cycle Focus\" hotkey=\"F7\"/></keys>", "<keys>, not <hotkeys>"},
        {"layouts.xml", "\x8d\x13q\xe2\x91random", "no element"},
        {"filters.dat", "\xFF", "damaged"},
        {"states1.dat", "kivroViewStates 4\n/a 3 -1 0 0 -1 0\n/b 3 -1 0", "damaged at line 3"},
    };
    for (const Damage& damage : damages) WriteTextFile(DataDir + damage.file, damage.bytes);
    std::remove((DataDir + "favorites.xml").c_str());
    MakeFolders(DataDir + "favorites.xml");
    messages.clear();
    Start();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& told = messages[0];
    for (const Damage& damage : damages) {
        const std::string file = DataDir + damage.file;
        EXPECT_NE(told.find(file + " cannot be read: "), std::string::npos) << damage.file << "\n" << told;
        EXPECT_NE(told.find(damage.reason), std::string::npos) << damage.file << "\n" << told;
        EXPECT_NE(told.find("\"" + file + ".unreadable\""), std::string::npos) << damage.file << "\n" << told;
    }
    EXPECT_NE(told.find(DataDir + "favorites.xml cannot be read: it is a folder"), std::string::npos) << told;
    EXPECT_TRUE(Settings->GetValue("ShowLongPaths"));  // read up to where the file ends
    CloseAndForget();

    // The files the exit save replaced are kept as they were; layouts.xml was not replaced.
    for (const char* replaced : {"settings.xml", "prefs.xml", "hotkeys.xml"}) {
        const Damage& damage = *std::find_if(std::begin(damages), std::end(damages),
                                             [&](const Damage& d) { return std::string(d.file) == replaced; });
        EXPECT_EQ(ReadTextFile(DataDir + replaced + ".unreadable"), damage.bytes) << replaced;
        EXPECT_TRUE(ReadTextFile(DataDir + replaced).starts_with("<")) << replaced;
    }
    // The whole records of a damaged view states file still load, and are saved again.
    EXPECT_EQ(ReadTextFile(DataDir + "states1.dat.unreadable"), damages[5].bytes);
    EXPECT_NE(ReadTextFile(DataDir + "states1.dat").find("\n/a 3 -1 0 0 -1 0\n"), std::string::npos);
    // Layouts are written only when the user changes them, and an empty filter history not at all:
    // the damaged files are set aside under the name the message gave, and not told again.
    for (const char* setAside : {"layouts.xml", "filters.dat"}) {
        const Damage& damage = *std::find_if(std::begin(damages), std::end(damages),
                                             [&](const Damage& d) { return std::string(d.file) == setAside; });
        EXPECT_EQ(ReadTextFile(DataDir + setAside + ".unreadable"), damage.bytes) << setAside;
        EXPECT_FALSE(Exists(DataDir + setAside)) << setAside;
    }
    std::filesystem::remove(DataDir + "favorites.xml");
    messages.clear();
    Start();
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A file found damaged is set aside only while it is the file that was found so: another copy of
// the program may have written a good one in its place.
TEST_F(DataRoundTrip, ADamagedFileWrittenAnewMeanwhileIsNotSetAside) {
    Start();
    CloseAndForget();
    WriteTextFile(DataDir + "filters.dat", "\xFF");
    messages.clear();
    Start();
    ASSERT_EQ(messages.size(), 1u);
    // As the other copy saves: a new file renamed over the damaged one.
    SaveFilterHistory(DataDir + "other.dat", {"*.txt"});
    const std::string good = ReadTextFile(DataDir + "other.dat");
    std::filesystem::rename(DataDir + "other.dat", DataDir + "filters.dat");
    CloseAndForget();
    EXPECT_EQ(ReadTextFile(DataDir + "filters.dat"), good);
    EXPECT_FALSE(Exists(DataDir + "filters.dat.unreadable"));
}

// A shortcut text that names no key leaves its command without a shortcut, and the save writes
// that as none: the start-up message says so, and the file as written is kept.
TEST_F(DataRoundTrip, UnreadableShortcutsAreToldOnceAndTheFileIsKeptBeforeTheyAreReplaced) {
    Start();
    CloseAndForget();
    const std::string file = DataDir + "hotkeys.xml";
    const std::string written =
        "<hotkeys>\r\n"
        " <hotkey name=\"Cycle Focus\" hotkey=\"Foo+Bar\" />\r\n"
        " <hotkey name=\"Refresh\" hotkey=\"F99\" />\r\n"
        " <hotkey name=\"Close Tab\" hotkey=\"Ctrl+W\" />\r\n"
        " <hotkey name=\"Check For Update\" hotkey=\"\" />\r\n"
        "</hotkeys>\r\n";
    WriteTextFile(file, written);
    messages.clear();
    Start();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& told = messages[0];
    EXPECT_TRUE(told.starts_with("Some stored values could not be read and were replaced:\n\n")) << told;
    EXPECT_NE(told.find(file + ": hotkey name=\"Cycle Focus\" hotkey=\"Foo+Bar\" cannot be read; the command has "
                               "no shortcut\n"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find(file + ": hotkey name=\"Refresh\" hotkey=\"F99\" cannot be read; the command has no "
                               "shortcut. The file is kept as \"" + file + ".unreadable\" before it is replaced."),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("Close Tab"), std::string::npos) << told;
    EXPECT_EQ(told.find("Check For Update"), std::string::npos) << told;  // empty is how "none" is written
    EXPECT_EQ(form->Actions.Find("CycleFocus")->ShortCut, 0);
    EXPECT_EQ(form->Actions.Find("CloseCurrentTab")->ShortCut, ShortCut('W', scCtrl));
    CloseAndForget();

    EXPECT_EQ(ReadTextFile(file + ".unreadable"), written);
    EXPECT_NE(ReadTextFile(file).find("<hotkey name=\"Cycle Focus\" hotkey=\"\" />"), std::string::npos);

    // What the save wrote reads without a word, and nothing more is kept.
    std::filesystem::remove(file + ".unreadable");
    messages.clear();
    Start();
    EXPECT_TRUE(messages.empty()) << messages.front();
    CloseAndForget();
    EXPECT_FALSE(Exists(file + ".unreadable"));
}

// What the start-up message says becomes of a data file that could not be read is what the exit
// save does: a file the user may not write stays as it is, with no copy promised; one the user may
// write is kept before it is replaced.
TEST_F(DataRoundTrip, UnprivilegedAnUnreadableDataFileIsToldWhatTheExitSaveWillDoWithIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    const std::string written = "<settings><dualpanes value=\"False\"/></settings>";
    struct Case {
        mode_t mode;
        std::string told;  // after the reason
        bool replaced;
    };
    const std::string stays = "It is not replaced, since it may not be written: it stays as it is, and what this "
                              "session changes is not saved in it.";
    for (const Case& c : {Case{0, stays, false}, Case{0200, "The file is kept as \"%s.unreadable\" before it is "
                                                            "replaced.",
                                                       true}}) {
        SCOPED_TRACE(c.mode);
        // A data folder of its own: the file that was not replaced stays marked to be kept.
        const TempFolder programFolder;
        SetExecutableFolder(programFolder.Path());
        Start();
        CloseAndForget();
        const std::string file = DataDir + "settings.xml";
        WriteTextFile(file, written);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        messages.clear();
        Start();
        ASSERT_EQ(messages.size(), 1u);
        std::string told = c.told;
        if (const auto name = told.find("%s"); name != std::string::npos) told.replace(name, 2, file);
        EXPECT_NE(messages[0].find(file + " cannot be read: it cannot be opened (Permission denied). What could not "
                                          "be read from it keeps its default. " + told),
                  std::string::npos)
            << messages[0];
        messages.clear();
        CloseAndForget();
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        if (c.replaced) {
            EXPECT_TRUE(messages.empty()) << messages.front();
            ASSERT_EQ(::chmod((file + ".unreadable").c_str(), 0600), 0);  // the old file, as it was
            EXPECT_EQ(ReadTextFile(file + ".unreadable"), written);
            EXPECT_NE(ReadTextFile(file), written);
        } else {  // told at the start, not again at the end
            EXPECT_TRUE(messages.empty()) << messages.front();
            EXPECT_EQ(ReadTextFile(file), written);
            EXPECT_FALSE(Exists(file + ".unreadable"));
        }
    }
}

// The settings beside the program seem lost when another folder is used without a word.
TEST_F(DataRoundTrip, UnprivilegedADataFolderBesideTheProgramThatCannotBeWrittenIsToldOnceAtTheStart) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    Start();
    const std::string beside = DataDir;
    ASSERT_EQ(beside, root / "data/");
    CloseAndForget();
    ASSERT_EQ(::chmod(beside.c_str(), 0555), 0);
    messages.clear();
    Start();
    ::chmod(beside.c_str(), 0755);
    EXPECT_NE(DataDir, beside);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"" + root / "data\" beside the program cannot be written (Permission denied)"),
              std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find("\"" + DataDir.substr(0, DataDir.size() - 1) + "\" is used instead"),
              std::string::npos)
        << messages[0];
}

TEST_F(DataRoundTrip, PipesAndDeviceLinksAreNeverWaitedOnAndTheWindowComesUp) {
    Start();
    CloseAndForget();
    for (const char* pipe : {"settings.xml", "filters.dat", "toolbars.ini"}) {
        std::filesystem::remove(DataDir + pipe);
        ASSERT_EQ(::mkfifo((DataDir + pipe).c_str(), 0600), 0) << pipe;
    }
    for (const char* device : {"prefs.xml", "launcher.dat", "states1.dat"}) {
        std::filesystem::remove(DataDir + device);
        std::filesystem::create_symlink("/dev/zero", DataDir + device);
    }
    messages.clear();
    Start();
    ASSERT_EQ(messages.size(), 1u);
    for (const char* file : {"settings.xml", "filters.dat", "toolbars.ini", "prefs.xml", "launcher.dat", "states1.dat"}) {
        EXPECT_NE(messages[0].find(DataDir + file), std::string::npos) << file << "\n" << messages[0];
    }
    EXPECT_NE(messages[0].find("not a regular file"), std::string::npos) << messages[0];
    CloseAndForget();
    for (const char* file : {"settings.xml", "toolbars.ini", "prefs.xml", "launcher.dat", "states1.dat"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(DataDir + file))) << file;
    }
}

TEST_F(DataRoundTrip, ALinkedDataFileIsReplacedAndWhatItPointsToStaysUntouched) {
    TempFolder outside;
    WriteTextFile(outside / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
    Start();
    CloseAndForget();
    std::filesystem::remove(DataDir + "settings.xml");
    std::filesystem::create_symlink(outside / "passwd", DataDir + "settings.xml");
    messages.clear();
    Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(DataDir + "settings.xml cannot be read"), std::string::npos) << messages[0];
    CloseAndForget();
    EXPECT_EQ(ReadTextFile(outside / "passwd"), "root:x:0:0:root:/root:/bin/bash\n");
    EXPECT_FALSE(std::filesystem::is_symlink(DataDir + "settings.xml"));
    EXPECT_TRUE(ReadTextFile(DataDir + "settings.xml").starts_with("<settings>"));
}

// Folder names are bytes: one that is not valid UTF-8 comes back as the same folder.
TEST_F(DataRoundTrip, ALayoutAndAFavouriteKeepANameThatIsNotUtf8AndTheDefaultLayoutOpensAtStart) {
    const std::string odd = shown / "\xFF\xFE";
    const std::string plain = shown / "plain";
    MakeFolders(odd);
    MakeFolders(plain);
    Start();
    form->TabSet->ClearAllTabs();
    for (const std::string& path : {plain, odd}) {
        form->TabSet->InternalAddTab(path.substr(path.rfind('/') + 1), path, ItemListFromPath(path));
    }
    form->TabSet->ActivateTab(1);
    ASSERT_TRUE(Layouts->StoreLayout(LayoutsFile, "odd", form->TabSet));
    ASSERT_TRUE(Favorites->StoreFavorite(FavoritesFile, "odd one", form->TabSet));
    Prefs->SetValue("DefaultLayout", std::string("odd"));
    CloseAndForget();

    Start();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{plain, odd}));
    EXPECT_EQ(form->LayoutsList->currentText().toStdString(), "odd");
    ASSERT_TRUE(Favorites->OpenFavorite(FavoritesFile, "odd one", form->TabSet));
    EXPECT_EQ(form->TabSet->FullPaths().back(), odd);
    // The pane that opened the layout's tab shows that very folder.
    EXPECT_TRUE(WaitUntil([&] { return form->Browser2->CurrentFolder().ParsingName() == odd; }))
        << form->Browser2->CurrentFolder().ParsingName();
    CloseAndForget();
    // The temporary folder is removed by names taken as UTF-8, which miss this one.
    std::filesystem::remove_all(odd);
}

TEST_F(DataRoundTrip, ADataFolderWhoseNameIsNotUtf8KeepsEveryFile) {
    MakeFolders(root / "\xFF\xFE");
    SetExecutableFolder(root / "\xFF\xFE");
    Start();
    form->Actions.Find("CycleFocus")->ShortCut = ShortCut('K', scCtrl);
    FillSorted(form->FilterBox, {"*.odd"});
    form->Launcher->AddButton(shown.Path());
    CloseAndForget();
    Start();
    EXPECT_EQ(DataDir, root / "\xFF\xFE/data/");
    EXPECT_EQ(form->Actions.Find("CycleFocus")->ShortCut, ShortCut('K', scCtrl));
    EXPECT_EQ(ItemsOf(form->FilterBox), std::vector<std::string>{"*.odd"});
    EXPECT_EQ(form->Launcher->ButtonPaths(), std::vector<std::string>{shown.Path()});
    CloseAndForget();
    // The temporary folder is removed by names taken as UTF-8, which miss this one.
    std::filesystem::remove_all(root / "\xFF\xFE");
}

TEST_F(DataRoundTrip, AFolderNamedOnTheCommandLineOpensAsASecondTab) {
    MakeFolders(shown / "sub dir");
    const std::string target = shown / "sub dir";
    const std::string workingFolder = WorkingFolder();
    ASSERT_EQ(::chdir(shown.Path().c_str()), 0);
    const std::pair<const char*, std::string> arguments[] = {
        {"an absolute path", target},
        {"a relative path", "./sub dir/"},
        {"a file URI", "file://" + PercentEncodedPath(target)},
    };
    for (const auto& [what, argument] : arguments) {
        SCOPED_TRACE(what);
        SetFirstArgument(argument);
        Start();
        ASSERT_EQ(form->TabSet->TabCount(), 2);
        EXPECT_EQ(form->TabSet->TabIndex(), 1);
        EXPECT_TRUE(WaitUntil([&] { return form->Browser1->CurrentFolder().ParsingName() == target; }))
            << form->Browser1->CurrentFolder().ParsingName();
        EXPECT_TRUE(WaitUntil([&] { return form->TabSet->FullPaths()[1] == target; })) << form->TabSet->FullPaths()[1];
        CloseAndForget();
    }
    SetFirstArgument(std::nullopt);
    ASSERT_EQ(::chdir(workingFolder.c_str()), 0);
}

// With two tabs and the second pane shown, that pane takes the last tab and the first tab is
// selected; the folder named on the command line is then not opened.
TEST_F(DataRoundTrip, TheDefaultLayoutOpensAtStartAndTheCommandLineFolderIsThenIgnored) {
    const std::string one = shown / "one", two = shown / "two", three = shown / "three";
    for (const std::string& folder : {one, two, three}) MakeFolders(folder);
    Start();
    Prefs->SetValue("DefaultLayout", std::string("work"));
    CloseAndForget();
    WriteTextFile(DataDir + "layouts.xml", "<layouts>\r\n <layout name=\"Work\">\r\n"
                                           "  <tab shortname=\"one\" longname=\"" + one + "\" />\r\n"
                                           "  <tab shortname=\"two\" longname=\"" + two + "\" />\r\n"
                                           " </layout>\r\n</layouts>\r\n");
    SetFirstArgument(three);
    Start();
    SetFirstArgument(std::nullopt);
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{one, two}));
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    EXPECT_TRUE(WaitUntil([&] { return form->Browser2->CurrentFolder().ParsingName() == two; }))
        << form->Browser2->CurrentFolder().ParsingName();
    EXPECT_NE(form->Browser1->CurrentFolder().ParsingName(), three);
}

TEST_F(DataRoundTrip, TheFirstRunWritesTheTwentySixHotkeysOfTheTable) {
    Start();
    CloseAndForget();
    const std::pair<const char*, const char*> rows[] = {
        {"Cycle Focus", "F1"},          {"Cycle View", "F2"},
        {"Cycle Tabs", "F3"},           {"Duplicate Tab", "F4"},
        {"Show Long Paths", "F9"},      {"Focus Explorer/Path Box", "F12"},
        {"Focus Filter", "F11"},        {"Close Tab", "Alt+C"},
        {"Refresh", "F5"},              {"Minimize To Tray", "Alt+M"},
        {"Paste Path to Clipboard", "Ctrl+Alt+P"}, {"Open DOS Prompt", "F10"},
        {"New Folder", "Alt+F"},        {"New Tab", "Alt+N"},
        {"Folder Properties", "F8"},    {"Clear Filter", "Ctrl+Alt+F"},
        {"Check For Update", ""},       {"History Forward", "Alt+Right"},
        {"History Back", "Alt+Left"},   {"Always On Top", "Shift+F1"},
        {"Cycle Font Size", "Ctrl+Num +"}, {"Empty Recycle Bin", "Ctrl+Alt+E"},
        {"Cycle Tab Orientation", "Ctrl+Alt+O"}, {"Cycle Sort Order", "Shift+Tab"},
        {"Toggle Active Filter", "Ctrl+T"}, {"Toggle Second Browser", "Ctrl+B"},
    };
    std::string expected = "<hotkeys>\r\n";
    for (const auto& [caption, key] : rows) {
        expected += std::string(" <hotkey name=\"") + caption + "\" hotkey=\"" + key + "\" />\r\n";
    }
    expected += "</hotkeys>\r\n";
    EXPECT_EQ(ReadTextFile(DataDir + "hotkeys.xml"), expected);
}

TEST_F(DataRoundTrip, WithoutADataFolderNothingIsWrittenAndTheLayoutCommandsSaySo) {
    WriteTextFile(root / "bin", "a file where the program's folder would be");
    WriteTextFile(root / "blocked", "a file where the user's data folder would be");
    SetExecutableFolder(root / "bin");
    ::setenv("XDG_DATA_HOME", (root / "blocked").c_str(), 1);
    Start();
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("cannot be used"), std::string::npos) << messages[0];
    EXPECT_EQ(DataDir, "");
    EXPECT_EQ(LayoutsFile, "");
    EXPECT_EQ(FavoritesFile, "");
    for (const auto& [command, list] : {std::pair{"SaveLayout", form->LayoutsList},
                                        std::pair{"AddToFavorites", form->FavoritesList}}) {
        messages.clear();
        list->setEditText("work");
        form->Actions.Find(command)->Execute();
        ASSERT_EQ(messages.size(), 1u) << command;
        EXPECT_NE(messages[0].find("nothing can be stored"), std::string::npos) << messages[0];
        EXPECT_EQ(list->count(), 0) << command;
    }
    CloseAndForget();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path()), std::filesystem::directory_iterator()), 2);
}

// Whatever escapes the start-up load is told, and the window still comes up to work in.
TEST_F(DataRoundTrip, AnErrorInTheStartUpLoadIsToldAndTheWindowComesUp) {
    Start();
    CloseAndForget();
    WriteTextFile(DataDir + "settings.xml", "<settings><dualpanes value=\"maybe\"/></settings>");
    bool thrown = false;
    SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("a step of the load failed");
        }
        messages.push_back(request.text);
        return mrOk;
    });
    messages.clear();
    EXPECT_NO_THROW(Start());
    EXPECT_TRUE(thrown);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("a step of the load failed"), std::string::npos) << messages[0];
    EXPECT_TRUE(form->isVisible());
    EXPECT_GE(form->TabSet->TabCount(), 1);
}

// The stored size is the outer one: the designed 598 by 448 is the whole window, frame included.
TEST_F(DataRoundTrip, TheStoredSizeIsTheWindowsOuterSize) {
    Start();
    EXPECT_EQ(form->frameGeometry().size(), QSize(598, 448));
    form->resize(700, 500);
    const QSize outer = form->frameGeometry().size();
    CloseAndForget();
    const std::string text = ReadTextFile(DataDir + "settings.xml");
    EXPECT_NE(text.find(" width=\"" + std::to_string(outer.width()) + "\" height=\"" + std::to_string(outer.height()) + "\""),
              std::string::npos) << text;
    Start();
    EXPECT_EQ(form->frameGeometry().size(), outer);
    EXPECT_EQ(form->size(), QSize(700, 500));
}

// The right pane's width is the one it had when last shown, whether it is shown at the close or
// not; hidden, the pane has no width of its own to give.
TEST_F(DataRoundTrip, TheRightPanesWidthIsKeptWhileItIsHidden) {
    Start();
    CloseAndForget();
    WriteTextFile(DataDir + "settings.xml", "<settings><screenpos splitter=\"287\"/></settings>");
    Start();
    ASSERT_TRUE(WaitUntil([&] { return form->RightFrame->width() == 287; })) << form->RightFrame->width();
    form->ToggleSecondPaneExecute();
    ASSERT_FALSE(form->RightFrame->isVisibleTo(form.get()));
    QApplication::processEvents();  // the splitter lays its panels out again
    EXPECT_EQ(Settings->CurrentPlacement().Splitter, 287);
    CloseAndForget();
    const std::string text = ReadTextFile(DataDir + "settings.xml");
    EXPECT_NE(text.find(" splitter=\"287\""), std::string::npos) << text;

    Start();
    form->ToggleSecondPaneExecute();
    ASSERT_TRUE(form->RightFrame->isVisibleTo(form.get()));
    EXPECT_TRUE(WaitUntil([&] { return form->RightFrame->width() == 287; })) << form->RightFrame->width();
}

// Without a layout the one start-up tab is the new-tab folder, and the active pane shows it; a
// new-tab folder that is gone leaves the pane where it is, and the tab names that folder instead.
TEST_F(DataRoundTrip, TheStartUpTabAndTheActivePaneShowTheSameFolder) {
    Start();
    CloseAndForget();
    const std::string docs = shown / "docs";
    MakeFolders(docs);
    struct Case {
        const char* what;
        std::string folder;
        std::string shownThen;
    };
    const Case cases[] = {
        {"a folder", docs, docs},
        {"a folder that is gone", shown / "gone", std::string(TNamespace::Computer().ParsingName())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextFile(DataDir + "prefs.xml", "<preferences><newtabdefaultfolder value=\"docs\" value2=\"" + c.folder +
                                                 "\"/></preferences>");
        Start();
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(WaitUntil([&] { return form->Browser1->CurrentFolder().ParsingName() == c.shownThen; }))
            << form->Browser1->CurrentFolder().ParsingName();
        EXPECT_EQ(form->PathBox->Path(), c.shownThen);
        EXPECT_EQ(form->TabSet->FullPaths(), std::vector<std::string>{c.shownThen});
        CloseAndForget();
    }
}

// Another copy holds the data folder's lock: with OneInstance on, a new window stops after its
// first stage, and going away as the program does at its end it writes no data file; with the
// switch off it starts whatever the lock says.
TEST_F(DataRoundTrip, ACopyKeptOutByAnotherStopsAfterItsFirstStageAndWritesNothing) {
    const auto dataFiles = [] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(DataDir)) {
            files[entry.path().string()] = ReadTextFile(entry.path().string());
        }
        return files;
    };
    Start();
    EXPECT_TRUE(form->LimitInstances.GetAcquired());
    CloseAndForget();
    const auto before = dataFiles();
    {
        TLockSlot otherCopy(DataDir + "instance.0.lock");
        ASSERT_EQ(otherCopy.Open(), TLockSlot::Outcome::Done);
        ASSERT_EQ(otherCopy.TryLock(), TLockSlot::Outcome::Done);
        form = std::make_unique<TForm1>();
        form->FormCreate();
        EXPECT_FALSE(form->LimitInstances.GetAcquired());
        EXPECT_FALSE(form->FirstTimeTimer->Enabled());
        EXPECT_TRUE(Application->Terminated());
        form.reset();
    }
    EXPECT_EQ(dataFiles(), before);

    Start();
    Settings->SetValue("OneInstance", false);
    CloseAndForget();
    TLockSlot otherCopy(DataDir + "instance.0.lock");
    ASSERT_EQ(otherCopy.Open(), TLockSlot::Outcome::Done);
    ASSERT_EQ(otherCopy.TryLock(), TLockSlot::Outcome::Done);
    Start();
    EXPECT_FALSE(form->LimitInstances.GetAcquired());
}

// Counts the saves of one data file: each replaces it by a rename, which inotify records as it
// happens, so the count needs no waiting.
class SaveCounter {
public:
    SaveCounter(const std::string& folder, std::string name)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~SaveCounter() { ::close(fd_); }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name) ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    int fd_;
    std::string name_;
    int count_ = 0;
};

// Whether the window was ever shown, however briefly.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// The loop of the program's entry. A loop that was not asked to end would run on: the watchdog
// then ends it with another code, so that the test fails instead of hanging.
int RunTheLoop() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(30'000);
    return Application->Run();
}

std::string RandomBytes(std::size_t count) {
    std::mt19937 random(21);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The session ends (SIGTERM) while the start-up message about a damaged prefs.xml is shown: the box
// closes, the data is saved once (the damaged file kept first), start-up goes no further, the window
// never shows and the loop ends at its first pass. Later signals change nothing.
TEST_F(DataRoundTrip, ASessionEndDuringTheStartUpMessageSavesOnceAndTheWindowNeverShows) {
    const std::string data = root.Path() + "/data/";
    MakeFolders(data);
    const std::string damaged = RandomBytes(4096);
    WriteTextFile(data + "prefs.xml", damaged);
    SaveCounter saves(data, "prefs.xml");
    SetMessageBoxResponder(nullptr);  // a real box, running a loop of its own
    form = std::make_unique<TForm1>();
    ShowCounter shows;
    form->installEventFilter(&shows);
    std::string told;
    const bool boxShown = WithModalDialog<QMessageBox>(
        [&] { form->FormCreate(); },
        [&](QMessageBox& box) {
            told = box.text().toStdString();
            ::kill(::getpid(), SIGTERM);
        },
        [](QMessageBox& box) {
            // The signal closes it; should it not, the test must not hang on it.
            WaitUntil([&] { return !box.isVisible(); });
            if (box.isVisible()) box.reject();
        });
    EXPECT_TRUE(boxShown);
    EXPECT_NE(told.find(data + "prefs.xml cannot be read"), std::string::npos) << told;
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_TRUE(ReadTextFile(data + "prefs.xml.unreadable") == damaged);
    EXPECT_TRUE(ReadTextFile(data + "prefs.xml").starts_with("<"));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(form->FirstTimeTimer->Enabled());

    std::raise(SIGTERM);
    std::raise(SIGHUP);
    EXPECT_TRUE(form->SessionEndAsked());  // hands them over now
    EXPECT_EQ(RunTheLoop(), 0);
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_EQ(shows.shows, 0);
    EXPECT_FALSE(Exists(data + "prefs.xml.unreadable-2"));
}

// What the data folder holds: each file's bytes and inode, so that a save that wrote the same
// bytes again is seen too (it replaces the file by a rename).
std::map<std::string, std::pair<std::string, ino_t>> DataFolderContents() {
    std::map<std::string, std::pair<std::string, ino_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir)) {
        struct stat status {};
        ::stat(entry.path().c_str(), &status);
        files[entry.path().filename().string()] = {ReadTextFile(entry.path().string()), status.st_ino};
    }
    return files;
}

// A signal that comes while no loop runs (a long start-up step such as reading settings.xml, or
// between the start-up and the loop) is not lost: the start-up notices it at its next step, and
// the window never shows. Before the data is loaded nothing is written, since the defaults in
// memory would replace the user's files. The kernel holds the program's opening of settings.xml
// until the signal is on its way, so that the signal comes while the file is read.
TEST_F(DataRoundTrip, ASignalWhileNoLoopRunsEndsTheRunAtTheNextStep) {
    enum class When { WhileSettingsXmlIsRead, BeforeStartUp, InTheLastStartUpStep, BeforeTheLoop };
    struct Case {
        When when;
        const char* what;
        int saves;
    };
    // First the case in which a save that must not happen would run to its end and show in the
    // files; before the start-up such a save would stop at the panes, which are not made yet.
    const Case cases[] = {
        {When::WhileSettingsXmlIsRead, "while settings.xml is read", 0},
        {When::BeforeStartUp, "before the start-up", 0},
        {When::InTheLastStartUpStep, "in the start-up's last step", 1},
        {When::BeforeTheLoop, "between the start-up and the loop", 1},
    };
    Start();
    Settings->SetValue("CloseToTray", true);  // not what a run that loaded nothing holds
    CloseAndForget();
    const pthread_t mainThread = ::pthread_self();
    bool trapRefused = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value that is told in the start-up message, answered here without a loop of its own.
        WriteTextFile(DataDir + "prefs.xml", "<preferences><tabalignment value=\"7\"/></preferences>");
        const auto before = DataFolderContents();
        SetMessageBoxResponder([&](const MessageBoxRequest&) {
            if (c.when == When::InTheLastStartUpStep) std::raise(SIGTERM);
            return mrOk;
        });
        SaveCounter saves(DataDir, "prefs.xml");
        std::optional<OpenTrap> trap;
        if (c.when == When::WhileSettingsXmlIsRead) {
            trap.emplace(DataDir + "settings.xml", [mainThread] { ::pthread_kill(mainThread, SIGTERM); });
            if (!trap->Armed()) {
                trapRefused = true;
                continue;
            }
        }
        form = std::make_unique<TForm1>();
        ShowCounter shows;
        form->installEventFilter(&shows);
        if (c.when == When::BeforeStartUp) std::raise(SIGTERM);
        form->FormCreate();
        if (trap) {
            EXPECT_TRUE(trap->Sprung());
            trap.reset();
        }
        if (c.when == When::BeforeTheLoop) std::raise(SIGTERM);
        EXPECT_EQ(RunTheLoop(), 0);
        EXPECT_EQ(shows.shows, 0);
        EXPECT_EQ(saves.Count(), c.saves);
        if (c.saves == 0) {
            EXPECT_EQ(DataFolderContents(), before);
        }
        form->removeEventFilter(&shows);
        form.reset();
    }
    if (trapRefused) {
        GTEST_SKIP() << "the case while settings.xml is read did not run: holding its opening needs CAP_SYS_ADMIN";
    }
}

// Start-up stopped before loading, then a second signal comes while it waits for another copy's
// lock: it is handled after start-up is over, and still nothing is saved.
TEST_F(DataRoundTrip, ASecondSignalAfterAStartUpThatStoppedBeforeLoadingSavesNothing) {
    Start();
    CloseAndForget();
    WriteTextFile(DataDir + "prefs.xml", "<preferences><tabalignment value=\"7\"/></preferences>");
    const std::string prefs = ReadTextFile(DataDir + "prefs.xml");
    auto otherCopy = std::make_unique<TLockSlot>(DataDir + "instance.0.lock");
    ASSERT_EQ(otherCopy->Open(), TLockSlot::Outcome::Done);
    ASSERT_EQ(otherCopy->TryLock(), TLockSlot::Outcome::Done);
    // The moment this copy opens the lock file to wait for it, the signal comes and the other
    // copy goes.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, (DataDir + "instance.0.lock").c_str(), IN_OPEN), 0);
    bool sawOpen = false;
    std::thread otherSide([&] {
        pollfd waiting{watch, POLLIN, 0};
        alignas(inotify_event) char buffer[4096];
        if (::poll(&waiting, 1, 60'000) == 1 && ::read(watch, buffer, sizeof buffer) > 0) {
            sawOpen = true;
            ::kill(::getpid(), SIGTERM);
        }
        otherCopy.reset();
    });
    SaveCounter saves(DataDir, "prefs.xml");
    form = std::make_unique<TForm1>();
    std::raise(SIGTERM);
    form->FormCreate();
    otherSide.join();
    ::close(watch);
    EXPECT_TRUE(sawOpen);
    EXPECT_EQ(RunTheLoop(), 0);
    EXPECT_EQ(saves.Count(), 0);
    EXPECT_EQ(ReadTextFile(DataDir + "prefs.xml"), prefs);
}

// A copy kept out by another writes nothing, also when the session ends during its start-up.
TEST_F(DataRoundTrip, ACopyKeptOutByAnotherSavesNothingWhenTheSessionEndsDuringItsStartUp) {
    Start();
    CloseAndForget();
    WriteTextFile(DataDir + "prefs.xml", "<preferences><tabalignment value=\"7\"/></preferences>");
    const auto dataFiles = [] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(DataDir)) {
            files[entry.path().string()] = ReadTextFile(entry.path().string());
        }
        return files;
    };
    const auto before = dataFiles();
    TLockSlot otherCopy(DataDir + "instance.0.lock");
    ASSERT_EQ(otherCopy.Open(), TLockSlot::Outcome::Done);
    ASSERT_EQ(otherCopy.TryLock(), TLockSlot::Outcome::Done);
    SetMessageBoxResponder([](const MessageBoxRequest&) {
        std::raise(SIGTERM);  // while the start-up message is up
        return mrOk;
    });
    form = std::make_unique<TForm1>();
    form->FormCreate();
    EXPECT_FALSE(form->LimitInstances.GetAcquired());
    EXPECT_EQ(RunTheLoop(), 0);
    EXPECT_EQ(dataFiles(), before);
}

// Later, inside a dialog: it closes unanswered, the data is saved once and the loop ends; a
// second request changes nothing.
TEST_F(DataRoundTrip, ASessionEndInsideADialogClosesItAndSavesOnce) {
    Start();
    SaveCounter saves(DataDir, "prefs.xml");
    QDialog dialog(form.get());
    const bool dialogShown = WithModalDialog<QDialog>(
        [&] { ExecModal(dialog); }, [](QDialog&) { ::kill(::getpid(), SIGTERM); },
        [](QDialog& open) {
            WaitUntil([&] { return !open.isVisible(); });
            if (open.isVisible()) open.reject();
        });
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_TRUE(Application->Terminated());
    std::raise(SIGHUP);
    EXPECT_TRUE(form->SessionEndAsked());
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_EQ(RunTheLoop(), 0);
}

// A save killed before its rename leaves its temporary file; the next start removes such files of
// every data file, and nothing else.
TEST_F(DataRoundTrip, LeftoversOfSavesKilledAtTheLastExitGoAtTheNextStart) {
    Start();
    CloseAndForget();
    const char* leftovers[] = {"settings.xml.tmp-1",    "prefs.xml.tmp-22",     "favorites.xml.tmp-3",
                               "layouts.xml.tmp-4",     "hotkeys.xml.tmp-5",    "filters.dat.tmp-6",
                               "toolbars.ini.tmp-7",    "states1.dat.tmp-8",    "states2.dat.tmp-9",
                               "launcher.dat.tmp-10",   "kivroFile2.upd.tmp-11"};
    for (const char* name : leftovers) WriteTextFile(DataDir + name, "half a save");
    WriteTextFile(DataDir + "notes.txt.tmp-1", "the user's own");
    Start();
    for (const char* name : leftovers) EXPECT_FALSE(Exists(DataDir + name)) << name;
    EXPECT_EQ(ReadTextFile(DataDir + "notes.txt.tmp-1"), "the user's own");
}

}  // namespace
