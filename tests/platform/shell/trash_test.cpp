/*
 * Tests the trash module against folders made under one temporary root. The fixture points
 * XDG_DATA_HOME at root/data and replaces the volume roots source with its own volumes list, which
 * Volume() grows. Covered are where the home trash lies, emptying the home trash and each volume's
 * .Trash-<uid> and .Trash/<uid>, and refusing shared trashes that lack the sticky bit or are
 * links. It also covers read-only folders and links inside a trash, and how PlaceInTrash classes a
 * path.
 */
#include "platform/shell/trash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool IsEmptyFolder(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

// Fills a trash folder the way a file manager leaves it.
void FillTrash(const std::string& trash) {
    MakeFolders(trash + "/files/folder/inner");
    MakeFolders(trash + "/info");
    WriteTextFile(trash + "/files/a.txt", "a");
    WriteTextFile(trash + "/files/folder/inner/b.txt", "b");
    WriteTextFile(trash + "/info/a.txt.trashinfo", "[Trash Info]\n");
    WriteTextFile(trash + "/info/folder.trashinfo", "[Trash Info]\n");
    WriteTextFile(trash + "/directorysizes", "4 1 folder\n");
    // locked and deep are made read-only (0500) after c.txt is written, so removing c.txt needs
    // write permission put back on deep first.
    MakeFolders(trash + "/files/locked/deep");
    WriteTextFile(trash + "/files/locked/deep/c.txt", "c");
    ::chmod((trash + "/files/locked/deep").c_str(), 0500);
    ::chmod((trash + "/files/locked").c_str(), 0500);
}

class Trash : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        // The lambda reads volumes at each call, so volumes added by Volume() after SetUp are
        // still seen.
        trash::SetVolumeRootsSource([this] { return volumes; });
    }
    void TearDown() override {
        // Reset first, because the installed lambda refers to this fixture, which is about to be
        // destroyed.
        trash::SetVolumeRootsSource(nullptr);
        unsetenv("XDG_DATA_HOME");
        // Let the temporary folder go even where the test left read-only folders.
        for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
            // Links are skipped because chmod on a link would change the mode of its target
            // instead.
            if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
        }
    }

    // Makes a folder under root and registers it as a volume root for the trash search.
    std::string Volume(const std::string& name) {
        const std::string path = root / name;
        MakeFolders(path);
        volumes.push_back(path);
        return path;
    }

    TempFolder root;
    std::vector<std::string> volumes;
    // Names the personal trash .Trash-<uid> and the user's folder inside a shared .Trash.
    const std::string uid = std::to_string(::getuid());
};

TEST_F(Trash, HomeTrashFollowsXdgDataHome) {
    EXPECT_EQ(trash::HomeTrashFolder(), root / "data/Trash");
    // HOME is saved so that it can be put back once the fallback has been checked.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(trash::HomeTrashFolder(), "/home/someone/.local/share/Trash");
    setenv("HOME", home.c_str(), 1);
}

TEST_F(Trash, EmptiesTheHomeTrashAndThoseOfEveryVolume) {
    const std::string home = root / "data/Trash";
    const std::string personal = Volume("usb") + "/.Trash-" + uid;
    const std::string shared = Volume("disk") + "/.Trash";
    for (const auto& trashFolder : {home, personal, shared + "/" + uid}) FillTrash(trashFolder);
    ::chmod(shared.c_str(), 01777);

    trash::EmptyAllTrashFolders();

    for (const auto& trashFolder : {home, personal, shared + "/" + uid}) {
        EXPECT_TRUE(IsEmptyFolder(trashFolder + "/files")) << trashFolder;
        EXPECT_TRUE(IsEmptyFolder(trashFolder + "/info")) << trashFolder;
        // The directorysizes file is removed along with the entries.
        EXPECT_FALSE(Exists(trashFolder + "/directorysizes")) << trashFolder;
    }
}

TEST_F(Trash, RemovesLinksWithoutFollowingThem) {
    const std::string home = root / "data/Trash";
    FillTrash(home);
    const std::string precious = root / "precious";
    MakeFolders(precious);
    WriteTextFile(precious + "/keep.txt", "keep");
    // Both links point outside the trash, so emptying must delete the links themselves.
    fs::create_directory_symlink(precious, home + "/files/link-to-folder");
    fs::create_symlink(precious + "/keep.txt", home + "/files/link-to-file");

    trash::EmptyAllTrashFolders();

    EXPECT_TRUE(IsEmptyFolder(home + "/files"));
    EXPECT_EQ(ReadTextFile(precious + "/keep.txt"), "keep");
}

// The Trash specification: a shared .Trash without the sticky bit, or one that is a link, is not
// to be used; it may belong to someone else.
TEST_F(Trash, LeavesTrashFoldersThatAreNotSafeAlone) {
    const std::string notSticky = Volume("a") + "/.Trash";
    FillTrash(notSticky + "/" + uid);
    ::chmod(notSticky.c_str(), 0777);

    const std::string elsewhere = root / "elsewhere";
    FillTrash(elsewhere + "/" + uid);
    ::chmod(elsewhere.c_str(), 01777);
    // elsewhere does have the sticky bit, but the volume's .Trash is only a link to it.
    fs::create_directory_symlink(elsewhere, Volume("b") + "/.Trash");

    const std::string linkedPersonal = root / "linked";
    FillTrash(linkedPersonal);
    // A personal trash that is a link is refused just as a shared one is.
    fs::create_directory_symlink(linkedPersonal, Volume("c") + "/.Trash-" + uid);

    trash::EmptyAllTrashFolders();

    EXPECT_TRUE(Exists(notSticky + "/" + uid + "/files/a.txt"));
    EXPECT_TRUE(Exists(elsewhere + "/" + uid + "/files/a.txt"));
    EXPECT_TRUE(Exists(linkedPersonal + "/files/a.txt"));
}

// The fixture's read-only folders: a trash that holds them is emptied all the same.
TEST_F(Trash, UnprivilegedReadOnlyFoldersInATrashAreEmptied) {
    // A privileged user could delete inside read-only folders anyway, so the test would prove
    // nothing there.
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    const std::string home = root / "data/Trash";
    FillTrash(home);

    trash::EmptyAllTrashFolders();

    EXPECT_TRUE(IsEmptyFolder(home + "/files"));
    EXPECT_TRUE(IsEmptyFolder(home + "/info"));
}

// An item is known to lie in a trash by the trash's place, whoever's it is; only an item right
// inside files has a record of its own.
TEST_F(Trash, ItemsLyingInATrashAreKnownWithTheirRecord) {
    const std::string home = root / "data/Trash";
    MakeFolders(home + "/files/folder");
    MakeFolders(home + "/info");
    MakeFolders(root / "volume/.Trash-1000/files");
    MakeFolders(root / "volume/.Trash/1000/files");
    MakeFolders(root / "volume/.Trash/files");
    MakeFolders(root / "volume/.Trash-x/files");
    MakeFolders(root / "plain/files");
    fs::create_directory_symlink(home + "/files", root / "link");
    // Only an item right under files gets a record, with a trailing slash dropped ("folder/" gives
    // folder.trashinfo). Deeper items and items under info are in the trash but have no record. A
    // path through root/link counts, while root/link itself does not. The trash and its files and
    // info are trashFolder, not inTrash. .Trash-1000 and .Trash/1000 count whatever the current
    // uid is, while .Trash/files and .Trash-x do not.
    const struct {
        std::string item;
        bool inTrash;
        std::string record;
        bool trashFolder = false;  // the trash itself, or its files or info
    } cases[] = {
        {home + "/files/a.txt", true, home + "/info/a.txt.trashinfo"},
        {home + "/files/folder/", true, home + "/info/folder.trashinfo"},
        {root / "link/a.txt", true, home + "/info/a.txt.trashinfo"},
        {home + "/files/folder/inner.txt", true, ""},
        {home + "/info/a.txt.trashinfo", true, ""},
        {root / "volume/.Trash-1000/files/a.txt", true, root / "volume/.Trash-1000/info/a.txt.trashinfo"},
        {root / "volume/.Trash/1000/files/a.txt", true, root / "volume/.Trash/1000/info/a.txt.trashinfo"},
        {home + "/files", false, "", true},
        {home + "/files/", false, "", true},
        {home + "/info", false, "", true},
        {home, false, "", true},
        {root / "volume/.Trash-1000", false, "", true},
        {root / "volume/.Trash-1000/files", false, "", true},
        {root / "volume/.Trash/1000", false, "", true},
        {root / "volume/.Trash/1000/info", false, "", true},
        {root / "volume/.Trash", false, ""},
        {root / "volume/.Trash/files", false, ""},
        {root / "volume/.Trash-x/files", false, ""},
        {root / "plain/files", false, ""},
        {root / "link", false, ""},
        {root / "volume/.Trash/files/a.txt", false, ""},
        {root / "volume/.Trash-x/files/a.txt", false, ""},
        {root / "plain/files/a.txt", false, ""},
    };
    for (const auto& c : cases) {
        const trash::TrashPlace place = trash::PlaceInTrash(c.item);
        EXPECT_EQ(place.inTrash, c.inTrash) << c.item;
        EXPECT_EQ(place.record, c.record) << c.item;
        EXPECT_EQ(place.trashFolder, c.trashFolder) << c.item;
    }
}

TEST_F(Trash, MissingTrashFoldersAreNoError) {
    Volume("empty");
    // A volume without any trash folder yields an empty list, and emptying still runs without
    // failing.
    EXPECT_TRUE(trash::TrashFolders(trash::HomeTrashFolder(), volumes, ::getuid()).empty());
    trash::EmptyAllTrashFolders();
}

}  // namespace
