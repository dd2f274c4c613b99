#include "platform/framework/save_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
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

// A file that arrives in pieces: the target changes only at the commit, and a stream given up
// leaves nothing of itself.
TEST(SaveFile, AStreamReplacesTheFileOnlyWhenCommitted) {
    TempFolder folder;
    const std::string file = folder / "kivroFile2.upd";
    SaveFileAtomically(file, "old");
    {
        TSaveFileStream stream(file);
        stream.Write("never ");
        stream.Write("put in place");
        EXPECT_EQ(FileCount(folder.Path()), 2);
        EXPECT_EQ(ReadTextFile(file), "old");
    }
    EXPECT_EQ(ReadTextFile(file), "old");
    EXPECT_EQ(FileCount(folder.Path()), 1);
    TSaveFileStream stream(file);
    stream.Write("new, ");
    stream.Write("in two pieces");
    stream.Commit();
    EXPECT_EQ(ReadTextFile(file), "new, in two pieces");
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

// A link planted in the data folder must not direct the write to a file elsewhere, read-only to
// the link's owner or not.
TEST(SaveFile, ReplacesALinkAndNeverWritesWhereItPoints) {
    TempFolder data, outside;
    WriteTextFile(outside / "passwd", "root:x:0:0\n");
    ::chmod((outside / "passwd").c_str(), 0444);
    fs::create_symlink(outside / "passwd", data / "settings.xml");
    SaveFileAtomically(data / "settings.xml", "<settings />");
    EXPECT_FALSE(fs::is_symlink(data / "settings.xml"));
    EXPECT_EQ(ReadTextFile(data / "settings.xml"), "<settings />");
    EXPECT_EQ(ReadTextFile(outside / "passwd"), "root:x:0:0\n");
    EXPECT_EQ(ModeOf(outside / "passwd"), 0444u);
    EXPECT_EQ(FileCount(data.Path()), 1);
}

TEST(SaveFile, AMarkedFileIsKeptOnceUnderAFreeNameBeforeItIsReplaced) {
    TempFolder folder;
    const std::string file = folder / "settings.xml";
    WriteTextFile(file, "damaged once");
    WriteTextFile(file + ".unreadable", "kept by an earlier run");
    const std::string kept = KeepWhenReplaced(file);
    EXPECT_EQ(kept, file + ".unreadable-2");
    EXPECT_EQ(KeepWhenReplaced(file), kept);  // asked twice, kept once

    SaveFileAtomically(file, "new");
    EXPECT_EQ(ReadTextFile(file), "new");
    EXPECT_EQ(ReadTextFile(kept), "damaged once");
    EXPECT_EQ(ReadTextFile(file + ".unreadable"), "kept by an earlier run");
    SaveFileAtomically(file, "newer");  // the mark is used up: nothing more is kept
    EXPECT_EQ(ReadTextFile(kept), "damaged once");
    EXPECT_EQ(FileCount(folder.Path()), 3);
}

TEST(SaveFile, NothingIsKeptOfAnEmptyFileALinkOrAFolder) {
    TempFolder folder, outside;
    WriteTextFile(folder / "empty.xml", "");
    WriteTextFile(outside / "target.xml", "the link's own file");
    fs::create_symlink(outside / "target.xml", folder / "link.xml");
    MakeFolders(folder / "folder.xml");
    for (const char* name : {"empty.xml", "link.xml", "folder.xml", "missing.xml"}) {
        EXPECT_EQ(KeepWhenReplaced(folder / name), "") << name;
    }
    SaveFileAtomically(folder / "link.xml", "x");
    EXPECT_EQ(ReadTextFile(outside / "target.xml"), "the link's own file");
    EXPECT_FALSE(Exists(folder / "link.xml.unreadable"));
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

struct DataFileCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    TDataFileRead::Outcome outcome;
    const char* problem;  // part of the reason given
};

// None of these may block or read without end: each would hang the test.
TEST(ReadDataFile, ReadsOnlyRegularFilesOfSaneSize) {
    TempFolder folder;
    WriteTextFile(folder / "target", "linked text");
    const DataFileCase cases[] = {
        {"a regular file", [](const std::string& p) { WriteTextFile(p, std::string("a\0b\xFF", 4)); },
         TDataFileRead::Outcome::Read, ""},
        {"a link to a regular file", [&](const std::string& p) { fs::create_symlink(folder / "target", p); },
         TDataFileRead::Outcome::Read, ""},
        {"missing", [](const std::string&) {}, TDataFileRead::Outcome::Missing, ""},
        {"a link to nothing", [&](const std::string& p) { fs::create_symlink(folder / "nothing", p); },
         TDataFileRead::Outcome::Missing, ""},
        {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, TDataFileRead::Outcome::Refused,
         "not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         TDataFileRead::Outcome::Refused, "not a regular file"},
        {"a folder", [](const std::string& p) { MakeFolders(p); }, TDataFileRead::Outcome::Refused, "a folder"},
        {"a file of 64 MiB and one byte",
         [](const std::string& p) {
             WriteTextFile(p, "");
             ::truncate(p.c_str(), static_cast<off_t>(kLargestDataFile + 1));
         },
         TDataFileRead::Outcome::Refused, "larger than 64 MiB"},
    };
    int n = 0;
    for (const DataFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / ("case" + std::to_string(++n));
        c.make(path);
        const TDataFileRead read = ReadDataFile(path);
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
        if (c.outcome != TDataFileRead::Outcome::Read) {
            EXPECT_EQ(read.bytes, "");
        }
    }
    EXPECT_EQ(ReadDataFile(folder / "case1").bytes, std::string("a\0b\xFF", 4));
    EXPECT_EQ(ReadDataFile(folder / "case2").bytes, "linked text");
}

TEST(ReadDataFile, UnprivilegedAFileThatCannotBeOpenedIsRefusedWithTheReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    TempFolder folder;
    WriteTextFile(folder / "secret.xml", "x");
    ::chmod((folder / "secret.xml").c_str(), 0);
    const TDataFileRead read = ReadDataFile(folder / "secret.xml");
    EXPECT_EQ(read.outcome, TDataFileRead::Outcome::Refused);
    EXPECT_NE(read.problem.find("cannot be opened"), std::string::npos) << read.problem;
}

TEST(ReadWholeFile, ReadsBytesAndAnswersNothingForMissingFiles) {
    TempFolder folder;
    WriteTextFile(folder / "bin", std::string("a\0b\xFF", 4));
    EXPECT_EQ(ReadWholeFile(folder / "bin"), std::string("a\0b\xFF", 4));
    EXPECT_EQ(ReadWholeFile(folder / "missing"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(folder.Path()), std::nullopt);
}

}  // namespace
