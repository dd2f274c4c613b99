#include "platform/framework/save_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

int FileCount(const std::string& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

mode_t ModeOf(const std::string& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(SaveFile, CreatesAndReplacesWholeFilesLeavingNothingBehind) {
    TempFolder folder;
    const std::string file = folder / "data.xml";
    SaveFileAtomically(file, "first");
    EXPECT_EQ(ReadTextFile(file), "first");
    SaveFileAtomically(file, "second, longer");
    EXPECT_EQ(ReadTextFile(file), "second, longer");
    SaveFileAtomically(file, "");
    EXPECT_EQ(ReadTextFile(file), "");
    EXPECT_EQ(FileCount(folder.Path()), 1);
}

TEST(SaveFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
    TempFolder folder;
    const mode_t previous = ::umask(022);
    SaveFileAtomically(folder / "new", "x");
    ::umask(previous);
    EXPECT_EQ(ModeOf(folder / "new"), 0644u);

    ::chmod((folder / "new").c_str(), 0600);
    SaveFileAtomically(folder / "new", "y");
    EXPECT_EQ(ModeOf(folder / "new"), 0600u);
}

TEST(SaveFile, WritesThroughALinkInsteadOfReplacingIt) {
    TempFolder folder;
    WriteTextFile(folder / "real.xml", "old");
    fs::create_symlink(folder / "real.xml", folder / "link.xml");
    SaveFileAtomically(folder / "link.xml", "new");
    EXPECT_TRUE(fs::is_symlink(folder / "link.xml"));
    EXPECT_EQ(ReadTextFile(folder / "real.xml"), "new");
}

// A full disk, simulated by a file-size limit: the write fails part way, the old file stays whole.
TEST(SaveFile, AFailedWriteLeavesTheOldFileAndRaises) {
    TempFolder folder;
    const std::string file = folder / "settings.xml";
    SaveFileAtomically(file, "old content");

    struct rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool raised = false;
    try {
        SaveFileAtomically(file, std::string(4096, 'x'));
    } catch (const EFCreateError& e) {
        raised = e.Message().find(file) != std::string::npos;
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadTextFile(file), "old content");
    EXPECT_EQ(FileCount(folder.Path()), 1);
}

TEST(SaveFile, RefusesToReplaceAFolder) {
    TempFolder folder;
    MakeFolders(folder / "taken");
    EXPECT_THROW(SaveFileAtomically(folder / "taken", "x"), EFCreateError);
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
}

TEST(SaveFile, UnprivilegedRefusesToReplaceAReadOnlyFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    TempFolder folder;
    WriteTextFile(folder / "locked.xml", "keep");
    ::chmod((folder / "locked.xml").c_str(), 0444);
    EXPECT_THROW(SaveFileAtomically(folder / "locked.xml", "x"), EFCreateError);
    EXPECT_EQ(ReadTextFile(folder / "locked.xml"), "keep");
}

TEST(ReadWholeFile, ReadsBytesAndAnswersNothingForMissingFiles) {
    TempFolder folder;
    WriteTextFile(folder / "bin", std::string("a\0b\xFF", 4));
    EXPECT_EQ(ReadWholeFile(folder / "bin"), std::string("a\0b\xFF", 4));
    EXPECT_EQ(ReadWholeFile(folder / "missing"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(folder.Path()), std::nullopt);
}

}  // namespace
