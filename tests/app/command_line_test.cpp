/*
 * Checks that FolderOfArgument turns one command-line argument into a folder, given the working
 * folder: absolute paths and names starting with "::" pass unchanged, relative ones are resolved
 * against the working folder, and local file URLs are percent-decoded with any fragment dropped.
 * Other hosts, other schemes and the empty argument give no folder.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentCase {
    const char* argument;
    // std::nullopt means the argument names no folder.
    std::optional<std::string> folder;
};

TEST(CommandLine, AnArgumentNamesTheFolderAsFileManagersReadIt) {
    const std::string work = "/home/user/work";
    const ArgumentCase cases[] = {
        {"/srv/data", "/srv/data"},
        {"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"},
        {"docs", "/home/user/work/docs"},
        {"./docs/", "/home/user/work/docs"},
        {"../other", "/home/user/other"},
        {".", "/home/user/work"},
        {"file:///srv/my%20data/%FF%FE", "/srv/my data/\xFF\xFE"},
        {"file://localhost/srv/data", "/srv/data"},
        {"FILE://LOCALHOST/srv", "/srv"},
        {"file:/srv/data", "/srv/data"},
        {"file:///srv/data#part", "/srv/data"},
        {"file://otherhost/srv/data", std::nullopt},
        {"https://example.org/srv", std::nullopt},
        {"sftp://host/srv", std::nullopt},
        {"", std::nullopt},
        {"caf\xE9", "/home/user/work/caf\xE9"},
    };
    for (const ArgumentCase& c : cases) {
        // Streaming the argument names the failing case in the test output.
        EXPECT_EQ(FolderOfArgument(c.argument, work), c.folder) << c.argument;
    }
}

}  // namespace
