#include "config/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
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

TEST(DataFolder, FileNamesLiveInTheFolder) {
    const TDataFiles files = DataFilesIn("/x/data");
    EXPECT_EQ(files.settings, "/x/data/settings.xml");
    EXPECT_EQ(files.states2, "/x/data/states2.dat");
    EXPECT_EQ(files.toolbars, "/x/data/toolbars.ini");
}

}  // namespace
