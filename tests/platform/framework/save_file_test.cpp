#include "platform/framework/data_file_reader.h"
#include "platform/framework/save_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// What a save killed before its rename left beside the data files goes; whatever else stands there
// (another's file, a link, a folder, a pipe, a name that only looks alike) stays.
TEST(SaveFile, LeftoversOfInterruptedSavesAreRemovedAndNothingElse) {
    TempFolder data, outside;
    WriteTextFile(outside / "target", "the link's own file");
    const auto file = [](const std::string& path) { WriteTextFile(path, "half a save"); };
    const auto link = [&](const std::string& path) { fs::create_symlink(outside / "target", path); };
    const auto folder = [](const std::string& path) { MakeFolders(path + "/inside"); };
    const auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    struct Entry {
        const char* name;
        std::function<void(const std::string&)> make;
        bool removed;
    };
    const Entry entries[] = {
        {"settings.xml.tmp-123456789", file, true},
        {"prefs.xml.tmp-0", file, true},
        {"states2.dat.tmp-42", file, true},
        {"prefs.xml.tmp-77", link, false},
        {"layouts.xml.tmp-5", folder, false},
        {"hotkeys.xml.tmp-6", fifo, false},
        {"prefs.xml.tmp-12x", file, false},
        {"prefs.xml.tmp-", file, false},
        {"prefs.xml.tmp-1234567890", file, false},  // longer than any number a save picks
        {"prefs.xml.tmp--1", file, false},
        {"xprefs.xml.tmp-1", file, false},
        {"prefs.xml.bak.tmp-1", file, false},
        {"prefs.xml.TMP-1", file, false},
        {"notes.txt.tmp-1", file, false},  // not a file the program saves
        {"prefs.xml", file, false},
        {"prefs.xml.unreadable", file, false},
    };
    for (const Entry& entry : entries) entry.make(data / entry.name);
    RemoveInterruptedSaves({data / "settings.xml", data / "prefs.xml", data / "states2.dat", data / "layouts.xml",
                            data / "hotkeys.xml"});
    for (const Entry& entry : entries) {
        EXPECT_EQ(!fs::exists(fs::symlink_status(data / entry.name)), entry.removed) << entry.name;
    }
    EXPECT_TRUE(Exists(data / "layouts.xml.tmp-5/inside"));
    EXPECT_EQ(ReadTextFile(outside / "target"), "the link's own file");
}

// Another copy of the program sharing the data folder may be saving while this one starts: the
// file it is still writing is not taken for a leftover.
TEST(SaveFile, TheTemporaryFileOfASaveUnderWayStays) {
    TempFolder data;
    const std::string writing = data / "prefs.xml.tmp-31";
    WriteTextFile(writing, "being written");
    const int other = ::open(writing.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);  // as a save holds it
    RemoveInterruptedSaves({data / "prefs.xml"});
    EXPECT_TRUE(Exists(writing));
    ::close(other);
    RemoveInterruptedSaves({data / "prefs.xml"});
    EXPECT_FALSE(Exists(writing));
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

// Runs the step in a child process as the user nobody, whom file permissions bind, and gives back
// what it wrote to its output.
std::string RunAsNobody(const std::function<std::string()>& step) {
    int output[2];
    if (::pipe(output) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(output[0]);
        std::string said = "cannot become nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            try {
                said = step();
            } catch (const std::exception& error) {
                said = std::string("raised: ") + error.what();
            }
        }
        const ssize_t written = ::write(output[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(output[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        said.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

// The system links another user's file only for a user who may read and write it (the usual
// setting); without that guard, any file can be linked.
bool HardLinksGuarded() { return ReadTextFile("/proc/sys/fs/protected_hardlinks").starts_with('1'); }

// A data file of another user: a save may replace it only where the user may write it, its
// folder and a sticky folder allow it, and a copy of it can be kept when it is marked to be kept.
// Whatever the save cannot do, it is told beforehand, and the file stays whole. Needs root to
// make the files; the save runs as nobody.
TEST(SaveFile, AnotherUsersFileIsLeftWholeWhereverTheSaveCannotReplaceItAndSaysWhyBeforehand) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make files of another user than the one saving";
    struct Case {
        const char* what;
        mode_t folderMode, fileMode;
        bool markedToKeep;
        const char* whyNot;  // empty: the save replaces it
    };
    const Case cases[] = {
        {"a private file in a folder open to all", 0777, 0600, true, "it may not be written"},
        {"a private file in a folder the user may not write", 0755, 0600, true, "its folder may not be written"},
        {"a file open to all in a folder the user may not write", 0755, 0666, false, "its folder may not be written"},
        {"a file open to all in a sticky folder", 01777, 0666, true,
         "its folder lets only the file's owner replace it"},
        {"a file the user may write but not read, to be kept", 0777, 0622, true,
         HardLinksGuarded() ? "no copy of it can be kept (it can be neither read nor linked)" : ""},
        {"a file open to all, to be kept", 0777, 0666, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
        const std::string folder = root / "data";
        const std::string file = folder + "/settings.xml";
        MakeFolders(folder);
        WriteTextFile(file, "<settings>root's");
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        const std::string said = RunAsNobody([&] {
            if (c.markedToKeep) KeepWhenReplaced(file);
            std::string told = WhyNotReplaced(file) + "|";
            try {
                SaveFileAtomically(file, "<settings/>");
                told += "saved";
            } catch (const EFCreateError& error) {
                told += error.Message();
            }
            return told;
        });
        const std::string whyNot = said.substr(0, said.find('|'));
        EXPECT_EQ(whyNot, c.whyNot) << said;
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        if (*c.whyNot != '\0') {
            EXPECT_EQ(info.st_uid, 0u);
            EXPECT_NE(said.find("|Cannot "), std::string::npos) << said;
            EXPECT_EQ(ReadTextFile(file), "<settings>root's");
            EXPECT_EQ(info.st_mode & 07777, c.fileMode);
            EXPECT_EQ(FileCount(folder), 1);  // neither a kept copy nor a temporary file
        } else {
            EXPECT_TRUE(said.ends_with("|saved")) << said;
            EXPECT_NE(ReadTextFile(file), "<settings>root's");
            EXPECT_EQ(FileCount(folder), c.markedToKeep ? 2 : 1);
            if (c.markedToKeep) {
                EXPECT_EQ(ReadTextFile(file + ".unreadable"), "<settings>root's");
            }
        }
        ::chmod(folder.c_str(), 0755);
    }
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

// The bytes this process has read so far, by any means (the kernel's count).
std::optional<std::uint64_t> BytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return std::nullopt;
}

// Refusing an oversized file only after reading up to the limit would still cost 64 MiB of reading
// and memory for every damaged file; the size is known before the first byte.
TEST(ReadDataFile, AnOversizedFileIsRefusedBeforeAnyOfItIsRead) {
    TempFolder folder;
    const std::string huge = folder / "huge.xml";
    WriteTextFile(huge, "<settings>");
    ASSERT_EQ(::truncate(huge.c_str(), off_t{1} << 30), 0);  // sparse: a GiB of holes on no disk space
    const auto before = BytesReadByThisProcess();
    if (!before) GTEST_SKIP() << "the kernel keeps no read count for processes here";
    const TDataFileRead read = ReadDataFile(huge);
    const auto after = BytesReadByThisProcess();
    ASSERT_TRUE(after);
    EXPECT_EQ(read.outcome, TDataFileRead::Outcome::Refused);
    EXPECT_NE(read.problem.find("larger than 64 MiB"), std::string::npos) << read.problem;
    EXPECT_EQ(read.bytes, "");
    // Reading /proc/self/io is counted too, and so would be a worker thread's reading meanwhile;
    // reading up to the limit first would show as 64 MiB.
    EXPECT_LT(*after - *before, std::uint64_t{1} << 20);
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
