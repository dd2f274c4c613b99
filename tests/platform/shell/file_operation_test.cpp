#include "platform/shell/file_operation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <map>
#include <regex>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

using fileops::ConflictAnswer;
using fileops::ConflictChoice;
using fileops::ConflictQuestion;
using fileops::Kind;

// Every entry under the folder, by relative path: type, content or link text, and mode.
using Snapshot = std::map<std::string, std::string>;

void AddToSnapshot(const std::string& root, const std::string& relative, Snapshot& snapshot) {
    const std::string path = relative.empty() ? root : root + "/" + relative;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    const std::string mode = std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        snapshot[relative] = "link " + std::string(target, static_cast<std::size_t>(length));
    } else if (S_ISREG(info.st_mode)) {
        snapshot[relative] = "file " + mode + " " + ReadTextFile(path);
    } else if (S_ISDIR(info.st_mode)) {
        if (!relative.empty()) snapshot[relative] = "folder " + mode;
        DIR* dir = ::opendir(path.c_str());
        std::vector<std::string> names;
        while (dir != nullptr && (errno = 0, true)) {
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) break;
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        if (dir != nullptr) ::closedir(dir);
        for (const std::string& name : names) {
            AddToSnapshot(root, relative.empty() ? name : relative + "/" + name, snapshot);
        }
    } else {
        snapshot[relative] = "other";
    }
}

Snapshot TakeSnapshot(const std::string& root) {
    Snapshot snapshot;
    AddToSnapshot(root, "", snapshot);
    return snapshot;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [name, what] : TakeSnapshot(folder)) {
        if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
}

void MakeLink(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

void WriteBytes(const std::string& file, std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
    WriteTextFile(file, content);
}

// A small tree with the kinds of entries a copy has to keep apart; its name is not UTF-8.
void MakeTree(const std::string& root) {
    MakeFolders(root + "/sub/deeper");
    WriteTextFile(root + "/top.txt", "top");
    WriteTextFile(root + "/sub/inner.txt", "inner");
    WriteTextFile(root + "/sub/deeper/bad\xff.txt", "bytes");
    WriteTextFile(root + "/empty", "");
    MakeLink("sub/inner.txt", root + "/relative-link");
    MakeLink("/nonexistent/target", root + "/dangling-link");
    MakeLink("sub", root + "/folder-link");
    ::chmod((root + "/top.txt").c_str(), 0750);
    ::chmod((root + "/sub/deeper").c_str(), 0555);
}

// Empties a test folder; QTemporaryDir cannot remove names that are not UTF-8.
void ClearFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry.path(), error);
}

class TempUmask {
public:
    explicit TempUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~TempUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Files bigger than the limit cannot be written: a full disk, as the kernel reports it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        struct rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    struct rlimit previous_ {};
    void (*handler_)(int);
};

// A folder on another file system: a small tmpfs mounted for the test when we may mount, else
// a folder in /dev/shm when that is another file system than the temporary folder.
class OtherFileSystem {
public:
    OtherFileSystem(const std::string& mountPoint, const std::string& besides,
                    const char* size = "16m") {
        MakeFolders(mountPoint);
        const std::string options = std::string("size=") + size + ",mode=0755";
        if (::geteuid() == 0 && ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            path_ = mountPoint;
            mounted_ = true;
            return;
        }
        char pattern[] = "/dev/shm/kivro-test-XXXXXX";
        struct stat shm {}, here {};
        if (::stat("/dev/shm", &shm) == 0 && ::stat(besides.c_str(), &here) == 0 &&
            shm.st_dev != here.st_dev && ::mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
    }
    ~OtherFileSystem() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        else if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    bool Available() const { return !path_.empty(); }
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

class FileOperation : public testing::Test {
protected:
    void TearDown() override { ClearFolder(root.Path()); }

    fileops::Outcome Run(Kind kind, std::vector<std::string> sources, const std::string& target) {
        fileops::Callbacks callbacks;
        if (answer) {
            callbacks.askConflict = [this](const ConflictQuestion& question) {
                questions.push_back(question);
                return *answer;
            };
        }
        return fileops::Run({kind, std::move(sources), target}, callbacks);
    }

    TempFolder root;
    std::optional<ConflictAnswer> answer;
    std::vector<ConflictQuestion> questions;
};

// ---- names ----------------------------------------------------------------------------------

TEST_F(FileOperation, KeepBothNamesCountUpAndKeepTheExtension) {
    MakeFolders(root / "folder.d");
    MakeFolders(root / "plain");
    for (const char* name : {"a.txt", "a (2).txt", "README", ".bashrc", "archive.tar.gz"}) {
        WriteTextFile(root / name, "");
    }
    const std::string longName = std::string(251, 'n') + ".txt";
    WriteTextFile(root / longName, "");

    const struct {
        std::string name, expected;
    } cases[] = {
        {"a.txt", "a (3).txt"},          {"README", "README (2)"},
        {".bashrc", ".bashrc (2)"},      {"archive.tar.gz", "archive (2).tar.gz"},
        {"folder.d", "folder.d (2)"},    {"plain", "plain (2)"},
        {"free.txt", "free (2).txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileops::KeepBothName(root.Path(), c.name), c.expected);

    const std::string shortened = fileops::KeepBothName(root.Path(), longName);
    EXPECT_LE(shortened.size(), 255u);
    EXPECT_TRUE(shortened.ends_with(" (2).txt")) << shortened;
}

// ---- copy, move, link -----------------------------------------------------------------------

TEST_F(FileOperation, CopiesAndMovesFilesFoldersAndLinksAsTheyAre) {
    const struct {
        Kind kind;
        std::string item;
    } cases[] = {
        {Kind::Copy, "tree"},         {Kind::Copy, "tree/top.txt"}, {Kind::Copy, "tree/folder-link"},
        {Kind::Move, "tree"},         {Kind::Move, "tree/top.txt"}, {Kind::Move, "tree/folder-link"},
    };
    const TempUmask mask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind == Kind::Copy ? "copy " : "move ") + c.item);
        TempFolder here;
        MakeTree(here / "tree");
        MakeFolders(here / "target");
        const std::string source = here / c.item;
        const Snapshot before = TakeSnapshot(source);
        const std::string name = source.substr(source.rfind('/') + 1);

        const fileops::Outcome outcome = Run(c.kind, {source}, here / "target");

        EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
        EXPECT_EQ(outcome.made, std::vector<std::string>{here / ("target/" + name)});
        EXPECT_EQ(TakeSnapshot(here / ("target/" + name)), before);
        EXPECT_EQ(Exists(source), c.kind == Kind::Copy);
        ClearFolder(here.Path());
    }
}

TEST_F(FileOperation, KeepsTimesAndPermissionsButNeverAddsWriteRightsTheUmaskForbids) {
    const TempUmask mask(022);
    const struct {
        mode_t source, expected;
    } cases[] = {{0644, 0644}, {0750, 0750}, {0600, 0600}, {0777, 0755}, {04755, 0755}};
    MakeFolders(root / "target");
    for (const auto& c : cases) {
        const std::string name = "mode-" + std::to_string(c.source);
        WriteTextFile(root / name, "x");
        ::chmod((root / name).c_str(), c.source);
        const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
        ::utimensat(AT_FDCWD, (root / name).c_str(), times, 0);

        Run(Kind::Copy, {root / name}, root / "target");

        struct stat info {};
        ASSERT_EQ(::stat((root / ("target/" + name)).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected) << name;
        EXPECT_EQ(info.st_mtim.tv_sec, 1200000000);
        EXPECT_EQ(info.st_mtim.tv_nsec, 500);
    }
}

TEST_F(FileOperation, LinksPointAtTheAbsoluteSource) {
    MakeTree(root / "tree");
    MakeFolders(root / "target");
    const fileops::Outcome outcome =
        Run(Kind::Link, {root / "tree/top.txt", root / "tree/sub"}, root / "target");
    EXPECT_TRUE(outcome.failures.empty());
    const Snapshot links = TakeSnapshot(root / "target");
    EXPECT_EQ(links.at("top.txt"), "link " + root / "tree/top.txt");
    EXPECT_EQ(links.at("sub"), "link " + root / "tree/sub");
}

TEST_F(FileOperation, AnItemCopiedIntoItsOwnFolderGetsAFreeNameWithoutAsking) {
    MakeTree(root / "tree");
    answer = ConflictAnswer{ConflictChoice::Cancel, false};
    const Snapshot before = TakeSnapshot(root / "tree");

    Run(Kind::Copy, {root / "tree/top.txt", root / "tree/sub"}, root / "tree");
    const fileops::Outcome again = Run(Kind::Copy, {root / "tree/top.txt"}, root / "tree/");
    const fileops::Outcome moved = Run(Kind::Move, {root / "tree/top.txt"}, root / "tree");

    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(again.made, std::vector<std::string>{root / "tree/top (3).txt"});
    EXPECT_TRUE(moved.failures.empty() && moved.made.empty());
    const Snapshot after = TakeSnapshot(root / "tree");
    EXPECT_EQ(after.at("top (2).txt"), before.at("top.txt"));
    EXPECT_EQ(after.at("sub (2)/deeper/bad\xff.txt"), before.at("sub/deeper/bad\xff.txt"));
    EXPECT_EQ(after.at("top.txt"), before.at("top.txt"));
}

TEST_F(FileOperation, AFolderIsNeverCopiedOrMovedIntoItself) {
    MakeTree(root / "tree");
    const Snapshot before = TakeSnapshot(root.Path());
    for (const Kind kind : {Kind::Copy, Kind::Move}) {
        for (const std::string& target : {root / "tree", root / "tree/sub/deeper"}) {
            const fileops::Outcome outcome = Run(kind, {root / "tree"}, target);
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_NE(outcome.failures[0].find("\"" + root / "tree\""), std::string::npos);
            EXPECT_NE(outcome.failures[0].find("inside itself"), std::string::npos);
            EXPECT_TRUE(outcome.made.empty());
        }
    }
    EXPECT_EQ(TakeSnapshot(root.Path()), before);
}

TEST_F(FileOperation, BadSourcesAndTargetsFailWithTheirNames) {
    MakeFolders(root / "target");
    const struct {
        Kind kind;
        std::string source, target, message;
    } cases[] = {
        {Kind::Copy, root / "missing", root / "target",
         "Cannot copy \"" + root / "missing" + "\": No such file or directory"},
        {Kind::Copy, root / "target/..", root / "target", "not the path of a file or folder"},
        {Kind::Copy, "relative", root / "target", "not the path of a file or folder"},
        {Kind::Move, root / "target", root / "nowhere",
         "Cannot move items to \"" + root / "nowhere" + "\": No such file or directory"},
        {Kind::Delete, "/", "", "not the path of a file or folder"},
        {Kind::Delete, root / "missing", "",
         "Cannot delete \"" + root / "missing" + "\": No such file or directory"},
    };
    for (const auto& c : cases) {
        const fileops::Outcome outcome = Run(c.kind, {c.source}, c.target);
        ASSERT_EQ(outcome.failures.size(), 1u) << c.source;
        EXPECT_NE(outcome.failures[0].find(c.message), std::string::npos) << outcome.failures[0];
    }
    EXPECT_TRUE(Exists(root / "target"));
}

// ---- failures and cancelling ----------------------------------------------------------------

TEST_F(FileOperation, AFileThatCannotBeWrittenFailsAloneAndLeavesNoPartOfItself) {
    MakeFolders(root / "tree");
    WriteTextFile(root / "tree/a-small.txt", "small");
    WriteBytes(root / "tree/b-big.bin", 256 * 1024);
    WriteTextFile(root / "tree/c-small.txt", "small too");
    MakeFolders(root / "target");
    const Snapshot before = TakeSnapshot(root / "tree");

    fileops::Outcome outcome;
    {
        const FileSizeLimit limit(64 * 1024);
        outcome = Run(Kind::Copy, {root / "tree"}, root / "target");
    }

    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0],
              "Cannot copy \"" + root / "tree/b-big.bin" + "\": File too large");
    EXPECT_EQ(NamesIn(root / "target/tree"),
              (std::vector<std::string>{"a-small.txt", "c-small.txt"}));
    EXPECT_EQ(TakeSnapshot(root / "tree"), before);
}

TEST_F(FileOperation, CancelStopsInsideABigFileAndRemovesItsPart) {
    WriteTextFile(root / "first.txt", "first");
    WriteBytes(root / "big.bin", 12 << 20);
    WriteTextFile(root / "last.txt", "last");
    MakeFolders(root / "target");

    std::atomic<bool> cancel = false;
    std::uint64_t cancelledAt = 0;
    fileops::Callbacks callbacks;
    callbacks.cancel = &cancel;
    callbacks.progressInterval = std::chrono::milliseconds(0);
    callbacks.progress = [&](const fileops::Progress& progress) {
        if (progress.current == root / "big.bin" && progress.bytesDone > 5 && !cancel) {
            cancelledAt = progress.bytesDone;
            cancel = true;
        }
    };
    const fileops::Outcome outcome = fileops::Run(
        {Kind::Copy, {root / "first.txt", root / "big.bin", root / "last.txt"}, root / "target"},
        callbacks);

    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_LT(cancelledAt, std::uint64_t{12} << 20);
    EXPECT_EQ(NamesIn(root / "target"), std::vector<std::string>{"first.txt"});
    EXPECT_EQ(outcome.made, std::vector<std::string>{root / "target/first.txt"});
}

TEST_F(FileOperation, ProgressEndsWithEverythingCounted) {
    MakeTree(root / "tree");
    MakeFolders(root / "target");
    std::vector<fileops::Progress> reports;
    fileops::Callbacks callbacks;
    callbacks.progress = [&](const fileops::Progress& progress) { reports.push_back(progress); };
    fileops::Run({Kind::Copy, {root / "tree"}, root / "target"}, callbacks);

    ASSERT_FALSE(reports.empty());
    const fileops::Progress& last = reports.back();
    EXPECT_EQ(last.itemsTotal, 10u);
    EXPECT_EQ(last.itemsDone, last.itemsTotal);
    EXPECT_EQ(last.bytesTotal, std::string("topinnerbytes").size());
    EXPECT_EQ(last.bytesDone, last.bytesTotal);
}

// ---- across file systems --------------------------------------------------------------------

TEST_F(FileOperation, MovesAcrossFileSystemsAsAWholeCopyThenRemovesTheSource) {
    OtherFileSystem other(root / "mnt", root.Path());
    if (!other.Available()) GTEST_SKIP() << "no second file system to move to";
    MakeTree(root / "tree");
    const Snapshot before = TakeSnapshot(root / "tree");

    const fileops::Outcome outcome = Run(Kind::Move, {root / "tree"}, other.Path());

    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(outcome.made, std::vector<std::string>{other.Path() + "/tree"});
    EXPECT_EQ(TakeSnapshot(other.Path() + "/tree"), before);
    EXPECT_FALSE(Exists(root / "tree"));
}

TEST_F(FileOperation, AMoveAcrossFileSystemsReplacesWhatTheUserChose) {
    OtherFileSystem other(root / "mnt", root.Path());
    if (!other.Available()) GTEST_SKIP() << "no second file system to move to";
    WriteTextFile(root / "a.txt", "new");
    WriteTextFile(other.Path() + "/a.txt", "old");
    answer = ConflictAnswer{ConflictChoice::Replace, false};

    const fileops::Outcome outcome = Run(Kind::Move, {root / "a.txt"}, other.Path());

    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(ReadTextFile(other.Path() + "/a.txt"), "new");
    EXPECT_EQ(NamesIn(other.Path()), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(Exists(root / "a.txt"));
}

TEST_F(FileOperation, AFailedOrCancelledMoveAcrossFileSystemsLeavesTheSourceWhole) {
    for (const bool cancelling : {false, true}) {
        SCOPED_TRACE(cancelling ? "cancelled" : "disk full");
        OtherFileSystem other(root / "mnt", root.Path(), cancelling ? "64m" : "128k");
        if (!other.Available()) GTEST_SKIP() << "no second file system to move to";
        MakeFolders(root / "tree/sub");
        WriteTextFile(root / "tree/a.txt", "fits");
        WriteBytes(root / "tree/sub/z.bin", cancelling ? 12 << 20 : 512 * 1024);
        const Snapshot before = TakeSnapshot(root / "tree");

        std::atomic<bool> cancel = false;
        fileops::Callbacks callbacks;
        callbacks.cancel = &cancel;
        callbacks.progressInterval = std::chrono::milliseconds(0);
        callbacks.progress = [&](const fileops::Progress& progress) {
            if (cancelling && progress.current.ends_with("z.bin") && progress.bytesDone > 4) {
                cancel = true;
            }
        };
        fileops::Outcome outcome;
        {
            // A full disk: the small tmpfs fills up, or the limit where we could not mount.
            const FileSizeLimit limit(other.Mounted() || cancelling ? RLIM_INFINITY : 64 * 1024);
            outcome = fileops::Run({Kind::Move, {root / "tree"}, other.Path()}, callbacks);
        }

        EXPECT_EQ(outcome.cancelled, cancelling);
        if (cancelling) {
            EXPECT_TRUE(outcome.failures.empty());
        } else {
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_TRUE(outcome.failures[0].starts_with("Cannot move \"" + root / "tree/sub/z.bin\": "))
                << outcome.failures[0];
        }
        EXPECT_TRUE(outcome.made.empty());
        EXPECT_EQ(TakeSnapshot(root / "tree"), before);
        EXPECT_TRUE(NamesIn(other.Path()).empty());
    }
}

// ---- conflicts ------------------------------------------------------------------------------

class Conflicts : public FileOperation {
protected:
    // target/a.txt and target/d/x.txt are old; source has new ones and d/y.txt.
    void SetUp() override {
        MakeFolders(root / "source/d");
        WriteTextFile(root / "source/a.txt", "new a");
        WriteTextFile(root / "source/d/x.txt", "new x");
        WriteTextFile(root / "source/d/y.txt", "new y");
        MakeFolders(root / "target/d");
        WriteTextFile(root / "target/a.txt", "old a");
        WriteTextFile(root / "target/d/x.txt", "old x");
        WriteTextFile(root / "target/d/keep.txt", "keep");
    }
};

// The files under the folder and what they hold.
using Contents = std::map<std::string, std::string>;

Contents FilesIn(const std::string& folder) {
    Contents contents;
    for (const auto& [name, what] : TakeSnapshot(folder)) {
        if (what.starts_with("file")) contents[name] = ReadTextFile(folder + "/" + name);
    }
    return contents;
}

TEST_F(Conflicts, EachChoiceDoesWhatItSays) {
    const Contents old = {{"a.txt", "old a"}, {"d/keep.txt", "keep"}, {"d/x.txt", "old x"}};
    const struct {
        ConflictAnswer answer;
        std::size_t questions;
        Contents target;
        bool cancelled;
    } cases[] = {
        {{ConflictChoice::Replace, true}, 1,
         {{"a.txt", "new a"}, {"d/keep.txt", "keep"}, {"d/x.txt", "new x"}, {"d/y.txt", "new y"}},
         false},
        {{ConflictChoice::Replace, false}, 3,
         {{"a.txt", "new a"}, {"d/keep.txt", "keep"}, {"d/x.txt", "new x"}, {"d/y.txt", "new y"}},
         false},
        {{ConflictChoice::Skip, false}, 2, old, false},
        {{ConflictChoice::KeepBoth, true}, 1,
         {{"a.txt", "old a"}, {"a (2).txt", "new a"}, {"d/keep.txt", "keep"}, {"d/x.txt", "old x"},
          {"d (2)/x.txt", "new x"}, {"d (2)/y.txt", "new y"}},
         false},
        {{ConflictChoice::Cancel, false}, 1, old, true},
    };
    for (const Kind kind : {Kind::Copy, Kind::Move}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.answer.choice)) +
                         (c.answer.forAll ? " for all" : "") +
                         (kind == Kind::Move ? " moving" : " copying"));
            ClearFolder(root.Path());
            SetUp();
            questions.clear();
            answer = c.answer;

            const fileops::Outcome outcome =
                Run(kind, {root / "source/a.txt", root / "source/d"}, root / "target");

            EXPECT_EQ(questions.size(), c.questions);
            EXPECT_EQ(FilesIn(root / "target"), c.target);
            EXPECT_EQ(outcome.cancelled, c.cancelled);
            EXPECT_TRUE(outcome.failures.empty());
            const bool allMoved = kind == Kind::Move && c.answer.choice != ConflictChoice::Skip &&
                                  c.answer.choice != ConflictChoice::Cancel;
            EXPECT_EQ(Exists(root / "source/a.txt"), !allMoved);
            EXPECT_EQ(Exists(root / "source/d"), !allMoved);
        }
    }
}

TEST_F(Conflicts, QuestionsNameBothItemsAndTheirKinds) {
    answer = ConflictAnswer{ConflictChoice::Skip, false};
    Run(Kind::Copy, {root / "source/a.txt", root / "source/d"}, root / "target");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].source, root / "source/a.txt");
    EXPECT_EQ(questions[0].target, root / "target/a.txt");
    EXPECT_FALSE(questions[0].sourceIsFolder || questions[0].targetIsFolder);
    EXPECT_TRUE(questions[1].sourceIsFolder && questions[1].targetIsFolder);
}

TEST_F(Conflicts, WithoutAnyoneToAskConflictsAreSkipped) {
    const fileops::Outcome outcome =
        Run(Kind::Copy, {root / "source/a.txt", root / "source/d"}, root / "target");
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
    EXPECT_FALSE(Exists(root / "target/d/y.txt"));
    EXPECT_TRUE(outcome.made.empty());
}

TEST_F(Conflicts, AReplaceThatFailsKeepsTheOldFile) {
    WriteBytes(root / "source/a.txt", 256 * 1024);
    answer = ConflictAnswer{ConflictChoice::Replace, true};
    fileops::Outcome outcome;
    {
        const FileSizeLimit limit(64 * 1024);
        outcome = Run(Kind::Copy, {root / "source/a.txt"}, root / "target");
    }
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
    EXPECT_EQ(NamesIn(root / "target"), (std::vector<std::string>{"a.txt", "d"}));
}

TEST_F(Conflicts, AFileAndAFolderReplaceEachOtherWhole) {
    answer = ConflictAnswer{ConflictChoice::Replace, true};
    MakeFolders(root / "other");
    WriteTextFile(root / "other/d", "a file named d");
    MakeFolders(root / "other/a.txt");
    WriteTextFile(root / "other/a.txt/inside", "in a folder named a.txt");

    for (const Kind kind : {Kind::Copy, Kind::Move}) {
        const fileops::Outcome outcome =
            Run(kind, {root / "other/d", root / "other/a.txt"}, root / "target");
        EXPECT_TRUE(outcome.failures.empty());
        EXPECT_EQ(ReadTextFile(root / "target/d"), "a file named d");
        EXPECT_EQ(ReadTextFile(root / "target/a.txt/inside"), "in a folder named a.txt");
        EXPECT_EQ(NamesIn(root / "target"), (std::vector<std::string>{"a.txt", "d"}));
        // Back to a file a.txt and a folder d, for the move to start from.
        Run(kind, {root / "source/a.txt", root / "source/d"}, root / "target");
    }
    EXPECT_FALSE(Exists(root / "other/d"));
}

// ---- trash ----------------------------------------------------------------------------------

std::string InfoFileOf(const std::string& trash, const std::string& name) {
    return ReadTextFile(trash + "/info/" + name + ".trashinfo");
}

TEST_F(FileOperation, TrashTakesItemsIntoTheHomeTrashWithTheirInfo) {
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    MakeFolders(root / "items/folder");
    WriteTextFile(root / "items/a b%.txt", "first");
    WriteTextFile(root / "items/folder/inner", "inner");

    const fileops::Outcome first =
        Run(Kind::Trash, {root / "items/a b%.txt", root / "items/folder"}, "");
    WriteTextFile(root / "items/a b%.txt", "second");
    const fileops::Outcome second = Run(Kind::Trash, {root / "items/a b%.txt"}, "");
    unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(first.failures.empty() && second.failures.empty());
    EXPECT_TRUE(NamesIn(root / "items").empty());
    const std::string trash = root / "data/Trash";
    EXPECT_EQ(ReadTextFile(trash + "/files/a b%.txt"), "first");
    EXPECT_EQ(ReadTextFile(trash + "/files/a b%.2.txt"), "second");
    EXPECT_EQ(ReadTextFile(trash + "/files/folder/inner"), "inner");
    const std::regex info("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    const std::string text = InfoFileOf(trash, "a b%.2.txt");
    ASSERT_TRUE(std::regex_match(text, match, info)) << text;
    const std::string encodedRoot = std::regex_replace(root.Path(), std::regex(" "), "%20");
    EXPECT_EQ(match[1].str(), encodedRoot + "/items/a%20b%25.txt");
    EXPECT_TRUE(std::regex_match(InfoFileOf(trash, "folder"), info));
    struct stat mode {};
    ::stat(trash.c_str(), &mode);
    EXPECT_EQ(mode.st_mode & 0777, 0700u);
}

TEST_F(FileOperation, TrashOnAnotherVolumeUsesThatVolumesTrashFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to mount a volume";
    const std::string uid = std::to_string(::getuid());
    enum class Shared { None, Sticky, NotSticky, Link };
    const struct {
        Shared shared;
        std::string expectedTrash;  // relative to the volume
    } cases[] = {
        {Shared::None, ".Trash-" + uid},
        {Shared::Sticky, ".Trash/" + uid},
        {Shared::NotSticky, ".Trash-" + uid},
        {Shared::Link, ".Trash-" + uid},
    };
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    for (const auto& c : cases) {
        OtherFileSystem volume(root / "volume", root.Path());
        if (!volume.Mounted()) GTEST_SKIP() << "cannot mount a volume";
        if (c.shared == Shared::Sticky || c.shared == Shared::NotSticky) {
            MakeFolders(volume.Path() + "/.Trash");
            ::chmod((volume.Path() + "/.Trash").c_str(), c.shared == Shared::Sticky ? 01777 : 0777);
        } else if (c.shared == Shared::Link) {
            MakeFolders(root / "elsewhere");
            ::chmod((root / "elsewhere").c_str(), 01777);
            MakeLink(root / "elsewhere", volume.Path() + "/.Trash");
        }
        MakeFolders(volume.Path() + "/docs");
        WriteTextFile(volume.Path() + "/docs/note.txt", "note");

        const fileops::Outcome outcome = Run(Kind::Trash, {volume.Path() + "/docs/note.txt"}, "");

        EXPECT_TRUE(outcome.failures.empty());
        const std::string trash = volume.Path() + "/" + c.expectedTrash;
        EXPECT_EQ(ReadTextFile(trash + "/files/note.txt"), "note") << c.expectedTrash;
        EXPECT_NE(InfoFileOf(trash, "note.txt").find("\nPath=docs/note.txt\n"), std::string::npos);
        EXPECT_FALSE(Exists(root / "data/Trash"));
        EXPECT_FALSE(Exists(root / "elsewhere/" + uid));
    }
    unsetenv("XDG_DATA_HOME");
}

TEST_F(FileOperation, AnItemNoTrashCanTakeStaysWhereItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to mount a volume";
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    OtherFileSystem volume(root / "volume", root.Path());
    if (!volume.Mounted()) GTEST_SKIP() << "cannot mount a volume";
    // Neither trash folder may be used: a link is never trusted as one.
    MakeFolders(root / "elsewhere");
    MakeLink(root / "elsewhere", volume.Path() + "/.Trash-" + std::to_string(::getuid()));
    WriteTextFile(volume.Path() + "/note.txt", "note");

    const fileops::Outcome outcome = Run(Kind::Trash, {volume.Path() + "/note.txt"}, "");
    unsetenv("XDG_DATA_HOME");

    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_TRUE(outcome.failures[0].starts_with("\"" + volume.Path() +
                                                "/note.txt\" cannot be moved to the trash"));
    EXPECT_EQ(ReadTextFile(volume.Path() + "/note.txt"), "note");
    EXPECT_TRUE(NamesIn(root / "elsewhere").empty());
}

// ---- delete ---------------------------------------------------------------------------------

TEST_F(FileOperation, DeleteRemovesLinksWithoutFollowingThemAndOpensReadOnlyFolders) {
    MakeTree(root / "tree");
    MakeFolders(root / "outside/folder");
    WriteTextFile(root / "outside/folder/precious", "keep");
    WriteTextFile(root / "outside/file", "keep");
    MakeLink(root / "outside/folder", root / "tree/sub/to-folder");
    MakeLink(root / "outside/file", root / "tree/to-file");
    MakeLink(root / "outside/folder", root / "top-link");
    const Snapshot outside = TakeSnapshot(root / "outside");

    const fileops::Outcome outcome = Run(Kind::Delete, {root / "tree", root / "top-link/"}, "");

    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"outside"});
    EXPECT_EQ(TakeSnapshot(root / "outside"), outside);
}

// The immutable flag stops even root: a deletion that really fails.
bool MakeImmutable(const std::string& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                       ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) ::close(fd);
    return done;
}

TEST_F(FileOperation, AnEntryThatCannotBeDeletedFailsAloneAndKeepsItsFolders) {
    MakeFolders(root / "tree/sub");
    WriteTextFile(root / "tree/sub/stuck.txt", "stuck");
    WriteTextFile(root / "tree/sub/free.txt", "free");
    WriteTextFile(root / "other.txt", "other");
    if (!MakeImmutable(root / "tree/sub/stuck.txt", true)) GTEST_SKIP() << "no immutable files here";

    const fileops::Outcome outcome = Run(Kind::Delete, {root / "tree", root / "other.txt"}, "");
    MakeImmutable(root / "tree/sub/stuck.txt", false);

    EXPECT_EQ(outcome.failures, std::vector<std::string>{"Cannot delete \"" + root / "tree/sub/stuck.txt" +
                                                         "\": Operation not permitted"});
    EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"tree"});
    EXPECT_EQ(NamesIn(root / "tree/sub"), std::vector<std::string>{"stuck.txt"});
}

}  // namespace
