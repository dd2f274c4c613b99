/*
 * Tests turning desktop entries into started programs: ParseDesktopEntry reads the "[Desktop
 * Entry]" group into a DesktopEntry, ExpandExec turns its Exec line and the chosen files into one
 * argument list per start, and Launch hands each list to StartDetached as a StartRequest. While a
 * RecordedStarts object is alive, the tests read the requests it collected, and with false it
 * makes starts fail. ApplicationsForMimeType is checked inside an XdgTree, whose mimeapps.list
 * files and entries decide which applications are offered and in what order. EnvironmentOverride
 * narrows PATH, so the tests choose which terminal programs can be found.
 */
#include "platform/shell/desktop_entry.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/framework/exceptions.h"
#include "support/environment_override.h"
#include "support/recorded_starts.h"
#include "support/temp_folder.h"
#include "support/xdg_tree.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// The file name and Name set here are what the error-message checks look for and what %k and %c
// expand to below.
DesktopEntry EntryWithExec(std::string exec) {
    DesktopEntry entry;
    entry.fileName = "/apps/ed.desktop";
    entry.type = "Application";
    entry.name = "Editor";
    entry.exec = std::move(exec);
    return entry;
}

// File names that a shell would split, expand or run.
const std::string kBlank = "/data/my file.txt";
// Each of these names must reach the program as one argument, unchanged, whatever quotes, shell
// characters or line breaks it holds.
const std::string kQuote = "/data/say \"hi\" 'there'.txt";
const std::string kShell = "/data/$(rm -rf ~); echo `id` | x & y > z.txt";
const std::string kNewline = "/data/two\nlines";

TEST(ExpandExec, FileNamesAlwaysStaySingleArguments) {
    struct Case {
        const char* exec;
        std::vector<std::string> files;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"edit %f", {kBlank}, {{"edit", kBlank}}},
        {"edit %F", {kBlank, kQuote, kShell, kNewline}, {{"edit", kBlank, kQuote, kShell, kNewline}}},
        // A program that takes one file is started once per file.
        {"edit %f", {kBlank, kShell}, {{"edit", kBlank}, {"edit", kShell}}},
        {"edit %u", {kBlank, kQuote}, {{"edit", "file:///data/my%20file.txt"}, {"edit", "file:///data/say%20%22hi%22%20%27there%27.txt"}}},
        {"edit %U", {kNewline, "/x/caf\xc3\xa9"}, {{"edit", "file:///data/two%0Alines", "file:///x/caf%C3%A9"}}},
        {"edit --file=%f --flag", {kShell}, {{"edit", "--file=" + kShell, "--flag"}}},
        // Without files the field codes go, and so do arguments made of them alone.
        {"edit %F --new", {}, {{"edit", "--new"}}},
        {"edit %f", {}, {{"edit"}}},
        // Files are not passed to a command that does not ask for them.
        {"edit --new", {kBlank}, {{"edit", "--new"}}},
        {"edit %i %c %k", {}, {{"edit", "--icon", "accessories-editor", "Editor", "/apps/ed.desktop"}}},
        {"edit %d %D %n %N %v %m %F", {kBlank}, {{"edit", kBlank}}},
        {"edit 100%% done", {}, {{"edit", "100%", "done"}}},
        {"\"/opt/my app/run\"   --title \"a \\\"b\\\" \\$c \\`d\\` \\\\e\"", {}, {{"/opt/my app/run", "--title", "a \"b\" $c `d` \\e"}}},
        {"run \"\" --opt=\"x y\"z", {}, {{"run", "", "--opt=x yz"}}},
        {"run \"50%%\"", {}, {{"run", "50%"}}},
    };
    // The icon is set so that %i has something to expand to, and the streamed Exec text names the
    // case that failed.
    for (const Case& c : cases) {
        DesktopEntry entry = EntryWithExec(c.exec);
        entry.icon = "accessories-editor";
        EXPECT_EQ(ExpandExec(entry, c.files), c.expected) << c.exec;
    }
}

// Refused are: empty Exec lines, unclosed or single quotes, and unquoted shell characters (;, $,
// |, ~, >). Also refused are unknown backslash escapes, any field code inside quotes, unknown
// codes and a lone %, a field code standing as the program, and %f together with %F. %F and %i
// must fill a whole argument, while %f may sit inside one, as --file=%f shows.
TEST(ExpandExec, InvalidCommandLinesAreErrorsNamingTheEntry) {
    const std::vector<std::string> invalid = {
        "",
        "   ",
        "\"\" %F",
        "edit \"unclosed",
        "edit 'single quoted'",
        "edit a;b",
        "edit $HOME",
        "edit a|b",
        "edit ~/notes",
        "edit x>y",
        "edit \"bad \\q escape\"",
        "edit \"%f\"",      // a file name would become part of a quoted text, often a shell's
        "sh -c \"cat %F\"",
        "edit %z",
        "edit %",
        "%f",                 // the dropped file would become the program
        "%c --x",
        "edit %f %F",
        "edit x%F",
        "edit --icon=%i",
    };
    // Each case must throw Exception, and its message must point to the entry's file so that the
    // user can find the bad line.
    for (const std::string& exec : invalid) {
        try {
            ExpandExec(EntryWithExec(exec), {kBlank});
            ADD_FAILURE() << "accepted: " << exec;
        } catch (const Exception& error) {
            EXPECT_NE(error.Message().find("/apps/ed.desktop"), std::string::npos) << error.Message();
        }
    }
}

TEST(DesktopEntryFile, ReadsTheEntryGroupWithItsEscapes) {
    const std::optional<DesktopEntry> entry = ParseDesktopEntry(
        "# comment\n"
        "[Desktop Entry]\n"
        "Type = Application\n"
        "Name=My\\sEditor\n"
        "Name=Second name is ignored\n"
        "Exec=edit \"a \\\\\\\\ b\" \"--x=\\\\$\" %F\n"
        "Icon=/usr/share/icons/ed.png\n"
        "Path=/work/dir\n"
        "Terminal=true\n"
        "NoDisplay=false\n"
        "MimeType=text/plain;text/x-odd\\;name;\n"
        "TryExec=edit\n"
        "[Desktop Action New]\n"
        "Name=New Window\n"
        "Exec=other\n",
        "C");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    EXPECT_EQ(entry->name, "My Editor");
    EXPECT_EQ(entry->exec, "edit \"a \\\\ b\" \"--x=\\$\" %F");
    EXPECT_EQ(ExpandExec(*entry, {}), Lines({{"edit", "a \\ b", "--x=$"}}));
    EXPECT_EQ(entry->icon, "/usr/share/icons/ed.png");
    EXPECT_EQ(entry->path, "/work/dir");
    EXPECT_TRUE(entry->terminal);
    EXPECT_FALSE(entry->noDisplay);
    EXPECT_FALSE(entry->hidden);
    EXPECT_EQ(entry->mimeTypes, (std::vector<std::string>{"text/plain", "text/x-odd;name"}));
    EXPECT_EQ(entry->tryExec, "edit");

    // Without a "[Desktop Entry]" group there is no entry, even when keys come before any group
    // header.
    EXPECT_FALSE(ParseDesktopEntry("[Desktop Action New]\nExec=x\n", "C"));
    EXPECT_FALSE(ParseDesktopEntry("Exec=x\n", "C"));
}

// The encoding after the dot is ignored. The order tried is lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang, then the plain key. de_AT@euro has no de_AT keys, so it falls to de@euro.
// sr_RS has no modifier, so sr@latin cannot match and the plain Name is used.
TEST(DesktopEntryFile, NameInTheBestLanguageOfTheLocale) {
    const std::string text =
        "[Desktop Entry]\n"
        "Name=Plain\n"
        "Name[de]=de\n"
        "Name[de_DE]=de_DE\n"
        "Name[de@euro]=de@euro\n"
        "Name[de_DE@euro]=de_DE@euro\n"
        "Name[sr@latin]=sr@latin\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_DE.UTF-8@euro", "de_DE@euro"},
        {"de_DE.UTF-8", "de_DE"},
        {"de_AT", "de"},
        {"de_AT@euro", "de@euro"},
        {"de", "de"},
        {"sr_RS@latin", "sr@latin"},
        {"sr_RS", "Plain"},
        {"fr_FR.UTF-8", "Plain"},
        {"C", "Plain"},
        {"", "Plain"},
    };
    for (const auto& [locale, expected] : cases) {
        const std::optional<DesktopEntry> entry = ParseDesktopEntry(text, locale);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, expected) << locale;
    }
}

// Keeps the order that ApplicationsForMimeType returned, so that the tests can check the ranking.
std::vector<std::string> IdsFor(const std::string& mimeType) {
    std::vector<std::string> ids;
    for (const DesktopEntry& entry : ApplicationsForMimeType(mimeType)) ids.push_back(entry.id);
    return ids;
}

// missing.desktop has no file and is skipped, so beta, the default, comes first. image, from Added
// Associations, comes next, then the remaining entries that list text/plain. alpha is removed by
// the user's list, and the user's Hidden gamma hides the system gamma of the same id. gone's
// TryExec program does not exist, and the Link entry is no application. NoDisplay does not drop
// delta, and kde/viewer.desktop takes the id kde-viewer.desktop.
TEST(ApplicationsForMimeType, DefaultFirstThenAddedThenListedWithoutRemovedOrHidden) {
    XdgTree tree;
    tree.App("system-data/applications/alpha.desktop", "text/plain;");
    tree.App("system-data/applications/beta.desktop", "text/plain;");
    tree.App("system-data/applications/delta.desktop", "text/plain;", "NoDisplay=true\n");
    tree.App("system-data/applications/gamma.desktop", "text/plain;");
    tree.App("user-data/applications/gamma.desktop", "text/plain;", "Hidden=true\n");  // the user deleted it
    tree.App("system-data/applications/image.desktop", "image/png;");
    tree.App("system-data/applications/kde/viewer.desktop", "text/plain;");
    tree.App("system-data/applications/gone.desktop", "text/plain;", "TryExec=/nonexistent/program\n");
    tree.Write("system-data/applications/link.desktop", "[Desktop Entry]\nType=Link\nURL=x\nMimeType=text/plain;\n");
    tree.Write("user-config/mimeapps.list",
               "[Default Applications]\n"
               "text/plain=missing.desktop;beta.desktop;\n"
               "[Added Associations]\n"
               "text/plain=image.desktop;\n"
               "[Removed Associations]\n"
               "text/plain=alpha.desktop;\n");

    EXPECT_EQ(IdsFor("text/plain"),
              (std::vector<std::string>{"beta.desktop", "image.desktop", "delta.desktop", "kde-viewer.desktop"}));
    EXPECT_EQ(IdsFor("image/png"), (std::vector<std::string>{"image.desktop"}));
    EXPECT_TRUE(IdsFor("application/x-nothing").empty());
}

// "Test" from XDG_CURRENT_DESKTOP makes test-mimeapps.list count. Its default, one, ranks before
// two from the plain list of the same folder. The user's removal of three outweighs the system's
// default of three, and two is listed once even though several files name it.
TEST(ApplicationsForMimeType, TheUsersChoicesOutrankTheSystems) {
    XdgTree tree;
    tree.SetEnv("XDG_CURRENT_DESKTOP", "Test:Other");
    for (const char* name : {"one", "two", "three"}) {
        tree.App(std::string("system-data/applications/") + name + ".desktop", "text/plain;");
    }
    tree.Write("system-config/mimeapps.list",
               "[Default Applications]\ntext/plain=three.desktop\n"
               "[Added Associations]\ntext/plain=two.desktop;\n");
    tree.Write("system-data/applications/mimeapps.list", "[Default Applications]\ntext/plain=two.desktop\n");
    // The desktop's own list is read before the plain one of the same folder.
    tree.Write("user-config/test-mimeapps.list", "[Default Applications]\ntext/plain=one.desktop\n");
    tree.Write("user-config/mimeapps.list",
               "[Default Applications]\ntext/plain=two.desktop\n"
               "[Removed Associations]\ntext/plain=three.desktop;\n");

    EXPECT_EQ(IdsFor("text/plain"), (std::vector<std::string>{"one.desktop", "two.desktop"}));
}

// Qt looks for its file-type database in the data folders again every few seconds: inside the
// test's tree it must still find the machine's, or a file opened then has no type at all.
TEST(ApplicationsForMimeType, TheTestsTreeKeepsTheMachinesFileTypes) {
    // Checked before and after building the tree: the machine's database is found outside the
    // tree, and it must still be found inside it.
    const auto typeDatabase = [] {
        return QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime", QStandardPaths::LocateDirectory);
    };
    if (typeDatabase().isEmpty()) GTEST_SKIP() << "the machine has no file-type database";
    XdgTree tree;
    EXPECT_FALSE(typeDatabase().isEmpty());
}

// %f with two files gives two requests. Each takes the Exec line's first word as target and the
// rest as args, and each runs in the entry's Path.
TEST(Launch, StartsTheCommandWithTheFilesInTheEntrysFolder) {
    RecordedStarts starts;
    DesktopEntry entry = EntryWithExec("viewer --single %f");
    entry.path = "/work/dir";
    Launch(entry, {kBlank, kShell});
    ASSERT_EQ(starts.requests.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(starts.requests[i].kind, StartRequest::Kind::Program);
        EXPECT_EQ(starts.requests[i].target, "viewer");
        EXPECT_EQ(starts.requests[i].workingDir, "/work/dir");
    }
    EXPECT_EQ(starts.requests[0].args, (std::vector<std::string>{"--single", kBlank}));
    EXPECT_EQ(starts.requests[1].args, (std::vector<std::string>{"--single", kShell}));
}

// A refused start becomes an Exception, not a silent return. The Link entry and the quoted %F are
// refused before any request is made, so the second recorder stays empty.
TEST(Launch, FailuresAreReportedNotSwallowed) {
    {
        RecordedStarts refused(false);
        EXPECT_THROW(Launch(EntryWithExec("viewer %F"), {kBlank}), Exception);
        EXPECT_EQ(refused.requests.size(), 1u);
    }
    RecordedStarts starts;
    DesktopEntry link = EntryWithExec("viewer");
    link.type = "Link";
    EXPECT_THROW(Launch(link, {}), Exception);
    EXPECT_THROW(Launch(EntryWithExec("viewer \"%F\""), {kBlank}), Exception);
    EXPECT_TRUE(starts.requests.empty());
}

// Arguments travel as text: a broken name would reach the program changed and open another file.
TEST(Launch, NamesThatCannotBePassedUnchangedAreRefusedBeforeAnythingStarts) {
    // Each request carries a string that is not valid UTF-8, in turn in the arguments, the target
    // and the working folder, and each must be refused with that reason.
    for (const StartRequest& request : {
             StartRequest{StartRequest::Kind::Program, "/nonexistent/viewer", {"/data/bad\xff.txt"}, ""},
             StartRequest{StartRequest::Kind::Program, "/nonexistent/bad\xff", {}, ""},
             StartRequest{StartRequest::Kind::Program, "/nonexistent/viewer", {}, "/data/bad\xff"},
         }) {
        try {
            StartDetached(request);
            ADD_FAILURE() << "started " << request.target;
        } catch (const Exception& error) {
            EXPECT_NE(error.Message().find("not valid UTF-8"), std::string::npos) << error.Message();
        }
    }
}

// A terminal that only writes down the arguments it was given, each ended by a NUL.
void MakeRecordingTerminal(const std::string& fileName) {
    // Writing to a temporary file and then renaming it means a reader sees either no .args file or
    // a complete one. $0 is the script's own path, so the file lands next to the script. owner_all
    // makes the script runnable.
    WriteTextFile(fileName, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    std::filesystem::permissions(fileName, std::filesystem::perms::owner_all);
}

// Every recorded argument ends in a NUL, so each find stops on its terminator and the loop ends
// just after the last one.
std::vector<std::string> RecordedArguments(const std::string& terminal) {
    const std::string text = ReadTextFile(terminal + ".args");
    std::vector<std::string> args;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// Each terminal takes the program and its arguments after its own option; the file names reach the
// program unchanged, one file per start where the command takes one.
TEST(Launch, TerminalProgramsRunInsideTheUsersTerminal) {
    struct Case {
        std::vector<const char*> installed;
        const char* used;
        const char* option;
    };
    // Each case fixes which of the installed terminals is chosen and the option that goes before
    // the command. Terminals that read the whole command as one text are passed over, even when
    // listed first.
    const Case cases[] = {
        {{"xterm", "konsole", "x-terminal-emulator"}, "x-terminal-emulator", "-e"},
        {{"xterm", "gnome-terminal"}, "gnome-terminal", "--"},
        {{"xterm", "konsole"}, "konsole", "-e"},
        {{"xfce4-terminal"}, "xfce4-terminal", "-x"},
        {{"mate-terminal"}, "mate-terminal", "-x"},
        {{"terminator"}, "terminator", "-x"},
        {{"lxterminal", "qterminal", "xterm"}, "xterm", "-e"},  // the first two read one command text
    };
    DesktopEntry vim = EntryWithExec("vim -p %f");
    vim.name = "Vim";
    vim.terminal = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        TempFolder bin;
        for (const char* program : c.installed) MakeRecordingTerminal(bin / program);
        // PATH holds only the fake terminals, so the choice depends only on the names installed
        // for this case, and RecordedStarts keeps them from running.
        EnvironmentOverride environment;
        environment.Set("PATH", bin.Path());
        RecordedStarts starts;
        Launch(vim, {kQuote, kShell});
        ASSERT_EQ(starts.requests.size(), 2u);
        EXPECT_EQ(starts.requests[0].target, bin / c.used);
        EXPECT_EQ(starts.requests[0].args, (std::vector<std::string>{c.option, "vim", "-p", kQuote}));
        EXPECT_EQ(starts.requests[1].target, bin / c.used);
        EXPECT_EQ(starts.requests[1].args, (std::vector<std::string>{c.option, "vim", "-p", kShell}));
    }
}

// The only terminal found takes one command text, so none can be used. The error must name the
// entry and the terminal command to install, and nothing may start.
TEST(Launch, ATerminalProgramWithoutATerminalIsToldAndNothingStarts) {
    TempFolder bin;
    MakeRecordingTerminal(bin / "lxterminal");
    EnvironmentOverride environment;
    environment.Set("PATH", bin.Path());
    RecordedStarts starts;
    DesktopEntry vim = EntryWithExec("vim %f");
    vim.name = "Vim";
    vim.terminal = true;
    try {
        Launch(vim, {kBlank, kQuote});
        ADD_FAILURE() << "launched without a terminal";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message().find("\"Vim\" runs in a terminal"), std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find("x-terminal-emulator"), std::string::npos) << error.Message();
    }
    EXPECT_TRUE(starts.requests.empty());
}

// For real: no shell stands between the program and its arguments.
TEST(Launch, TheTerminalReceivesTheFileNamesUnchanged) {
    // The system folders stay on PATH because the recording script needs printf and mv. WaitUntil
    // is needed because the start is detached and the file appears later.
    TempFolder bin;
    MakeRecordingTerminal(bin / "x-terminal-emulator");
    EnvironmentOverride environment;
    environment.Set("PATH", bin.Path() + ":/usr/bin:/bin");
    DesktopEntry vim = EntryWithExec("vim %F");
    vim.terminal = true;
    Launch(vim, {kBlank, kQuote, kShell, kNewline});
    ASSERT_TRUE(WaitUntil([&] { return Exists(bin / "x-terminal-emulator.args"); }));
    EXPECT_EQ(RecordedArguments(bin / "x-terminal-emulator"),
              (std::vector<std::string>{"-e", "vim", kBlank, kQuote, kShell, kNewline}));
}

// What went wrong is told, not only that something did.
TEST(StartDetached, AFailedStartSaysWhy) {
    // An empty PATH folder means the program does not exist and the document opener cannot be
    // found.
    TempFolder empty;
    EnvironmentOverride environment;
    environment.Set("PATH", empty.Path());
    struct Case {
        StartRequest request;
        std::string told;
    };
    const Case cases[] = {
        {{StartRequest::Kind::Program, empty / "viewer", {kBlank}, ""},
         "Cannot start \"" + (empty / "viewer") + "\": "},
        {{StartRequest::Kind::Document, empty / "note1.txt", {}, ""},
         "Cannot open \"" + (empty / "note1.txt") + "\": xdg-open, which hands documents to the desktop's "
         "applications, is not installed."},
    };
    for (const Case& c : cases) {
        try {
            StartDetached(c.request);
            ADD_FAILURE() << "started " << c.request.target;
        } catch (const Exception& error) {
            // The system's own reason follows the name of a program that did not start.
            if (c.told.ends_with(": ")) {
                EXPECT_TRUE(error.Message().starts_with(c.told)) << error.Message();
                EXPECT_GT(error.Message().size(), c.told.size() + 1) << error.Message();
                EXPECT_TRUE(error.Message().ends_with(".")) << error.Message();
            } else {
                EXPECT_EQ(error.Message(), c.told);
            }
        }
    }
}

}  // namespace
