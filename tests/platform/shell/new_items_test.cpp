/*
 * Checks the making of new items in a folder: picking the first free numbered name, making folders
 * from two threads at once, making empty files, copying templates and making links without
 * overwriting unless asked, checking a proposed name, and finding the templates folder and its
 * files. Modes are checked under a fixed umask. The templates tests point HOME and XDG_CONFIG_HOME
 * at a temporary folder and set them back on tear down.
 */
#include "platform/shell/new_items.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Lists every entry directly in the folder, hidden ones included, so the tests can show that
// failed or replaced items leave no stray files.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Uses lstat, so a link gives its own mode rather than its target's; if lstat fails, the zeroed
// struct gives mode 0.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode;
}

std::string LinkTargetOf(const std::string& path) { return fs::read_symlink(path).string(); }

// Runs the body with the umask set, so that modes of made items can be checked.
class WithUmask {
public:
    // umask returns the mask it replaces, and the destructor puts that mask back; the mask is
    // process-wide, so it holds for every thread while the object lives.
    explicit WithUmask(mode_t mask) : old_(::umask(mask)) {}
    ~WithUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(UniqueNewName, TakesTheFirstFreeNumberAndKeepsTheExtension) {
    struct Case {
        std::vector<std::string> existing;
        std::string base, extension, expected;
    };
    const std::vector<Case> cases = {
        {{}, "New Folder", "", "New Folder"},
        {{"New Folder"}, "New Folder", "", "New Folder (2)"},
        {{"New Folder", "New Folder (2)"}, "New Folder", "", "New Folder (3)"},
        {{"New Folder (2)"}, "New Folder", "", "New Folder"},
        {{"New File.txt"}, "New File", ".txt", "New File (2).txt"},
        {{"New File.txt", "New File (2).txt"}, "New File", ".txt", "New File (3).txt"},
        {{"New File"}, "New File", ".txt", "New File.txt"},
    };
    // Numbering starts at (2) and takes the first free number; the plain name wins when it is free
    // even if numbered names exist, and a file without the extension does not block the name that
    // has it.
    for (const Case& test : cases) {
        TempFolder folder;
        for (const std::string& name : test.existing) WriteTextFile(folder / name, "");
        EXPECT_EQ(UniqueNewName(folder.Path(), test.base, test.extension), test.expected) << test.expected;
    }
}

TEST(UniqueNewName, ABrokenLinkTakesItsName) {
    TempFolder folder;
    // A link whose target is missing still takes up the name, so the plain name is not free.
    ASSERT_EQ(::symlink("/nonexistent/target", (folder / "New Folder").c_str()), 0);
    EXPECT_EQ(UniqueNewName(folder.Path(), "New Folder"), "New Folder (2)");
}

TEST(MakeNewFolder, ConcurrentCallersNeverShareAFolder) {
    TempFolder folder;
    std::vector<std::string> made[2];
    std::vector<std::thread> threads;
    for (auto& list : made) {
        threads.emplace_back([&folder, &list] {
            // Two threads each make twenty folders at once in the same place, and each call must
            // come back with a folder of its own.
            for (int i = 0; i < 20; ++i) list.push_back(MakeNewFolder(folder.Path()));
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> distinct(made[0].begin(), made[0].end());
    distinct.insert(made[1].begin(), made[1].end());
    // Forty distinct paths and forty entries on disk mean that no folder went to two callers and
    // none was made twice; with first-free numbering they run from New Folder to New Folder (40).
    EXPECT_EQ(distinct.size(), 40u);
    EXPECT_EQ(NamesIn(folder.Path()).size(), 40u);
    for (const std::string& path : distinct) EXPECT_TRUE(fs::is_directory(path)) << path;
    EXPECT_TRUE(distinct.count(folder / "New Folder"));
    EXPECT_TRUE(distinct.count(folder / "New Folder (40)"));
}

TEST(MakeNewFolder, FollowsTheUmaskAndReportsFailures) {
    TempFolder folder;
    {
        WithUmask mask(022);
        const std::string made = MakeNewFolder(folder.Path(), "Work");
        EXPECT_EQ(made, folder / "Work");
        // Folders are made with 0777 less the umask: 0777 & ~022 = 0755.
        EXPECT_EQ(ModeOf(made) & 07777, 0755u);
    }
    try {
        // The parent folder does not exist, so the call must throw, and the message names that
        // folder in quotes.
        MakeNewFolder(folder / "missing");
        FAIL() << "no error for a missing folder";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message().find("Cannot create a folder in \"" + (folder / "missing") + "\""), std::string::npos)
            << error.Message();
    }
}

TEST(MakeEmptyFile, NeverOverwritesUnlessAskedAndNeverWritesThroughALink) {
    TempFolder folder;
    const std::string path = folder / "a.txt";
    MakeEmptyFile(path, false);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);

    WriteTextFile(path, "keep me");
    EXPECT_THROW(MakeEmptyFile(path, false), Exception);
    EXPECT_EQ(ReadTextFile(path), "keep me");
    MakeEmptyFile(path, true);
    EXPECT_EQ(ReadTextFile(path), "");

    // Replacing a link replaces the link; the file it points to keeps its content.
    const std::string target = folder / "target.txt";
    WriteTextFile(target, "precious");
    const std::string link = folder / "link.txt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    MakeEmptyFile(link, true);
    // symlink_status looks at the link path itself, which is now a regular file and not a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    EXPECT_EQ(ReadTextFile(target), "precious");

    MakeFolders(folder / "sub");
    WriteTextFile(folder / "sub/inside", "x");
    // A folder is never replaced by a file, even when overwrite is asked for, and its contents
    // stay.
    EXPECT_THROW(MakeEmptyFile(folder / "sub", true), Exception);
    EXPECT_EQ(ReadTextFile(folder / "sub/inside"), "x");
    // Only the four items made here exist, so no call left a temporary file behind.
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{"a.txt", "target.txt", "link.txt", "sub"}));
}

TEST(CopyTemplate, CopiesTheContentAndLeavesNothingHalfMade) {
    TempFolder templates;
    TempFolder folder;
    const std::string script = templates / "Script.sh";
    WriteTextFile(script, "#!/bin/sh\necho hi\n");
    ::chmod(script.c_str(), 0755);
    const std::string target = folder / "run.sh";
    {
        WithUmask mask(022);
        CopyTemplate(script, target, false);
    }
    EXPECT_EQ(ReadTextFile(target), "#!/bin/sh\necho hi\n");
    // The copy keeps the template's 0755 under umask 022; masking with 0777 leaves out the file
    // type bits.
    EXPECT_EQ(ModeOf(target) & 0777, 0755u);

    WriteTextFile(target, "my edits");
    EXPECT_THROW(CopyTemplate(script, target, false), Exception);
    EXPECT_EQ(ReadTextFile(target), "my edits");
    CopyTemplate(script, target, true);
    EXPECT_EQ(ReadTextFile(target), "#!/bin/sh\necho hi\n");

    // A missing template, a folder and a named pipe are all refused, and afterward the target
    // folder still holds only run.sh.
    EXPECT_THROW(CopyTemplate(templates / "gone.odt", folder / "gone.odt", false), Exception);
    EXPECT_THROW(CopyTemplate(templates.Path(), folder / "folder.odt", false), Exception);
    ASSERT_EQ(::mkfifo((templates / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(CopyTemplate(templates / "pipe", folder / "pipe", false), Exception);
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"run.sh"});
}

TEST(MakeLink, MakesReplacesOrRefuses) {
    TempFolder folder;
    const std::string link = folder / "to-etc";
    MakeLink("/etc", link);
    EXPECT_EQ(LinkTargetOf(link), "/etc");
    // An existing link is not replaced unless the third argument asks for it.
    EXPECT_THROW(MakeLink("/usr", link), Exception);
    EXPECT_EQ(LinkTargetOf(link), "/etc");
    MakeLink("/usr", link, true);
    EXPECT_EQ(LinkTargetOf(link), "/usr");
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"to-etc"});
}

TEST(ValidateNewName, NamesTheProblem) {
    TempFolder folder;
    WriteTextFile(folder / "taken.txt", "");
    ASSERT_EQ(::symlink("/nonexistent", (folder / "dangling").c_str()), 0);
    struct Case {
        std::string name;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"fine.txt", ""},
        {"with blank and ünïcode", ""},
        {"", "A name cannot be empty."},
        {".", "\".\" cannot be used as a name."},
        {"..", "\"..\" cannot be used as a name."},
        {"a/b", "A name cannot contain \"/\"."},
        {"../escape", "A name cannot contain \"/\"."},
        {std::string("nul\0byte", 8), "A name cannot contain a null character."},
        {std::string(256, 'x'), "The name is too long: at most 255 bytes are allowed."},
        {std::string(255, 'x'), ""},
        {"taken.txt", "An item named \"taken.txt\" already exists."},
        {"dangling", "An item named \"dangling\" already exists."},
        {".hidden", ""},
    };
    // The message is empty for a good name and otherwise names the problem: 255 bytes is the
    // longest allowed, a dangling link counts as taken, and a leading dot is allowed.
    for (const Case& test : cases) {
        EXPECT_EQ(ValidateNewName(folder.Path(), test.name), test.message) << test.name;
    }
    // ValidateNameText checks only the text, so a name already taken in the folder passes.
    EXPECT_EQ(ValidateNameText("taken.txt"), "");
}

// Points HOME and XDG_CONFIG_HOME at the temporary root and writes a user-dirs.dirs there; tear
// down restores both variables and clears the templates folder source.
class Templates : public testing::Test {
protected:
    void TearDown() override {
        SetTemplatesFolderSource(nullptr);
        restore("HOME", home_);
        restore("XDG_CONFIG_HOME", config_);
    }

    void UseHome(const std::string& userDirs) {
        saveOnce();
        setenv("HOME", root.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        MakeFolders(root / "config");
        WriteTextFile(root / "config/user-dirs.dirs", userDirs);
    }

    TempFolder root;

private:
    // Records the variables before the first change only, so a second UseHome in one test does not
    // save the test's own values as the ones to restore.
    void saveOnce() {
        if (saved_) return;
        saved_ = true;
        if (const char* value = std::getenv("HOME")) home_ = value;
        if (const char* value = std::getenv("XDG_CONFIG_HOME")) config_ = value;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        // Puts a saved value back, or unsets the variable when no value is held.
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    bool saved_ = false;
    std::optional<std::string> home_;
    std::optional<std::string> config_;
};

TEST_F(Templates, ListsFilesInNaturalOrderWithoutHiddenFilesOrFolders) {
    const std::string folder = root / "Templates";
    MakeFolders(folder + "/Sub Folder");
    for (const char* name : {"b.txt", "a10.odt", "A2.odt", ".hidden.txt", "Sub Folder/inner.txt"}) {
        WriteTextFile(folder + "/" + name, "");
    }
    ASSERT_EQ(::symlink((folder + "/b.txt").c_str(), (folder + "/linked.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (folder + "/broken.txt").c_str()), 0);
    SetTemplatesFolderSource([folder] { return folder; });
    // Natural order puts A2 before a10 whatever the case; the hidden file, the subfolder and the
    // broken link are left out, while a link to a file is listed.
    EXPECT_EQ(TemplateFiles(), (std::vector<std::string>{folder + "/A2.odt", folder + "/a10.odt", folder + "/b.txt",
                                                          folder + "/linked.txt"}));

    // A folder that does not exist gives an empty list, not an exception.
    SetTemplatesFolderSource([this] { return root / "missing"; });
    EXPECT_TRUE(TemplateFiles().empty());
}

TEST_F(Templates, FolderComesFromTheUserDirsAndTheHomeFolderSwitchesItOff) {
    UseHome("XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    MakeFolders(root / "Vorlagen");
    // $HOME in the user-dirs line expands to the current HOME, which is the temporary root.
    EXPECT_EQ(TemplatesFolder(), root / "Vorlagen");

    UseHome("XDG_TEMPLATES_DIR=\"$HOME/\"\n");
    WriteTextFile(root / "notes.txt", "a file of the home folder, not a template");
    // A templates entry that names the home folder itself switches templates off, so the home
    // folder's own files are never offered as templates.
    EXPECT_EQ(TemplatesFolder(), "");
    EXPECT_TRUE(TemplateFiles().empty());
}

}  // namespace
