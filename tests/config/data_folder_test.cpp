/*
 * Tests how ResolveDataFolder picks the data folder. It tries "data" inside the executable's
 * folder first, then "data" inside the user's folder, creating the path where needed. The result
 * holds the path with a trailing slash and a problem text, which is empty when there is nothing to
 * tell. DataFilesIn builds each data file's name from that folder. The permission and umask tests
 * change process-wide or on-disk state and restore it before they end.
 */
#include "config/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolder, PrefersTheFolderBesideTheExecutable) {
    TempFolder root;
    MakeFolders(root / "bin");
    const TDataFolder folder = ResolveDataFolder(root / "bin", root / "user");
    EXPECT_EQ(folder.path, root / "bin/data/");
    // The folder beside the executable is created, not just chosen.
    EXPECT_TRUE(fs::is_directory(root / "bin/data"));
    EXPECT_TRUE(folder.problem.empty());
    // The user's folder is left alone when the first choice works.
    EXPECT_FALSE(fs::exists(root / "user"));
}

TEST(DataFolder, FallsBackToTheUsersFolderAndNamesTheFolderWhenNoneWorks) {
    TempFolder root;
    WriteTextFile(root / "bin", "not a folder");  // nothing can be made beside "the executable"
    const TDataFolder folder = ResolveDataFolder(root / "bin", root / "user");
    EXPECT_EQ(folder.path, root / "user/data/");
    EXPECT_TRUE(fs::is_directory(root / "user/data"));

    WriteTextFile(root / "blocked", "a file where the user's folder should be");
    // A file at the user folder's place stops "data" being made under it, so no folder is left:
    // the path is empty and the problem names the folder that failed.
    const TDataFolder none = ResolveDataFolder(root / "bin", root / "blocked");
    EXPECT_TRUE(none.path.empty());
    EXPECT_NE(none.problem.find(root / "blocked/data"), std::string::npos) << none.problem;
}

// Passing over a folder of settings the user has, without a word, makes them seem lost; an
// installed copy, whose folder holds no "data", has nothing to tell.
TEST(DataFolder, UnprivilegedAFolderBesideTheExecutableThatCannotBeWrittenIsNamedWithTheOneUsedInstead) {
    // Root ignores the 0555 modes below, so the folders would stay writable and every case would
    // take the first choice.
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    struct Case {
        const char* what;
        bool dataBeside;
        bool userFolderWorks;
        std::string path;                // the folder used, under the root
        std::vector<std::string> named;  // what the message names, under the root; none: silent
    };
    // The second case shows that an unwritable executable folder with no "data" in it falls back
    // to the user's folder without a message.
    const Case cases[] = {
        {"a data folder that cannot be written", true, true, "user/data/",
         {"\"ROOT/bin/data\" beside the program cannot be written (Permission denied)",
          "\"ROOT/user/data\" is used instead"}},
        {"no data folder in a folder that cannot be written", false, true, "user/data/", {}},
        {"neither folder usable", true, false, "",
         {"\"ROOT/bin/data\" beside the program cannot be written (Permission denied)",
          "\"ROOT/blocked/data\" cannot be used", "Settings will not be kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        // Swaps every "ROOT" for this case's temporary root, so the expected texts can be written
        // relative to it.
        const auto underRoot = [&](std::string text) {
            for (std::size_t at; (at = text.find("ROOT")) != std::string::npos;) text.replace(at, 4, root.Path());
            return text;
        };
        MakeFolders(root / "bin");
        if (c.dataBeside) {
            MakeFolders(root / "bin/data");
            // Writing settings.xml before the chmod lets the check after resolving show that the
            // unwritable folder's contents were left as they were.
            WriteTextFile(root / "bin/data/settings.xml", "<settings/>");
            ::chmod((root / "bin/data").c_str(), 0555);
        }
        ::chmod((root / "bin").c_str(), 0555);
        WriteTextFile(root / "blocked", "a file where the user's folder should be");
        const TDataFolder folder = ResolveDataFolder(root / "bin", root / (c.userFolderWorks ? "user" : "blocked"));
        EXPECT_EQ(folder.path, c.path.empty() ? "" : root / c.path);
        if (c.named.empty()) {
            EXPECT_EQ(folder.problem, "");
        }
        for (const std::string& named : c.named) {
            EXPECT_NE(folder.problem.find(underRoot(named)), std::string::npos) << folder.problem;
        }
        // With no data folder beside the executable, no settings.xml was made, and the expected
        // text is empty.
        EXPECT_EQ(ReadTextFile(root / "bin/data/settings.xml"), c.dataBeside ? "<settings/>" : "");
        ::chmod((root / "bin").c_str(), 0755);
        if (c.dataBeside) ::chmod((root / "bin/data").c_str(), 0755);
    }
}

// A fresh account has no ~/.local/share yet.
TEST(DataFolder, TheUsersFolderIsMadeWithItsWholePathUnderTheUmask) {
    TempFolder root;
    WriteTextFile(root / "bin", "not a folder");
    // The umask is process-wide, so it is set only around the call. 0777 with 027 masked off is
    // 0750, the mode expected below for every created level, intermediate ones included.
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
    // The folder has no trailing slash, yet "/x/data" still gives "/x/data/settings.xml".
    const TDataFiles files = DataFilesIn("/x/data");
    EXPECT_EQ(files.settings, "/x/data/settings.xml");
    EXPECT_EQ(files.states2, "/x/data/states2.dat");
    EXPECT_EQ(files.toolbars, "/x/data/toolbars.ini");

    // An empty folder means there is no data folder; the loop checks that each of the ten names is
    // empty too.
    const TDataFiles none = DataFilesIn("");
    for (const std::string* name : {&none.layouts, &none.settings, &none.prefs, &none.favorites, &none.hotkeys,
                                    &none.filters, &none.toolbars, &none.states1, &none.states2, &none.launcher}) {
        EXPECT_EQ(*name, "");
    }
}

}  // namespace
