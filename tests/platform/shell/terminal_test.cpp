/*
 * Checks that FindInSearchPath resolves a bare program name against a colon-separated search path,
 * using only absolute entries and skipping folders and files that cannot be run. It also checks
 * that FindTerminal tries its list of terminals in the list's own order, with x-terminal-emulator
 * first.
 */
#include "platform/shell/terminal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// owner_all gives the owner execute permission, which the search requires.
void MakeProgram(const std::string& fileName) {
    WriteTextFile(fileName, "#!/bin/sh\n");
    fs::permissions(fileName, fs::perms::owner_all);
}

TEST(Terminal, ProgramsAreFoundOnlyInAbsoluteFoldersOfTheSearchPath) {
    TempFolder root;
    MakeFolders(root / "bin");
    MakeFolders(root / "other");
    MakeFolders(root / "dir/xterm");  // a folder named like the program
    MakeProgram(root / "bin/xterm");
    WriteTextFile(root / "other/xterm", "not executable");
    const fs::path before = fs::current_path();
    fs::current_path(root.Path());  // where "", "." and "bin" would lead

    struct Case {
        const char* name;
        std::string searchPath;
        std::optional<std::string> expected;
    };
    // In "first that has it", other holds a non-executable xterm and dir holds a folder named
    // xterm, so both are passed over and bin wins.
    const Case cases[] = {
        {"absolute", root / "bin", root / "bin/xterm"},
        {"trailing slash", root / "bin/", root / "bin/xterm"},
        {"first that has it", root / "other:" + root.Path() + "/dir:" + root / "bin", root / "bin/xterm"},
        {"empty entries", "::", std::nullopt},
        {"dot", ".:./bin", std::nullopt},
        {"relative", "bin", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindInSearchPath("xterm", c.searchPath), c.expected);
    }
    EXPECT_EQ(FindInSearchPath("bin/xterm", root.Path()), std::nullopt);  // names only, never paths
    // Restores the working directory so that later tests are not run from the removed folder.
    fs::current_path(before);
}

TEST(Terminal, DebiansChoiceComesBeforeTheCommonTerminals) {
    TempFolder early;
    TempFolder late;
    MakeProgram(late / "xterm");
    MakeProgram(late / "konsole");
    const std::string searchPath = early.Path() + ":" + late.Path();
    // konsole and xterm lie in the same folder, and konsole is chosen.
    EXPECT_EQ(FindTerminal(searchPath), late / "konsole");  // the list's order, not the search path's
    MakeProgram(early / "x-terminal-emulator");
    EXPECT_EQ(FindTerminal(searchPath), early / "x-terminal-emulator");
    // A fresh empty folder holds none of the listed terminals.
    EXPECT_EQ(FindTerminal(TempFolder().Path()), std::nullopt);
}

}  // namespace
