#include "config/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolder, PrefersTheFolderBesideTheExecutable) {
    TempFolder root;
    MakeFolders(root / "bin");
    const TDataFolder folder = ResolveDataFolder(root / "bin", root / "user");
    EXPECT_EQ(folder.path, root / "bin/data/");
    EXPECT_TRUE(fs::is_directory(root / "bin/data"));
    EXPECT_TRUE(folder.problem.empty());
    EXPECT_FALSE(fs::exists(root / "user"));
}

TEST(DataFolder, FallsBackToTheUsersFolderAndNamesTheFolderWhenNoneWorks) {
    TempFolder root;
    WriteTextFile(root / "bin", "not a folder");  // nothing can be made beside "the executable"
    const TDataFolder folder = ResolveDataFolder(root / "bin", root / "user");
    EXPECT_EQ(folder.path, root / "user/data/");
    EXPECT_TRUE(fs::is_directory(root / "user/data"));

    WriteTextFile(root / "blocked", "a file where the user's folder should be");
    const TDataFolder none = ResolveDataFolder(root / "bin", root / "blocked");
    EXPECT_TRUE(none.path.empty());
    EXPECT_NE(none.problem.find(root / "blocked/data"), std::string::npos) << none.problem;
}

// A fresh account has no ~/.local/share yet.
TEST(DataFolder, TheUsersFolderIsMadeWithItsWholePathUnderTheUmask) {
    TempFolder root;
    WriteTextFile(root / "bin", "not a folder");
    const mode_t previous = ::umask(027);
    const TDataFolder folder = ResolveDataFolder(root / "bin", root / "home/.local/share/kivroFile2");
    ::umask(previous);
    EXPECT_EQ(folder.path, root / "home/.local/share/kivroFile2/data/");
    EXPECT_TRUE(folder.problem.empty()) << folder.problem;
    for (const char* made : {"home", "home/.local", "home/.local/share/kivroFile2", "home/.local/share/kivroFile2/data"}) {
        struct stat info {};
        ASSERT_EQ(::stat((root / made).c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0750u) << made;
    }
}

TEST(DataFolder, FileNamesLiveInTheFolderAndThereAreNoneWithoutIt) {
    const TDataFiles files = DataFilesIn("/x/data");
    EXPECT_EQ(files.settings, "/x/data/settings.xml");
    EXPECT_EQ(files.states2, "/x/data/states2.dat");
    EXPECT_EQ(files.toolbars, "/x/data/toolbars.ini");

    const TDataFiles none = DataFilesIn("");
    for (const std::string* name : {&none.layouts, &none.settings, &none.prefs, &none.favorites, &none.hotkeys,
                                    &none.filters, &none.toolbars, &none.states1, &none.states2, &none.launcher}) {
        EXPECT_EQ(*name, "");
    }
}

}  // namespace
