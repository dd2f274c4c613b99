/*
 * Checks how paths become shell items and how those items behave: climbing parents from a real
 * folder up through the root and the computer item to the desktop, which texts resolve to item
 * ids, how sizes are counted, how names with bytes that are not valid UTF-8 are kept and shown,
 * and how mount information becomes the list of user volumes. Each test makes its own files in a
 * temporary folder, and the tests that touch the desktop use a temporary home.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/shell_item.h"
#include "platform/shell/volumes.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Resolves a path to its item and reports the path itself when it does not resolve, so each test
// can name items by path.
TNamespace ItemAt(const std::string& path) {
    const auto id = ItemListFromPath(path);
    EXPECT_TRUE(id.has_value()) << path;
    return *TNamespace::FromId(*id);
}

TEST(Namespace, UpGoesThroughTheFoldersToMyComputerAndStopsAtTheDesktop) {
    TempHome home;  // with a desktop folder
    TempFolder root;
    MakeFolders(root / "a/b");
    std::vector<std::string> chain;
    std::optional<TNamespace> item = ItemAt(root / "a/b");
    // Walks up from root/a/b until ParentFolder gives nothing, recording each parsing name, so
    // chain[0] is root/a/b itself.
    while (item) {
        chain.push_back(item->ParsingName());
        item = ParentFolder(*item);
    }
    // The two made folders, "/", the computer item and the desktop give at least five entries, so
    // the checks below can index from both ends.
    ASSERT_GE(chain.size(), 5u);
    EXPECT_EQ(chain[1], root / "a");
    EXPECT_EQ(chain[chain.size() - 3], "/");
    EXPECT_EQ(chain[chain.size() - 2], std::string(kComputerParsingName));
    EXPECT_EQ(chain.back(), DesktopPath());

    const TNamespace computer = TNamespace::Computer();
    EXPECT_EQ(computer.DisplayName(), "My Computer");
    EXPECT_TRUE(computer.IsFolder());
    EXPECT_FALSE(computer.ListsFileSystemFolder());
    EXPECT_FALSE(computer.CopyAllowed());
    EXPECT_EQ(computer.FolderSize(), 0);
    const TNamespace desktop = TNamespace::Desktop();
    EXPECT_TRUE(desktop.IsDesktopFolder());
    EXPECT_TRUE(desktop.ListsFileSystemFolder());
    EXPECT_TRUE(desktop.CopyAllowed());
    EXPECT_FALSE(ParentFolder(desktop).has_value());

    // Without a desktop folder the desktop stands on the home folder but lists only its fixed
    // items, so nothing may be made there.
    fs::remove(home.Path() + "/Desktop");
    // With the Desktop folder removed, the desktop falls back to the home path itself.
    const TNamespace bare = TNamespace::Desktop();
    EXPECT_EQ(bare.ParsingName(), home.Path());
    EXPECT_FALSE(bare.ListsFileSystemFolder());
    EXPECT_FALSE(bare.CopyAllowed());
}

TEST(Namespace, ItemListFromPathResolvesOnlyWhatExists) {
    TempFolder root;
    WriteTextFile(root / "file.txt", "x");
    const struct {
        std::string text;
        std::optional<ItemId> id;
    } cases[] = {
        {std::string(kComputerParsingName), ItemId{ItemKind::Computer, std::string(kComputerParsingName)}},
        {root / "file.txt", ItemId{ItemKind::File, root / "file.txt"}},
        {root.Path() + "//", ItemId{ItemKind::File, root.Path()}},
        {"/", ItemId{ItemKind::File, "/"}},
        {root / "missing", std::nullopt},
        {"relative/path", std::nullopt},
        {"", std::nullopt},
        {"::{00000000-0000-0000-0000-000000000000}", std::nullopt},
    };
    // Trailing slashes are dropped and an existing file or folder resolves, while missing,
    // relative or empty texts give no id.
    for (const auto& c : cases) EXPECT_EQ(ItemListFromPath(c.text), c.id) << c.text;
}

TEST(Namespace, SizesCountFilesDirectlyInTheFolderAndFoldersAsZero) {
    TempFolder root;
    WriteTextFile(root / "ten", "0123456789");
    WriteTextFile(root / ".hidden-five", "01234");
    MakeFolders(root / "sub");
    WriteTextFile(root / "sub/not-counted", std::string(1000, 'x'));
    fs::create_symlink(root / "ten", root / "link-to-ten");
    fs::create_symlink(root / "nowhere", root / "broken");

    // Counts ten, .hidden-five and the link to ten, which is followed: 10 + 5 + 10 = 25; the
    // folder sub, the file inside it and the broken link add nothing.
    EXPECT_EQ(ItemAt(root.Path()).FolderSize(), 10 + 5 + 10);
    EXPECT_EQ(ItemAt(root.Path()).FileSize(), 0);
    EXPECT_EQ(ItemAt(root / "ten").FileSize(), 10);
    EXPECT_EQ(ItemAt(root / "sub").FileSize(), 0);
    EXPECT_TRUE(ItemAt(root.Path()).CopyAllowed());
    EXPECT_FALSE(ItemAt(root / "ten").CopyAllowed());
}

TEST(Namespace, NamesKeepTheirBytesAndShowReplacementCharacters) {
    TempFolder root;
    // The name holds a byte that is not valid UTF-8 and a newline, and both must survive in the
    // parsing name and the name in the folder.
    const std::string name = "caf\xE9 \n two";
    WriteTextFile(root / name, "");
    const TNamespace item = ItemAt(root / name);
    EXPECT_EQ(item.ParsingName(), root / name);
    EXPECT_EQ(item.NameInFolder(), name);
    // Only the display name swaps the bad byte for the three-byte UTF-8 replacement character; the
    // newline stays.
    EXPECT_EQ(item.DisplayName(), "caf\xEF\xBF\xBD \n two");
}

TEST(Volumes, MountInfoIsParsedAndPseudoFileSystemsLeftOut) {
    // Lines in the mountinfo layout: the mount point is the fifth field, with a space written as
    // \040, and the file system type and source follow the " - " separator.
    const std::string text =
        "22 1 0:21 / /proc rw,nosuid shared:5 - proc proc rw\n"
        "23 1 0:22 / /sys rw - sysfs sysfs rw\n"
        "25 23 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "26 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "27 1 8:17 / /media/my\\040usb rw - vfat /dev/sdb1 rw\n"
        "28 1 0:50 / /mnt/share rw - cifs //server/share rw\n"
        "29 1 0:51 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "30 1 7:3 / /snap/core/1 ro - squashfs /dev/loop3 ro\n"
        "31 1 0:52 / /home/me/remote rw - fuse.sshfs me@host: rw\n"
        "garbage line\n";
    std::vector<std::string> kept;
    for (const MountedVolume& volume : ParseMountInfo(text)) {
        if (IsUserVolume(volume)) kept.push_back(volume.mountPoint);
    }
    // The proc, sysfs, cgroup2, tmpfs and squashfs mounts and the garbage line give nothing; ext4,
    // vfat, cifs and fuse.sshfs stay in input order, with the escaped space decoded.
    EXPECT_EQ(kept, (std::vector<std::string>{"/", "/media/my usb", "/mnt/share", "/home/me/remote"}));
}

TEST(Volumes, TheRootIsAlwaysAVolumeAndHelpersAnswerForPaths) {
    const std::vector<MountedVolume> volumes = UserVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(), [](const auto& v) { return v.mountPoint == "/"; }));
    EXPECT_TRUE(IsFileSystemPath("/home"));
    EXPECT_FALSE(IsFileSystemPath(kComputerParsingName));
    EXPECT_FALSE(IsFileSystemPath("relative"));
    EXPECT_GE(DiskFree("/"), 0);
    // DiskFree gives -1 for a path that does not exist and at least zero for the root.
    EXPECT_EQ(DiskFree("/no/such/folder/anywhere"), -1);
    EXPECT_FALSE(VolumeName("/").empty());
}

}  // namespace
