/*
 * Runs the fileops engine on real folders: copy, move, link, delete and trash, with conflict
 * answers, progress, cancelling, faults injected between named engine steps, and loops and aliases
 * made with bind mounts, tmpfs mounts and resource limits. Each test builds entries under the
 * fixture's TempFolder, calls fileops::Run through the fixture's Run helper or with Callbacks of
 * its own, and compares Snapshot strings of folders before and after. Tests that need mounts
 * depend on kPrivateMounts, worked out once at static start-up, and skip when it is false. RAII
 * guards restore the umask, rlimits, signal handler and step hook on scope exit, and TearDown
 * empties the TempFolder with ClearFolder.
 */
#include "platform/shell/file_operation.h"
#include "platform/shell/file_operation_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <map>
#include <regex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

// The mounts of these tests live in a mount namespace of their own, made before any thread
// starts, so that a crash leaves none of them behind.
const bool kPrivateMounts = [] {
    // Needs root: CLONE_NEWNS gives the process its own mount table, and remounting / recursively
    // private keeps mounts made here from propagating to the parent namespace. If any step fails
    // the value is false and every mount-dependent test skips.
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

using fileops::ConflictAnswer;
using fileops::ConflictChoice;
using fileops::ConflictQuestion;
using fileops::Kind;

// Every entry under the folder, by relative path: type, content or link text, and mode.
using Snapshot = std::map<std::string, std::string>;

// A big file's content, told apart by its size and a hash: in full it would flood a failure.
std::string Summary(const std::string& content) {
    // Content up to 4096 bytes is kept as it is; a 256 KiB file becomes "262144 bytes, hash N".
    // Two such summaries are equal only when both the size and std::hash agree.
    if (content.size() <= 4096) return content;
    return std::to_string(content.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(content));
}

// Keys are paths relative to root. The root gets the key "" only when it is not a folder, so a
// folder's snapshot holds what is inside it but not the folder's own mode. lstat keeps links as
// links, and an entry that cannot be stat'ed is left out.
void AddToSnapshot(const std::string& root, const std::string& relative, Snapshot& snapshot) {
    const std::string path = relative.empty() ? root : root + "/" + relative;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    // Permission bits including setuid, setgid and sticky, written in decimal by to_string: 0750
    // becomes "488".
    const std::string mode = std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        // Records the link text, not what it points at, so dangling links and links to folders
        // snapshot like any other link.
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        snapshot[relative] = "link " + std::string(target, static_cast<std::size_t>(length));
    } else if (S_ISREG(info.st_mode)) {
        snapshot[relative] = "file " + mode + " " + Summary(ReadTextFile(path));
    } else if (S_ISDIR(info.st_mode)) {
        if (!relative.empty()) snapshot[relative] = "folder " + mode;
        // Names are gathered and the directory is closed before recursing, so only one DIR is open
        // at a time, however deep the tree. The map sorts the keys, so readdir order does not
        // matter.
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
        // Sockets, fifos and devices carry no mode or content in the snapshot.
        snapshot[relative] = "other";
    }
}

Snapshot TakeSnapshot(const std::string& root) {
    Snapshot snapshot;
    AddToSnapshot(root, "", snapshot);
    return snapshot;
}

// Top-level names only, in sorted order because they come from the map's keys; meant for folders,
// whose own entry is not in their snapshot.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [name, what] : TakeSnapshot(folder)) {
        if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
}

void MakeLink(const std::string& target, const std::string& link) {
    // A fatal assertion in a helper returns only from the helper, so a failed symlink is reported
    // and the caller goes on.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// The repeating alphabet makes the content non-zero and position-dependent: size 30 gives
// "abcdefghijklmnopqrstuvwxyzabcd".
void WriteBytes(const std::string& file, std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
    WriteTextFile(file, content);
}

// A small tree with the kinds of entries a copy has to keep apart; its name is not UTF-8.
void MakeTree(const std::string& root) {
    // sub/deeper is made read-only only after its file is written, because a user who is not root
    // cannot create a file in a 0555 folder. The relative, dangling and folder links must come
    // through a copy still as links.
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
    // error_code overloads keep every step from throwing; the folder itself stays, only its
    // contents go.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        // First pass: gives the owner full rights on each real folder so that remove_all can empty
        // read-only ones. Links are not touched, so folders outside reached through a link keep
        // their modes; the iterator does not follow directory links by default.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry.path(), error);
}

// Allows only a few more open descriptors than are open now.
class DescriptorLimit {
public:
    // Lowers only the soft limit, to the descriptors open now (one per entry of /proc/self/fd)
    // plus more. The hard limit is kept, so the destructor can raise the soft limit back.
    explicit DescriptorLimit(rlim_t more) {
        ::getrlimit(RLIMIT_NOFILE, &previous_);
        rlim_t open = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
        struct rlimit limit = previous_;
        limit.rlim_cur = open + more;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &previous_); }

private:
    struct rlimit previous_ {};
};

class TempUmask {
public:
    // umask returns the mask it replaces, which the destructor puts back.
    explicit TempUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~TempUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Files bigger than the limit cannot be written: a full disk, as the kernel reports it.
class FileSizeLimit {
public:
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG, whose text is "File too
    // large", instead of the signal ending the process. The old handler is saved here and restored
    // by the destructor.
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
        // A tmpfs of the given size only when private mounts are possible; only this path sets
        // Mounted, which tests that need a size cap or an unmount ask for.
        if (kPrivateMounts && ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            path_ = mountPoint;
            mounted_ = true;
            return;
        }
        // Fallback: mkdtemp fills the XXXXXX, and the folder is used only when /dev/shm has
        // another st_dev than besides. If neither works, path_ stays empty and Available is false.
        char pattern[] = "/dev/shm/kivro-test-XXXXXX";
        struct stat shm {}, here {};
        if (::stat("/dev/shm", &shm) == 0 && ::stat(besides.c_str(), &here) == 0 &&
            shm.st_dev != here.st_dev && ::mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
    }
    ~OtherFileSystem() {
        // MNT_DETACH unmounts even while the mount is busy, and the tmpfs contents go with it.
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        else if (!path_.empty()) {
            ClearFolder(path_);  // read-only folders in it may have been moved here
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    bool Available() const { return !path_.empty(); }
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// A bind mount of a folder, made visible at another path.
class BindMount {
public:
    BindMount(const std::string& folder, const std::string& mountPoint) : path_(mountPoint) {
        MakeFolders(mountPoint);
        // The mount point is created either way; mounted_ stays false when not root or when the
        // bind fails, and callers skip on that.
        mounted_ = kPrivateMounts && ::mount(folder.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

constexpr const char* kNeedsMounts = "needs root to mount in a private mount namespace";

class FileOperation : public testing::Test {
protected:
    void TearDown() override { ClearFolder(root.Path()); }

    // askConflict is installed only when answer is set, and each question is recorded before the
    // same answer is returned. With no answer there is no one to ask, which
    // WithoutAnyoneToAskConflictsAreSkipped relies on.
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

    // root / "name" yields a std::string path under the test's folder.
    TempFolder root;
    std::optional<ConflictAnswer> answer;
    std::vector<ConflictQuestion> questions;
};

// ---- names ----------------------------------------------------------------------------------

TEST_F(FileOperation, KeepBothNamesCountUpAndKeepTheExtension) {
    MakeFolders(root / "folder.d");
    MakeFolders(root / "plain");
    // "a (2).txt" already exists, so keeping both for a.txt has to go on to 3.
    for (const char* name : {"a.txt", "a (2).txt", "README", ".bashrc", "archive.tar.gz"}) {
        WriteTextFile(root / name, "");
    }
    // 251 + 4 = 255 bytes, the longest name most Linux file systems allow; adding " (2)" would
    // make 259, so KeepBothName has to shorten the stem while keeping the number and extension.
    const std::string longName = std::string(251, 'n') + ".txt";
    WriteTextFile(root / longName, "");

    // The extension starts at a file name's first dot ("archive.tar.gz" gives "archive
    // (2).tar.gz"), a leading dot does not start one (".bashrc (2)"), a folder gets the number at
    // the end ("folder.d (2)"), and a name that is still free gets " (2)" anyway.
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
    // A folder, a file and a link to a folder, each copied and moved: every one must arrive as the
    // same kind of entry with the same snapshot.
    const struct {
        Kind kind;
        std::string item;
    } cases[] = {
        {Kind::Copy, "tree"},         {Kind::Copy, "tree/top.txt"}, {Kind::Copy, "tree/folder-link"},
        {Kind::Move, "tree"},         {Kind::Move, "tree/top.txt"}, {Kind::Move, "tree/folder-link"},
    };
    // A 022 umask takes nothing from the tree's modes (0750, 0555 and the defaults), so the copy's
    // snapshot can equal the source's.
    const TempUmask mask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind == Kind::Copy ? "copy " : "move ") + c.item);
        // A TempFolder per case keeps leftovers apart; ClearFolder at the end removes the
        // read-only folder and the name that is not UTF-8.
        TempFolder here;
        MakeTree(here / "tree");
        MakeFolders(here / "target");
        const std::string source = here / c.item;
        // Taken before the run, as a move takes the source away.
        const Snapshot before = TakeSnapshot(source);
        const std::string name = source.substr(source.rfind('/') + 1);

        const fileops::Outcome outcome = Run(c.kind, {source}, here / "target");

        // gtest streams the message only when the expectation fails, so front() is read only from
        // a non-empty list.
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
        // Access time 1000000000 s, modification time 1200000000 s plus 500 ns; only the
        // modification time is checked, to the nanosecond.
        const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
        ::utimensat(AT_FDCWD, (root / name).c_str(), times, 0);

        // The outcome is not checked; the stat below does the checking.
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
    // Snapshot writes a link as "link <text>", so these compare each link's text with the absolute
    // source path.
    EXPECT_EQ(links.at("top.txt"), "link " + root / "tree/top.txt");
    EXPECT_EQ(links.at("sub"), "link " + root / "tree/sub");
}

TEST_F(FileOperation, AnItemCopiedIntoItsOwnFolderGetsAFreeNameWithoutAsking) {
    MakeTree(root / "tree");
    // Cancel would stop the run if anything were asked, so the empty questions list below proves
    // that no question was asked.
    answer = ConflictAnswer{ConflictChoice::Cancel, false};
    const Snapshot before = TakeSnapshot(root / "tree");

    // The first run makes "top (2).txt" and "sub (2)"; copying again with a trailing slash on the
    // target makes "top (3).txt"; moving an item into its own folder does nothing and reports
    // nothing.
    Run(Kind::Copy, {root / "tree/top.txt", root / "tree/sub"}, root / "tree");
    const fileops::Outcome again = Run(Kind::Copy, {root / "tree/top.txt"}, root / "tree/");
    const fileops::Outcome moved = Run(Kind::Move, {root / "tree/top.txt"}, root / "tree");

    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(again.made, std::vector<std::string>{root / "tree/top (3).txt"});
    EXPECT_TRUE(moved.failures.empty() && moved.made.empty());
    const Snapshot after = TakeSnapshot(root / "tree");
    // Snapshot strings carry mode and content, so this checks that the new copy keeps both.
    EXPECT_EQ(after.at("top (2).txt"), before.at("top.txt"));
    EXPECT_EQ(after.at("sub (2)/deeper/bad\xff.txt"), before.at("sub/deeper/bad\xff.txt"));
    EXPECT_EQ(after.at("top.txt"), before.at("top.txt"));
}

TEST_F(FileOperation, AFolderIsNeverCopiedOrMovedIntoItself) {
    MakeTree(root / "tree");
    MakeLink(root / "tree", root / "link-to-tree");
    const Snapshot before = TakeSnapshot(root.Path());
    for (const Kind kind : {Kind::Copy, Kind::Move}) {
        // The folder itself, a folder inside it, and a folder inside it reached through
        // link-to-tree.
        for (const std::string& target :
             {root / "tree", root / "tree/sub/deeper", root / "link-to-tree/sub"}) {
            const fileops::Outcome outcome = Run(kind, {root / "tree"}, target);
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_NE(outcome.failures[0].find("\"" + root / "tree\""), std::string::npos);
            EXPECT_NE(outcome.failures[0].find("inside itself"), std::string::npos);
            EXPECT_TRUE(outcome.made.empty());
        }
    }
    // Nothing under root changed, the link included.
    EXPECT_EQ(TakeSnapshot(root.Path()), before);
}

// A bind mount hides the loop from any comparison of paths.
TEST_F(FileOperation, AFolderIsNeverCopiedOrMovedIntoItselfThroughABindMount) {
    MakeTree(root / "tree");
    const Snapshot before = TakeSnapshot(root / "tree");
    // root/alias shows root/tree under another path, so the target is the source itself.
    const BindMount alias(root / "tree", root / "alias");
    if (!alias.Mounted()) GTEST_SKIP() << kNeedsMounts;
    for (const Kind kind : {Kind::Copy, Kind::Move}) {
        for (const std::string& target : {root / "alias", root / "alias/sub/deeper"}) {
            SCOPED_TRACE(target);
            const fileops::Outcome outcome = Run(kind, {root / "tree"}, target);
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_EQ(outcome.failures[0], std::string(kind == Kind::Copy ? "Cannot copy" : "Cannot move") +
                                               " \"" + root / "tree" + "\": a folder cannot be put inside itself");
            EXPECT_TRUE(outcome.made.empty());
        }
    }
    EXPECT_EQ(TakeSnapshot(root / "tree"), before);
}

// A folder mounted below itself is a tree without end; the copy takes the rest and names the
// loop, and so does a merge into a copy that has the same loop.
TEST_F(FileOperation, AFolderMountedInsideItselfIsCopiedAndMergedOnce) {
    MakeTree(root / "tree");
    const BindMount loop(root / "tree", root / "tree/sub/loop");
    if (!loop.Mounted()) GTEST_SKIP() << kNeedsMounts;
    MakeFolders(root / "target");
    // The loop is reported at its source path; everything else in the tree is copied.
    const std::vector<std::string> loopFailure{"Cannot copy \"" + root / "tree/sub/loop" +
                                               "\": a folder cannot be put inside itself"};

    const fileops::Outcome copied = Run(Kind::Copy, {root / "tree"}, root / "target");

    EXPECT_EQ(copied.failures, loopFailure);
    EXPECT_EQ(ReadTextFile(root / "target/tree/sub/deeper/bad\xff.txt"), "bytes");
    // The copy has no entry where the loop was.
    EXPECT_FALSE(Exists(root / "target/tree/sub/loop"));

    ::chmod((root / "target/tree/sub/deeper").c_str(), 0755);
    // The copy now has the same loop, and a Replace-for-all merge over it must stop there with the
    // same single failure and leave the copied files as they were.
    const BindMount copyLoop(root / "target/tree", root / "target/tree/sub/loop");
    answer = ConflictAnswer{ConflictChoice::Replace, true};
    const fileops::Outcome merged = Run(Kind::Copy, {root / "tree"}, root / "target");

    EXPECT_EQ(merged.failures, loopFailure);
    EXPECT_EQ(ReadTextFile(root / "target/tree/top.txt"), "top");
}

// Replace, chosen for an item that the target reaches through a link or a mount, must never
// give up the source for a copy of itself.
TEST_F(FileOperation, CopyingIntoAnAliasOfTheSourceFolderNeverDamagesTheSource) {
    // In every case target/tree is the source tree itself: through a link to its folder, through a
    // bind mount of its folder, or through a bind mount of the tree inside a plain folder.
    enum class Alias { LinkToParent, MountOfParent, MountOfItselfInTarget };
    const struct {
        Alias alias;
        const char* name;
    } cases[] = {
        {Alias::LinkToParent, "a link to its folder"},
        {Alias::MountOfParent, "a bind mount of its folder"},
        {Alias::MountOfItselfInTarget, "a bind mount of itself under its name"},
    };
    answer = ConflictAnswer{ConflictChoice::Replace, true};
    for (const auto& c : cases) {
        for (const Kind kind : {Kind::Copy, Kind::Move}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::Copy ? ", copying" : ", moving"));
            TempFolder here;
            MakeTree(here / "folder/tree");
            const Snapshot before = TakeSnapshot(here / "folder/tree");
            // Optional, so that only the mount cases mount, and reset can unmount before the
            // folder is cleared.
            std::optional<BindMount> mount;
            std::string target = here / "alias";
            if (c.alias == Alias::LinkToParent) {
                MakeLink(here / "folder", target);
            } else if (c.alias == Alias::MountOfParent) {
                mount.emplace(here / "folder", target);
            } else {
                // BindMount makes alias/tree as the mount point inside the plain folder alias.
                mount.emplace(here / "folder/tree", target + "/tree");
            }
            // GTEST_SKIP returns from the whole test, so later cases do not run; the folder is
            // cleared first, as on every other way out of this body.
            if (mount && !mount->Mounted()) {
                ClearFolder(here.Path());
                GTEST_SKIP() << kNeedsMounts;
            }

            const fileops::Outcome outcome = Run(kind, {here / "folder/tree"}, target);

            EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
            EXPECT_EQ(TakeSnapshot(here / "folder/tree"), before);
            // Unmounts first, so ClearFolder deals only with plain folders.
            mount.reset();
            ClearFolder(here.Path());
        }
    }
}

// Only a few folders are held open however deep the tree is, and the walk is no recursion.
TEST_F(FileOperation, ADeepTreeIsCopiedAndDeletedWithFewDescriptors) {
    constexpr int kDepth = 1000;
    MakeFolders(root / "tree");
    // Each level is opened relative to the one above and the one above is then closed, so the
    // builder never holds more than two descriptors.
    int folder = ::open((root / "tree").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < kDepth && folder >= 0; ++level) {
        ::mkdirat(folder, "d", 0755);
        const int deeper = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = deeper;
    }
    // A negative descriptor means some level could not be made or opened.
    ASSERT_GE(folder, 0);
    const int file = ::openat(folder, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::write(file, "bottom", 6), 6);
    ::close(file);
    ::close(folder);
    MakeFolders(root / "target");
    const Snapshot before = TakeSnapshot(root / "tree");

    fileops::Outcome copied, deleted;
    {
        // Forty descriptors above what is open now must be enough to copy and delete 1000 levels;
        // the scope ends before the snapshot, which needs no limit.
        const DescriptorLimit limit(40);
        copied = Run(Kind::Copy, {root / "tree"}, root / "target");
        // Delete takes no target, so it gets "".
        deleted = Run(Kind::Delete, {root / "tree"}, "");
    }

    EXPECT_TRUE(copied.failures.empty()) << copied.failures.front();
    EXPECT_TRUE(deleted.failures.empty()) << deleted.failures.front();
    EXPECT_EQ(TakeSnapshot(root / "target/tree"), before);
    EXPECT_FALSE(Exists(root / "tree"));
}

TEST_F(FileOperation, BadSourcesAndTargetsFailWithTheirNames) {
    MakeFolders(root / "target");
    // A missing source gives the errno text; a ".." component, a relative path and "/" are refused
    // as not naming an item; a move into a missing folder names the target.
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
    // The failed move left its source where it was.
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
        // 64 KiB lets the small files through and stops the 256 KiB one; the limit is lifted
        // before the checks below.
        const FileSizeLimit limit(64 * 1024);
        outcome = Run(Kind::Copy, {root / "tree"}, root / "target");
    }

    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0],
              "Cannot copy \"" + root / "tree/b-big.bin" + "\": File too large");
    // Neither part of the big file nor any temporary name is left in the target.
    EXPECT_EQ(NamesIn(root / "target/tree"),
              (std::vector<std::string>{"a-small.txt", "c-small.txt"}));
    EXPECT_EQ(TakeSnapshot(root / "tree"), before);
}

TEST_F(FileOperation, CancelStopsInsideABigFileAndRemovesItsPart) {
    WriteTextFile(root / "first.txt", "first");
    // 12 MiB (12 << 20 bytes), big enough to be reported part way through.
    WriteBytes(root / "big.bin", 12 << 20);
    WriteTextFile(root / "last.txt", "last");
    MakeFolders(root / "target");

    std::atomic<bool> cancel = false;
    std::uint64_t cancelledAt = 0;
    fileops::Callbacks callbacks;
    callbacks.cancel = &cancel;
    // Interval 0: progress is reported at every chance, so the cancel lands inside the big file.
    callbacks.progressInterval = std::chrono::milliseconds(0);
    callbacks.progress = [&](const fileops::Progress& progress) {
        // Cancels once, at the first report for big.bin with more than 5 bytes done.
        if (progress.current == root / "big.bin" && progress.bytesDone > 5 && !cancel) {
            cancelledAt = progress.bytesDone;
            cancel = true;
        }
    };
    const fileops::Outcome outcome = fileops::Run(
        {Kind::Copy, {root / "first.txt", root / "big.bin", root / "last.txt"}, root / "target"},
        callbacks);

    // Cancelling is not a failure; the part of big.bin is removed, last.txt is never started, and
    // only first.txt is listed as made.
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
    // The ten entries of the tree: the folder tree, top.txt, empty, sub, sub/inner.txt,
    // sub/deeper, its file and three links.
    EXPECT_EQ(last.itemsTotal, 10u);
    EXPECT_EQ(last.itemsDone, last.itemsTotal);
    // 3 + 5 + 5 = 13 bytes; the empty file and the links add nothing.
    EXPECT_EQ(last.bytesTotal, std::string("topinnerbytes").size());
    EXPECT_EQ(last.bytesDone, last.bytesTotal);
}

// ---- across file systems --------------------------------------------------------------------

TEST_F(FileOperation, MovesAcrossFileSystemsAsAWholeCopyThenRemovesTheSource) {
    OtherFileSystem other(root / "mnt", root.Path());
    if (!other.Available()) GTEST_SKIP() << "no second file system to move to";
    MakeTree(root / "tree");
    // Removing one of two hard links changes the other's change time; that is no change to keep.
    ASSERT_EQ(::link((root / "tree/top.txt").c_str(), (root / "tree/sub/hard-link").c_str()), 0);
    const Snapshot before = TakeSnapshot(root / "tree");

    const fileops::Outcome outcome = Run(Kind::Move, {root / "tree"}, other.Path());

    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    EXPECT_EQ(outcome.made, std::vector<std::string>{other.Path() + "/tree"});
    // The moved tree's snapshot, modes and link texts included, matches the source's.
    EXPECT_EQ(TakeSnapshot(other.Path() + "/tree"), before);
    EXPECT_FALSE(Exists(root / "tree"));
}

TEST_F(FileOperation, AMoveAcrossFileSystemsReplacesWhatTheUserChose) {
    OtherFileSystem other(root / "mnt", root.Path());
    if (!other.Available()) GTEST_SKIP() << "no second file system to move to";
    WriteTextFile(root / "a.txt", "new");
    WriteTextFile(other.Path() + "/a.txt", "old");
    // Replace without forAll: answers just this one conflict.
    answer = ConflictAnswer{ConflictChoice::Replace, false};

    const fileops::Outcome outcome = Run(Kind::Move, {root / "a.txt"}, other.Path());

    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(ReadTextFile(other.Path() + "/a.txt"), "new");
    // No temporary name or second file is left beside a.txt.
    EXPECT_EQ(NamesIn(other.Path()), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(Exists(root / "a.txt"));
}

TEST_F(FileOperation, AFailedOrCancelledMoveAcrossFileSystemsLeavesTheSourceWhole) {
    for (const bool cancelling : {false, true}) {
        SCOPED_TRACE(cancelling ? "cancelled" : "disk full");
        // 128 KiB is too small for the 512 KiB file; 64 MiB holds the 12 MiB file the cancel pass
        // interrupts.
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
            // Cancels once z.bin has more than 4 bytes copied, that is, in the middle of it.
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
        // Nothing made, the source untouched and the other file system empty: a failed or
        // cancelled move also takes back the part it had copied.
        EXPECT_TRUE(outcome.made.empty());
        EXPECT_EQ(TakeSnapshot(root / "tree"), before);
        EXPECT_TRUE(NamesIn(other.Path()).empty());
    }
}

// Each change comes right after the item it touches was copied, from the progress report,
// which the engine sends on its own thread between two steps.
TEST_F(FileOperation, AMoveAcrossFileSystemsKeepsWhatChangedAfterItWasCopied) {
    enum class Change { Append, SaveByRename, NewEntry };
    const struct {
        Change change;
        std::string changed;   // relative to the tree
        std::string content;   // of the changed item afterwards
        std::string reason;
    } cases[] = {
        {Change::Append, "a.txt", "old\nadded", "it changed after it was copied"},
        {Change::SaveByRename, "a.txt", "saved", "it changed after it was copied"},
        {Change::NewEntry, "sub/new.txt", "new", "it appeared while being moved"},
    };
    // A fresh other file system per case; the source tree is cleared at the end of each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed + " becomes " + c.content);
        OtherFileSystem other(root / "mnt", root.Path());
        if (!other.Available()) GTEST_SKIP() << "no second file system to move to";
        MakeFolders(root / "tree/sub");
        WriteTextFile(root / "tree/a.txt", "old\n");
        WriteTextFile(root / "tree/sub/b.txt", "b");
        WriteBytes(root / "tree/z.bin", 64 * 1024);
        // The copy of a.txt takes this time last, once its bytes are all there.
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, (root / "tree/a.txt").c_str(), times, 0);
        const std::string copy = other.Path() + "/tree";
        // The copy's mtime equals 1000000000 only once the engine has set it, that is, once
        // a.txt's copy is whole.
        const auto copiedWhole = [&] {
            struct stat info {};
            return ::stat((copy + "/a.txt").c_str(), &info) == 0 && info.st_mtim.tv_sec == 1000000000;
        };
        bool changed = false;
        fileops::Callbacks callbacks;
        callbacks.progressInterval = std::chrono::milliseconds(0);
        // Makes its change once, at the first report after the condition holds.
        callbacks.progress = [&](const fileops::Progress&) {
            if (changed) return;
            // The new file appears in the source's sub as soon as the copy of sub exists, so it is
            // newer than the copy of sub.
            if (c.change == Change::NewEntry && Exists(copy + "/sub")) {
                WriteTextFile(root / "tree/sub/new.txt", "new");
                changed = true;
            } else if (c.change != Change::NewEntry && copiedWhole()) {
                if (c.change == Change::Append) {
                    std::ofstream(root / "tree/a.txt", std::ios::app) << "added";
                } else {
                    WriteTextFile(root / "tree/a.txt.saving", "saved");
                    std::filesystem::rename(root / "tree/a.txt.saving", root / "tree/a.txt");
                }
                changed = true;
            }
        };

        const fileops::Outcome outcome =
            fileops::Run({Kind::Move, {root / "tree"}, other.Path()}, callbacks);

        // Without the change the checks below would prove nothing.
        ASSERT_TRUE(changed);
        EXPECT_EQ(outcome.failures, std::vector<std::string>{"Cannot move \"" + root / "tree/" +
                                                             c.changed + "\": " + c.reason +
                                                             (c.change == Change::NewEntry ? ", so it was kept" : ", so it was kept and the moved copy is the earlier one")});
        // The changed item stays at its source with its new content.
        EXPECT_EQ(ReadTextFile(root / "tree/" + c.changed), c.content);
        EXPECT_EQ(ReadTextFile(copy + "/a.txt"), "old\n");
        EXPECT_EQ(ReadTextFile(copy + "/sub/b.txt"), "b");
        // What did not change is moved: z.bin leaves the source.
        EXPECT_FALSE(Exists(root / "tree/z.bin"));
        // With the new entry, a.txt is moved off; with a.txt changed, sub is moved off whole.
        EXPECT_FALSE(Exists(root / (c.change == Change::NewEntry ? "tree/a.txt" : "tree/sub")));
        ClearFolder(root.Path());
    }
}

// ---- faults between the steps of a copy and of a move --------------------------------------

// Puts one fault at one named step of the engine, once.
class FaultAtStep {
public:
    // Installs a process-wide hook with SetStepHookForTests. It fires once, at the first call for
    // the given step and, when source is not empty, for that item; it captures this, so the object
    // must stay where it is while the hook is set.
    FaultAtStep(fileops::Step step, std::string source, std::function<void()> fault) {
        fileops::SetStepHookForTests([=, this](fileops::Step at, const std::string& item) {
            if (fired_ || at != step || (!source.empty() && item != source)) return;
            fired_ = true;
            fault();
        });
    }
    // Removes the hook, so later tests run without it.
    ~FaultAtStep() { fileops::SetStepHookForTests(nullptr); }
    bool Fired() const { return fired_; }

private:
    bool fired_ = false;
};

// The name a replacing copy has while it is made.
std::string TemporaryIn(const std::string& folder) {
    // The first top-level name with the engine's temporary prefix, or "" when there is none.
    for (const std::string& name : NamesIn(folder)) {
        if (name.starts_with(".kivro-")) return folder + "/" + name;
    }
    return {};
}

// Written under another name and renamed over, so the path then names a different file holding
// "other".
void ReplaceWithOtherFile(const std::string& path) {
    WriteTextFile(path + ".other", "other");
    std::filesystem::rename(path + ".other", path);
}

// Writes 64 KiB blocks until a write fails, which on the small tmpfs is when it is full.
void FillDisk(const std::string& folder) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(64 * 1024, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    ::close(fd);
}

// Whatever happens to the copy while it is made, nothing is lost: each item is whole in the
// target or still whole at its source, a copy that is not whole is reported, and only what is
// there is listed as made.
TEST_F(FileOperation, FaultsWhileCopyingOrMovingNeverLoseTheSource) {
    using fileops::Step;
    // A copy cut to nothing or to half while it is written goes on being written where its
    // writer stood: it ends at its full size, with a hole where the bytes were.
    enum class Fault { RemoveCopy, ReplaceCopy, CutCopyShort, CutCopyToHalf, RenameCopyAway,
                       ChangeSource, Unmount, FillDisk };
    // The source item, and the old file of its name the target holds, if any.
    enum class Setup { Tree, FileOverOldFile, TreeOverOldFile, BigFile };
    // One case per fault: which operation, which layout, at which step and item the fault fires,
    // what it does, to which path, and which source item the failure must name.
    const struct {
        const char* what;
        Kind kind;
        Setup setup;
        Step step;
        std::string when;  // the source item the step is about; empty: the first one
        Fault fault;
        std::string on;    // the item hurt, relative to the target (a tree replacing a file: to
                           // its temporary copy; empty: that copy) or to the source folder
        std::string told;  // the source item whose copy the failure tells is gone or changed
    } cases[] = {
        {"move: a file's copy removed", Kind::Move, Setup::Tree, Step::FileCopied,
         "tree/sub/b.txt", Fault::RemoveCopy, "tree/sub/b.txt", "tree/sub/b.txt"},
        {"move: a file's copy replaced", Kind::Move, Setup::Tree, Step::FileCopied,
         "tree/sub/b.txt", Fault::ReplaceCopy, "tree/sub/b.txt", "tree/sub/b.txt"},
        {"move: a file's copy cut short", Kind::Move, Setup::Tree, Step::FileCopied, "tree/a.txt",
         Fault::CutCopyShort, "tree/a.txt", "tree/a.txt"},
        {"move: a source file changed", Kind::Move, Setup::Tree, Step::FileCopied, "tree/a.txt",
         Fault::ChangeSource, "tree/a.txt", ""},
        {"move: the copy of a folder removed", Kind::Move, Setup::Tree, Step::FolderCopied,
         "tree/sub", Fault::RemoveCopy, "tree/sub", "tree/sub"},
        // What is copied after it goes into a folder that is gone, and fails.
        {"move: the whole copy removed while a file is copied", Kind::Move, Setup::Tree,
         Step::FileCopied, "tree/a.txt", Fault::RemoveCopy, "tree", ""},
        {"move: the whole copy removed once made", Kind::Move, Setup::Tree, Step::CopyMade,
         "tree", Fault::RemoveCopy, "tree", "tree"},
        {"move: the copy renamed away", Kind::Move, Setup::Tree, Step::CopyPlaced, "tree",
         Fault::RenameCopyAway, "tree", "tree"},
        {"move: the copy's file system unmounted", Kind::Move, Setup::Tree, Step::CopyMade,
         "tree", Fault::Unmount, "", "tree"},
        {"move: the disk full", Kind::Move, Setup::Tree, Step::FileCopied, "", Fault::FillDisk,
         "", ""},
        {"move: a file's copy cut to nothing while it is written", Kind::Move, Setup::BigFile,
         Step::ChunkWritten, "big.bin", Fault::CutCopyShort, "big.bin", "big.bin"},
        {"move: a file's copy cut to half while it is written", Kind::Move, Setup::BigFile,
         Step::ChunkWritten, "big.bin", Fault::CutCopyToHalf, "big.bin", "big.bin"},
        {"move replacing: the temporary copy removed", Kind::Move, Setup::FileOverOldFile,
         Step::CopyMade, "file.txt", Fault::RemoveCopy, "", "file.txt"},
        {"move replacing: the temporary copy replaced", Kind::Move, Setup::FileOverOldFile,
         Step::CopyMade, "file.txt", Fault::ReplaceCopy, "", "file.txt"},
        {"move replacing: the placed copy removed", Kind::Move, Setup::FileOverOldFile,
         Step::CopyPlaced, "file.txt", Fault::RemoveCopy, "file.txt", "file.txt"},
        {"copy replacing: the temporary copy replaced", Kind::Copy, Setup::FileOverOldFile,
         Step::CopyMade, "file.txt", Fault::ReplaceCopy, "", "file.txt"},
        {"copy replacing: a file inside the temporary copy removed", Kind::Copy,
         Setup::TreeOverOldFile, Step::FileCopied, "tree/sub/b.txt", Fault::RemoveCopy,
         "sub/b.txt", "tree/sub/b.txt"},
        {"copy: the disk full", Kind::Copy, Setup::Tree, Step::FileCopied, "", Fault::FillDisk,
         "", ""},
        {"copy: a file's copy removed", Kind::Copy, Setup::Tree, Step::FileCopied,
         "tree/sub/b.txt", Fault::RemoveCopy, "tree/sub/b.txt", "tree/sub/b.txt"},
        {"copy: a file's copy replaced", Kind::Copy, Setup::Tree, Step::FileCopied,
         "tree/sub/b.txt", Fault::ReplaceCopy, "tree/sub/b.txt", "tree/sub/b.txt"},
        {"copy: a file's copy cut short", Kind::Copy, Setup::Tree, Step::FileCopied, "tree/a.txt",
         Fault::CutCopyShort, "tree/a.txt", "tree/a.txt"},
        {"copy: a file's copy cut to nothing while it is written", Kind::Copy, Setup::BigFile,
         Step::ChunkWritten, "big.bin", Fault::CutCopyShort, "big.bin", "big.bin"},
        {"copy: a file's copy cut to half while it is written", Kind::Copy, Setup::BigFile,
         Step::ChunkWritten, "big.bin", Fault::CutCopyToHalf, "big.bin", "big.bin"},
        {"copy: the copy of a folder removed", Kind::Copy, Setup::Tree, Step::FolderCopied,
         "tree/sub", Fault::RemoveCopy, "tree/sub", "tree/sub"},
        {"copy: the whole copy removed while a file is copied", Kind::Copy, Setup::Tree,
         Step::FileCopied, "tree/a.txt", Fault::RemoveCopy, "tree", "tree"},
        {"copy: the copy renamed away", Kind::Copy, Setup::Tree, Step::FolderCopied, "tree",
         Fault::RenameCopyAway, "tree", "tree"},
        {"copy: the copy's file system unmounted", Kind::Copy, Setup::Tree, Step::FolderCopied,
         "tree", Fault::Unmount, "", "tree"},
    };
    // Replace for all: the replacing layouts replace without a prompt, and the others never
    // conflict.
    answer = ConflictAnswer{ConflictChoice::Replace, true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Unmounting and filling the disk need a real tmpfs; the /dev/shm fallback cannot give
        // either.
        const bool needsMount = c.fault == Fault::Unmount || c.fault == Fault::FillDisk;
        OtherFileSystem other(root / "mnt", root.Path(), "16m");
        // These cases are passed over with continue rather than GTEST_SKIP, so the other cases
        // still run.
        if (!other.Available() || (needsMount && !other.Mounted())) {
            ClearFolder(root.Path());
            continue;
        }
        const std::string from = root / "from";
        const std::string into = other.Path();
        std::string item = "tree";
        MakeFolders(from);
        // Three layouts: file.txt holding "new", a 6 MiB big.bin, or a tree of four files in two
        // folders.
        if (c.setup == Setup::FileOverOldFile) {
            item = "file.txt";
            WriteTextFile(from + "/file.txt", "new");
        } else if (c.setup == Setup::BigFile) {
            item = "big.bin";
            WriteBytes(from + "/big.bin", 6 << 20);
        } else {
            MakeFolders(from + "/tree/sub");
            WriteTextFile(from + "/tree/a.txt", "a");
            WriteTextFile(from + "/tree/sub/b.txt", "b");
            WriteTextFile(from + "/tree/sub/c.txt", "c");
            WriteTextFile(from + "/tree/z.txt", "z");
        }
        const bool replacing =
            c.setup == Setup::FileOverOldFile || c.setup == Setup::TreeOverOldFile;
        // For a replacing layout the target already has a file "old" under the item's name; for
        // TreeOverOldFile that is a file named tree.
        if (replacing) WriteTextFile(into + "/" + item, "old");
        Snapshot before = TakeSnapshot(from);
        // An empty when lets the fault fire at the first report of the step, whatever the item.
        const FaultAtStep fault(c.step, c.when.empty() ? "" : from + "/" + c.when, [&] {
            // An empty on means the temporary copy itself; for a tree over an old file, on is a
            // path inside that temporary copy; otherwise it is a path in the target.
            const std::string copy = c.on.empty() ? TemporaryIn(into)
                                     : c.setup == Setup::TreeOverOldFile
                                         ? TemporaryIn(into) + "/" + c.on
                                         : into + "/" + c.on;
            switch (c.fault) {
                case Fault::RemoveCopy: std::filesystem::remove_all(copy); break;
                case Fault::ReplaceCopy: ReplaceWithOtherFile(copy); break;
                case Fault::CutCopyShort: ::truncate(copy.c_str(), 0); break;
                case Fault::CutCopyToHalf:
                    ::truncate(copy.c_str(),
                               static_cast<off_t>(std::filesystem::file_size(copy) / 2));
                    break;
                case Fault::RenameCopyAway: std::filesystem::rename(copy, copy + "-elsewhere"); break;
                case Fault::ChangeSource:
                    std::ofstream(from + "/" + c.on, std::ios::app) << "+";
                    // The lambda holds before by reference, so the check below expects the source
                    // as the fault left it.
                    before = TakeSnapshot(from);
                    break;
                case Fault::Unmount: ::umount2(into.c_str(), MNT_DETACH); break;
                case Fault::FillDisk: FillDisk(into); break;
            }
        });

        const fileops::Outcome outcome = Run(c.kind, {from + "/" + item}, into);

        ASSERT_TRUE(fault.Fired());
        // Keys are relative, and both snapshots name the item the same way, e.g. "tree/a.txt", so
        // before can be looked up in copied and left.
        const Snapshot copied = TakeSnapshot(into);
        const Snapshot left = TakeSnapshot(from);
        bool copyWhole = true;
        // Each source entry is either whole in the target or still whole at its source; a missing
        // entry shows as "nothing" in the failure message.
        for (const auto& [path, what] : before) {
            const auto copy = copied.find(path);
            if (copy != copied.end() && copy->second == what) continue;
            copyWhole = false;
            EXPECT_EQ(left.count(path) ? left.at(path) : "nothing", what) << path;
        }
        // Any entry not whole in the target must have been reported.
        if (!copyWhole) {
            EXPECT_FALSE(outcome.failures.empty());
        }
        // Nothing is listed as made unless it is there.
        for (const std::string& made : outcome.made) {
            EXPECT_TRUE(Exists(made)) << made;
        }
        // The failure must name the source item and its copy; the wording after the copy's name
        // differs between plain copies and the rest.
        if (!c.told.empty()) {
            const std::string told = std::string("Cannot ") + (c.kind == Kind::Move ? "move" : "copy") +
                                     " \"" + from + "/" + c.told + "\": its copy \"";
            // Only a move or a replacing copy has something that follows from it.
            const std::string gone = c.kind == Kind::Copy && !replacing
                                         ? "\" is gone or was changed after it was made"
                                         : "\" is gone or was changed, so ";
            EXPECT_TRUE(std::any_of(outcome.failures.begin(), outcome.failures.end(),
                                    [&](const std::string& failure) {
                                        return failure.starts_with(told) &&
                                               failure.find(gone) != std::string::npos;
                                    }))
                << testing::PrintToString(outcome.failures);
        }
        if (c.setup == Setup::TreeOverOldFile && !copyWhole) {
            // The old file gives way to a whole new folder only.
            const std::string now = copied.count(item) ? copied.at(item) : "nothing";
            EXPECT_TRUE(now.ends_with(" old")) << now;
        }
        if (c.setup == Setup::FileOverOldFile && c.step == Step::CopyMade) {
            // The old file gives way to the whole new one only.
            const std::string now = copied.count("file.txt") ? copied.at("file.txt") : "nothing";
            EXPECT_TRUE(now.ends_with(" old") || now.ends_with(" new")) << now;
        }
        ClearFolder(root.Path());
    }
}

// A file of 1 GiB with no data at all, and one of 10 GiB with 4 KiB of data in the middle, fit
// a file system of 55 MB as they fit their own.
TEST_F(FileOperation, HolesInAFileStayHolesInItsCopy) {
    // 55 MB: far too small for 11 GiB unless the holes stay holes.
    OtherFileSystem small(root / "small", root.Path(), "55m");
    // A size cap needs the tmpfs, so the /dev/shm fallback does not do.
    if (!small.Mounted()) GTEST_SKIP() << kNeedsMounts;
    const struct {
        std::string name;
        off_t size, dataAt;
    } cases[] = {
        {"empty.img", off_t{1} << 30, -1},
        {"mostly-holes.img", off_t{10} << 30, off_t{5} << 30},
    };
    const std::string data(4096, 'd');
    std::vector<std::string> sources;
    for (const auto& c : cases) {
        const int fd = ::open((root / c.name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        // ftruncate sets the full size without writing, leaving the whole file a hole.
        ASSERT_EQ(::ftruncate(fd, c.size), 0);
        if (c.dataAt >= 0) {
            // 4 KiB of data at 5 GiB in the 10 GiB file.
            ASSERT_EQ(::pwrite(fd, data.data(), data.size(), c.dataAt), 4096);
        }
        ::close(fd);
        sources.push_back(root / c.name);
    }

    const fileops::Outcome outcome = Run(Kind::Copy, sources, small.Path());

    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = small.Path() + "/" + c.name;
        struct stat info {};
        ASSERT_EQ(::stat(copy.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, c.size);
        // st_blocks counts 512-byte units, so this caps what each copy takes on disk at 1 MiB.
        EXPECT_LE(info.st_blocks * 512, 1 << 20);
        if (c.dataAt < 0) continue;
        // Reads 4098 bytes from one byte before the data: a zero, the 4096 data bytes, then a
        // zero, so the data is at the right offset with holes on both sides.
        std::string read(data.size() + 2, '\0');
        const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::pread(fd, read.data(), read.size(), c.dataAt - 1), static_cast<ssize_t>(read.size()));
        ::close(fd);
        EXPECT_EQ(read, std::string(1, '\0') + data + std::string(1, '\0'));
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

// Files only, with what they hold; folders and links are left out.
Contents FilesIn(const std::string& folder) {
    Contents contents;
    for (const auto& [name, what] : TakeSnapshot(folder)) {
        if (what.starts_with("file")) contents[name] = ReadTextFile(folder + "/" + name);
    }
    return contents;
}

TEST_F(Conflicts, EachChoiceDoesWhatItSays) {
    const Contents old = {{"a.txt", "old a"}, {"d/keep.txt", "keep"}, {"d/x.txt", "old x"}};
    // Replace one by one asks three times: a.txt, the folder d, then d/x.txt inside the merge.
    // Skip asks twice, since skipping d skips all of it. KeepBoth for all adds "a (2).txt" and a
    // whole "d (2)". Cancel stops at the first question.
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
            // The choice shows as its enum number.
            SCOPED_TRACE(std::to_string(static_cast<int>(c.answer.choice)) +
                         (c.answer.forAll ? " for all" : "") +
                         (kind == Kind::Move ? " moving" : " copying"));
            // Each case starts from the layout SetUp makes, with no questions recorded.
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
            // A move with Replace or KeepBoth takes both sources; Skip and Cancel leave them.
            const bool allMoved = kind == Kind::Move && c.answer.choice != ConflictChoice::Skip &&
                                  c.answer.choice != ConflictChoice::Cancel;
            EXPECT_EQ(Exists(root / "source/a.txt"), !allMoved);
            EXPECT_EQ(Exists(root / "source/d"), !allMoved);
        }
    }
}

TEST_F(Conflicts, QuestionsNameBothItemsAndTheirKinds) {
    // Skip: the run asks once for a.txt and once for d, and nothing deeper.
    answer = ConflictAnswer{ConflictChoice::Skip, false};
    Run(Kind::Copy, {root / "source/a.txt", root / "source/d"}, root / "target");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].source, root / "source/a.txt");
    EXPECT_EQ(questions[0].target, root / "target/a.txt");
    EXPECT_FALSE(questions[0].sourceIsFolder || questions[0].targetIsFolder);
    EXPECT_TRUE(questions[1].sourceIsFolder && questions[1].targetIsFolder);
}

// With answer unset no one is asked, so both conflicts are skipped; y.txt is not copied, as
// skipping d skips all of it.
TEST_F(Conflicts, WithoutAnyoneToAskConflictsAreSkipped) {
    const fileops::Outcome outcome =
        Run(Kind::Copy, {root / "source/a.txt", root / "source/d"}, root / "target");
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
    EXPECT_FALSE(Exists(root / "target/d/y.txt"));
    EXPECT_TRUE(outcome.made.empty());
}

TEST_F(Conflicts, AReplaceThatFailsKeepsTheOldFile) {
    // 256 KiB under a 64 KiB limit: the replacing copy cannot be finished.
    WriteBytes(root / "source/a.txt", 256 * 1024);
    answer = ConflictAnswer{ConflictChoice::Replace, true};
    fileops::Outcome outcome;
    {
        const FileSizeLimit limit(64 * 1024);
        outcome = Run(Kind::Copy, {root / "source/a.txt"}, root / "target");
    }
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
    // No temporary name is left beside the old file.
    EXPECT_EQ(NamesIn(root / "target"), (std::vector<std::string>{"a.txt", "d"}));
}

// A file from other replaces the folder d, and a folder from other replaces the file a.txt.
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
    // The move pass took other/d away.
    EXPECT_FALSE(Exists(root / "other/d"));
}

// ---- trash ----------------------------------------------------------------------------------

std::string InfoFileOf(const std::string& trash, const std::string& name) {
    // The record of a trashed name, at info/<name>.trashinfo.
    return ReadTextFile(trash + "/info/" + name + ".trashinfo");
}

TEST_F(FileOperation, TrashTakesItemsIntoTheHomeTrashWithTheirInfo) {
    // The home trash is then data/Trash under root.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    MakeFolders(root / "items/folder");
    WriteTextFile(root / "items/a b%.txt", "first");
    WriteTextFile(root / "items/folder/inner", "inner");

    const fileops::Outcome first =
        Run(Kind::Trash, {root / "items/a b%.txt", root / "items/folder"}, "");
    WriteTextFile(root / "items/a b%.txt", "second");
    // Trashing the same name again gives "a b%.2.txt": the number goes before the extension.
    const fileops::Outcome second = Run(Kind::Trash, {root / "items/a b%.txt"}, "");
    // Unset before any ASSERT could return with it still set.
    unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(first.failures.empty() && second.failures.empty());
    EXPECT_TRUE(NamesIn(root / "items").empty());
    const std::string trash = root / "data/Trash";
    EXPECT_EQ(ReadTextFile(trash + "/files/a b%.txt"), "first");
    EXPECT_EQ(ReadTextFile(trash + "/files/a b%.2.txt"), "second");
    EXPECT_EQ(ReadTextFile(trash + "/files/folder/inner"), "inner");
    // A header, a Path line and a DeletionDate to the second, each line ended by a newline and
    // nothing more.
    const std::regex info("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    const std::string text = InfoFileOf(trash, "a b%.2.txt");
    ASSERT_TRUE(std::regex_match(text, match, info)) << text;
    // Spaces in root's own path are encoded too: a blank becomes %20 and % becomes %25.
    const std::string encodedRoot = std::regex_replace(root.Path(), std::regex(" "), "%20");
    EXPECT_EQ(match[1].str(), encodedRoot + "/items/a%20b%25.txt");
    EXPECT_TRUE(std::regex_match(InfoFileOf(trash, "folder"), info));
    struct stat mode {};
    ::stat(trash.c_str(), &mode);
    // The home trash folder is made for its owner only.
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
        // A fresh tmpfs per case, unmounted at the end of each.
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
        // On a volume the record's Path is relative to the volume's top.
        EXPECT_NE(InfoFileOf(trash, "note.txt").find("\nPath=docs/note.txt\n"), std::string::npos);
        // Neither the home trash nor the folder behind the link is touched.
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
    // The item stays in place, whole.
    EXPECT_EQ(ReadTextFile(volume.Path() + "/note.txt"), "note");
    EXPECT_TRUE(NamesIn(root / "elsewhere").empty());
}

// Trashing an item of the trash again would leave its record pointing at nothing, and give it a
// record pointing into the trash; deleting it takes its record along, and only that.
TEST_F(FileOperation, ItemsInATrashAreNotTrashedAgainAndDeleteTakesTheirRecordAlong) {
    // Builds the same trash in two places: the home trash and a .Trash-<uid> folder, each with
    // records for file9.txt, file9.2.txt and folder.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    const std::string home = root / "data/Trash";
    const std::string volume = root / ("volume/.Trash-" + std::to_string(::getuid()));
    for (const std::string& trash : {home, volume}) {
        MakeFolders(trash + "/files/folder");
        MakeFolders(trash + "/info");
        for (const char* name : {"file9.txt", "file9.2.txt", "folder"}) {
            WriteTextFile(trash + "/info/" + name + ".trashinfo",
                          std::string("[Trash Info]\nPath=/home/") + name + "\n");
        }
        WriteTextFile(trash + "/files/file9.txt", "nine");
        WriteTextFile(trash + "/files/file9.2.txt", "another nine");
        WriteTextFile(trash + "/files/folder/inner.txt", "inner");
    }
    // One item is reached through this link, so a trash must be recognised after the path is
    // resolved.
    MakeLink(home + "/files", root / "link-to-trash");
    const std::vector<std::string> items = {home + "/files/file9.txt", root / "link-to-trash/folder/inner.txt",
                                            volume + "/files/file9.txt"};
    const Snapshot homeBefore = TakeSnapshot(home), volumeBefore = TakeSnapshot(volume);

    const fileops::Outcome trashed = Run(Kind::Trash, items, "");

    std::vector<std::string> refusals;
    for (const std::string& item : items) {
        // The refusals come in item order and quote each item as it was given, the link path
        // included.
        refusals.push_back("\"" + item + "\" cannot be moved to the trash: it is in the trash already");
    }
    EXPECT_EQ(trashed.failures, refusals);
    // Nor is the trash itself, nor its files or info folder.
    std::vector<std::string> trashFolders;
    for (const std::string& trash : {home, volume}) {
        // The trash folder, its files folder, and its info folder given with a trailing slash.
        for (const std::string& folder : {trash, trash + "/files", trash + "/info/"}) {
            trashFolders.push_back(folder);
        }
    }
    const fileops::Outcome trashFoldersTrashed = Run(Kind::Trash, trashFolders, "");
    refusals.clear();
    for (const std::string& folder : trashFolders) {
        // Trailing slashes are dropped from the quoted name: ".../info/" is quoted as ".../info".
        refusals.push_back("\"" + folder.substr(0, folder.find_last_not_of('/') + 1) +
                           "\" cannot be moved to the trash: it is part of the trash itself");
    }
    EXPECT_EQ(trashFoldersTrashed.failures, refusals);
    EXPECT_EQ(TakeSnapshot(home), homeBefore);
    EXPECT_EQ(TakeSnapshot(volume), volumeBefore);

    const fileops::Outcome deleted = Run(Kind::Delete, items, "");
    unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(deleted.failures.empty()) << deleted.failures.front();
    for (const std::string& trash : {home, volume}) {
        SCOPED_TRACE(trash);
        // file9.txt and its record are gone, while file9.2.txt and its record stay; folder keeps
        // its record, as only a file inside it was deleted.
        EXPECT_EQ(NamesIn(trash + "/files"), (std::vector<std::string>{"file9.2.txt", "folder"}));
        EXPECT_EQ(NamesIn(trash + "/info"),
                  (std::vector<std::string>{"file9.2.txt.trashinfo", "folder.trashinfo"}));
    }
    // inner.txt was deleted through the link, so the home trash's folder is empty.
    EXPECT_TRUE(NamesIn(home + "/files/folder").empty());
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

    // The trailing slash on top-link must not make the delete follow the link into outside/folder.
    const fileops::Outcome outcome = Run(Kind::Delete, {root / "tree", root / "top-link/"}, "");

    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"outside"});
    EXPECT_EQ(TakeSnapshot(root / "outside"), outside);
}

// As "rm --one-file-system": a file system mounted inside a folder, or another folder bound
// there, is not emptied with it.
TEST_F(FileOperation, DeleteAndTrashLeaveWhatIsMountedInsideTheFolder) {
    for (const Kind kind : {Kind::Delete, Kind::Trash}) {
        SCOPED_TRACE(kind == Kind::Delete ? "delete" : "trash");
        MakeFolders(root / "victim/own");
        WriteTextFile(root / "victim/own/file.txt", "own");
        MakeFolders(root / "elsewhere");
        WriteTextFile(root / "elsewhere/bound.txt", "bound");
        // A tmpfs at victim/m and a bind mount of elsewhere at victim/b, both inside the folder to
        // remove.
        OtherFileSystem mounted(root / "victim/m", root.Path());
        const BindMount bound(root / "elsewhere", root / "victim/b");
        if (!mounted.Mounted() || !bound.Mounted()) GTEST_SKIP() << kNeedsMounts;
        MakeFolders(root / "victim/m/sub");
        WriteTextFile(root / "victim/m/precious.txt", "precious");
        WriteTextFile(root / "victim/m/sub/x.txt", "x");
        const Snapshot inside = TakeSnapshot(root / "victim/m");
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);

        fileops::Outcome outcome = Run(kind, {root / "victim"}, "");
        unsetenv("XDG_DATA_HOME");

        EXPECT_EQ(TakeSnapshot(root / "victim/m"), inside);
        EXPECT_EQ(ReadTextFile(root / "elsewhere/bound.txt"), "bound");
        if (kind == Kind::Delete) {
            // Sorted, so the order the two are reported in does not matter.
            std::sort(outcome.failures.begin(), outcome.failures.end());
            const std::string left = "\": another file system is mounted there, so it was left";
            EXPECT_EQ(outcome.failures, (std::vector<std::string>{
                "Cannot delete \"" + root / "victim/b" + left,
                "Cannot delete \"" + root / "victim/m" + left}));
            // The folder's own files are deleted; only the two mount points are left.
            EXPECT_EQ(NamesIn(root / "victim"), (std::vector<std::string>{"b", "m"}));
        } else {
            // Trash refuses the folder as a whole, naming the tmpfs mount found inside it, and
            // leaves its own files where they are.
            EXPECT_EQ(outcome.failures, std::vector<std::string>{
                "\"" + root / "victim" + "\" cannot be moved to the trash: another file system "
                "is mounted inside it, at \"" + root / "victim/m" + "\""});
            EXPECT_EQ(ReadTextFile(root / "victim/own/file.txt"), "own");
            EXPECT_FALSE(Exists(root / "data/Trash/files/victim"));
        }
    }
}

// The immutable flag stops even root: a deletion that really fails.
bool MakeImmutable(const std::string& file, bool on) {
    // Reads the inode flags, sets or clears the immutable bit and writes them back; false when the
    // open or either ioctl fails, as on a file system without the flag.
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
    // Cleared right after the run so that TearDown can remove the file.
    MakeImmutable(root / "tree/sub/stuck.txt", false);

    // Only the immutable file fails, with EPERM's text.
    EXPECT_EQ(outcome.failures, std::vector<std::string>{"Cannot delete \"" + root / "tree/sub/stuck.txt" +
                                                         "\": Operation not permitted"});
    // other.txt is deleted; tree and tree/sub stay, as they are not empty.
    EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"tree"});
    EXPECT_EQ(NamesIn(root / "tree/sub"), std::vector<std::string>{"stuck.txt"});
}

// ---- permissions (they bind only a user who is not root) ----------------------------------

constexpr const char* kUnprivileged = "runs in the unprivileged pass";

TEST_F(FileOperation, UnprivilegedReadOnlyFoldersAreCopiedMovedAndDeleted) {
    if (::geteuid() == 0) GTEST_SKIP() << kUnprivileged;
    MakeTree(root / "tree");  // sub/deeper is read-only
    MakeFolders(root / "tree/locked/inner");
    WriteTextFile(root / "tree/locked/inner/file", "locked");
    ::chmod((root / "tree/locked/inner").c_str(), 0500);
    ::chmod((root / "tree/locked").c_str(), 0500);
    MakeFolders(root / "target");
    const Snapshot before = TakeSnapshot(root / "tree");

    // The copy keeps the read-only modes, which its snapshot compares.
    const fileops::Outcome copied = Run(Kind::Copy, {root / "tree"}, root / "target");
    EXPECT_TRUE(copied.failures.empty()) << copied.failures.front();
    EXPECT_EQ(TakeSnapshot(root / "target/tree"), before);

    OtherFileSystem other(root / "mnt", root.Path());
    if (other.Available()) {
        const fileops::Outcome moved = Run(Kind::Move, {root / "target/tree"}, other.Path());
        EXPECT_TRUE(moved.failures.empty()) << moved.failures.front();
        EXPECT_EQ(TakeSnapshot(other.Path() + "/tree"), before);
        EXPECT_FALSE(Exists(root / "target/tree"));
    }

    // Deleting needs write rights on the read-only folders, which the run must add itself.
    const fileops::Outcome deleted = Run(Kind::Delete, {root / "tree"}, "");
    EXPECT_TRUE(deleted.failures.empty()) << deleted.failures.front();
    EXPECT_FALSE(Exists(root / "tree"));
}

TEST_F(FileOperation, UnprivilegedItemsThatMayNotBeReadOrWrittenAreReported) {
    if (::geteuid() == 0) GTEST_SKIP() << kUnprivileged;
    MakeFolders(root / "items");
    // Mode 0: the file cannot be read.
    WriteTextFile(root / "items/secret.txt", "secret");
    ::chmod((root / "items/secret.txt").c_str(), 0);
    WriteTextFile(root / "items/open.txt", "open");
    MakeFolders(root / "read-only");
    ::chmod((root / "read-only").c_str(), 0555);
    MakeFolders(root / "target");
    MakeFolders(root / "fixed");
    WriteTextFile(root / "fixed/stays.txt", "stays");
    ::chmod((root / "fixed").c_str(), 0555);
    const std::string denied = "Permission denied";
    const struct {
        Kind kind;
        std::vector<std::string> sources;
        std::string target;
        std::string failure;
        std::string made;  // what the operation made, if anything
    } cases[] = {
        {Kind::Copy, {root / "items"}, root / "target",
         "Cannot copy \"" + root / "items/secret.txt" + "\": " + denied, root / "target/items/open.txt"},
        {Kind::Copy, {root / "items/open.txt"}, root / "read-only",
         "Cannot copy \"" + root / "items/open.txt" + "\": " + denied, ""},
        {Kind::Delete, {root / "fixed/stays.txt"}, "",
         "Cannot delete \"" + root / "fixed/stays.txt" + "\": " + denied, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        const fileops::Outcome outcome = Run(c.kind, c.sources, c.target);
        EXPECT_EQ(outcome.failures, std::vector<std::string>{c.failure});
        if (!c.made.empty()) {
            EXPECT_EQ(ReadTextFile(c.made), "open");
        }
    }
    EXPECT_TRUE(NamesIn(root / "read-only").empty());
    EXPECT_EQ(ReadTextFile(root / "fixed/stays.txt"), "stays");
}

}  // namespace
