/*
 * Tests the menu that creates a new folder, link, empty file or template copy in a folder the
 * program picks. The fixture routes every outside step through lambdas: the templates folder, the
 * name question, the link target picker, message boxes, and the two menu callbacks. Each lambda
 * records what was asked, shown or made into fixture fields. A test scripts the answers, triggers
 * a menu entry by its caption, and then checks those records and the files on disk. The menu is
 * rebuilt before each lookup, so templates written and options set during a test show up.
 */
#include "platform/explorer/shell_new_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QStyle>
#include <deque>
#include <filesystem>
#include <sys/stat.h>

#include "platform/framework/message_box.h"
#include "platform/shell/new_items.h"
#include "support/hostile_names.h"
#include "support/modal_dialog.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// One OnItemCreated report. The defaulted == lets tests compare whole vectors of reports.
struct Made {
    std::string path;
    bool isFolder;
    bool operator==(const Made&) const = default;
};

class NewMenu : public testing::Test {
protected:
    // The name question records its title and proposed name, then hands out the queued answers
    // front first. Once the queue runs dry it returns nullopt, which makes nothing.
    void SetUp() override {
        SetTemplatesFolderSource([this] { return templates.Path(); });
        TVirtualShellNewMenu::SetNameQuestionSeam([this](const std::string& title, const std::string& proposed) {
            questions.push_back({title, proposed});
            std::optional<std::string> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        });
        TVirtualShellNewMenu::SetLinkTargetSeam([this](const std::string&) { return linkTarget; });
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return boxAnswer;
        });
        // Every item asks here for its target folder. Tests redirect creation by changing
        // targetFolder before choosing.
        menu.OnCreateNewFile = [this](TVirtualShellNewMenu*, const std::string& itemName, std::string& target) {
            askedFor.push_back(itemName);
            target = targetFolder;
        };
        menu.OnItemCreated = [this](const std::string& path, bool isFolder) { made.push_back({path, isFolder}); };
    }

    // All four seams are global and their lambdas capture this fixture, so each is reset before
    // the fixture is destroyed.
    void TearDown() override {
        SetTemplatesFolderSource(nullptr);
        TVirtualShellNewMenu::SetNameQuestionSeam(nullptr);
        TVirtualShellNewMenu::SetLinkTargetSeam(nullptr);
        SetMessageBoxResponder(nullptr);
    }

    // Returns nullptr when no entry has that caption.
    QAction* Item(const QString& caption) {
        menu.RebuildItems();
        for (QAction* action : menu.actions()) {
            if (action->text() == caption) return action;
        }
        return nullptr;
    }

    // A failed ASSERT here returns only from Choose, not from the calling test.
    void Choose(const QString& caption) {
        QAction* action = Item(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        action->trigger();
    }

    QStringList Captions() {
        menu.RebuildItems();
        QStringList captions;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator()) captions << action->text();
        }
        return captions;
    }

    TempFolder folder;
    TempFolder templates;
    TVirtualShellNewMenu menu;
    // This relies on folder being declared above, so it is built before this line reads its path.
    std::string targetFolder = folder.Path();
    std::deque<std::optional<std::string>> answers;
    std::vector<std::pair<std::string, std::string>> questions;
    std::optional<std::string> linkTarget;
    std::vector<MessageBoxRequest> boxes;
    // A box that a test did not expect to be asked counts as answered "No".
    TModalResult boxAnswer = mrNo;
    std::vector<std::string> askedFor;
    std::vector<Made> made;
};

// Templates are offered by file name without extension. With both flags false, only the Folder and
// Link… entries drop out.
TEST_F(NewMenu, OffersFolderLinkEmptyFileAndTheTemplates) {
    WriteTextFile(templates / "Letter.odt", "");
    WriteTextFile(templates / "Sheet.ods", "");
    EXPECT_EQ(Captions(), (QStringList{"Folder", "Link…", "Empty File", "Letter", "Sheet"}));
    menu.NewFolderItem = false;
    menu.NewShortcutItem = false;
    EXPECT_EQ(Captions(), (QStringList{"Empty File", "Letter", "Sheet"}));
}

// "New Empty File" already exists in the chosen folder, so the proposal moves on to "(2)". The
// file must appear there and not in the fixture's folder.
TEST_F(NewMenu, EmptyFileAsksForTheNameInTheFolderTheProgramChose) {
    targetFolder = folder / "chosen";
    MakeFolders(targetFolder);
    WriteTextFile(targetFolder + "/New Empty File", "");
    answers = {"notes.txt"};
    Choose("Empty File");
    EXPECT_EQ(askedFor, std::vector<std::string>{"Empty File"});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].second, "New Empty File (2)");
    EXPECT_EQ(ReadTextFile(targetFolder + "/notes.txt"), "");
    EXPECT_EQ(made, (std::vector<Made>{{targetFolder + "/notes.txt", false}}));
    EXPECT_FALSE(Exists(folder / "notes.txt"));
}

// The question's title is "New " plus the caption, while the proposed name keeps the template's
// extension.
TEST_F(NewMenu, TemplateIsCopiedWithItsContent) {
    WriteTextFile(templates / "Letter.odt", "Dear …");
    answers = {"Letter.odt"};
    Choose("Letter");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], (std::pair<std::string, std::string>{"New Letter", "Letter.odt"}));
    EXPECT_EQ(ReadTextFile(folder / "Letter.odt"), "Dear …");
    EXPECT_EQ(made, (std::vector<Made>{{folder / "Letter.odt", false}}));
}

// A template whose name holds control characters or direction marks is offered written out, and
// chosen it copies the real template.
TEST_F(NewMenu, TemplatesWithHostileNamesAreOfferedWrittenOut) {
    // Each template holds its own real name, so the copy shows which template was used.
    for (const HostileName& name : kHostileNames) WriteTextFile(templates / name.real + ".tpl", name.real);
    const QStringList captions = Captions();
    for (const HostileName& name : kHostileNames) {
        EXPECT_TRUE(captions.contains(QString::fromUtf8(name.shown))) << captions.join('|').toStdString();
    }
    answers = {"made.tpl"};
    Choose(QString::fromUtf8(kHostileNames[0].shown));
    EXPECT_EQ(ReadTextFile(folder / "made.tpl"), kHostileNames[0].real);
}

// The name question's window is wide enough for its whole title (drawn in a bold face on most
// frames) beside the frame's icon and its three buttons.
TEST_F(NewMenu, TheNameQuestionShowsItsWholeTitle) {
    WriteTextFile(templates / "OpenDocument Text Document.odt", "");
    // With the seam reset, the question comes up as a real QInputDialog, and both handlers reject
    // it.
    TVirtualShellNewMenu::SetNameQuestionSeam(nullptr);
    QString title;
    int width = 0;
    const bool shown = WithModalDialog<QInputDialog>(
        [&] { Choose("OpenDocument Text Document"); },
        [&](QInputDialog& dialog) {
            title = dialog.windowTitle();
            width = dialog.width();
            dialog.reject();
        },
        [](QInputDialog& dialog) { dialog.reject(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(title, "New OpenDocument Text Document");
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Four title bar heights of room are allowed for the frame's icon and its three buttons.
    const int frameParts = 4 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + frameParts);
    EXPECT_TRUE(made.empty());
}

// The "box closed" case (mrNone) must behave like "No".
TEST_F(NewMenu, AnExistingFileIsReplacedOnlyWhenAllowed) {
    struct Case {
        const char* name;
        bool warn;
        TModalResult answer;
        std::size_t boxesShown;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"asked, yes", true, mrYes, 1, true},
        {"asked, no", true, mrNo, 1, false},
        {"asked, box closed", true, mrNone, 1, false},
        {"not asked", false, mrNo, 0, true},
    };
    // The file is rewritten as "old" and the records are cleared on each round, so each case
    // stands alone.
    for (const Case& test : cases) {
        WriteTextFile(folder / "a.txt", "old");
        boxes.clear();
        made.clear();
        menu.WarnOnOverwrite = test.warn;
        boxAnswer = test.answer;
        answers = {"a.txt"};
        Choose("Empty File");
        ASSERT_EQ(boxes.size(), test.boxesShown) << test.name;
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].type, mtConfirmation);
            EXPECT_EQ(boxes[0].text, "\"a.txt\" already exists. Replace it?");
        }
        EXPECT_EQ(ReadTextFile(folder / "a.txt"), test.replaced ? "" : "old") << test.name;
        EXPECT_EQ(made.size(), test.replaced ? 1u : 0u) << test.name;
    }
}

// The first two cases are silent; the others must show exactly one error box with the given text.
TEST_F(NewMenu, CancelledEmptyOrInvalidNamesMakeNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        std::string error;
    };
    MakeFolders(folder / "docs");
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, ""},
        {"empty", std::string(), ""},
        {"slash", std::string("../outside.txt"), "A name cannot contain \"/\"."},
        {"dot dot", std::string(".."), "\"..\" cannot be used as a name."},
        {"a folder's name", std::string("docs"), "A folder named \"docs\" already exists."},
    };
    for (const Case& test : cases) {
        boxes.clear();
        answers = {test.answer};
        Choose("Empty File");
        if (test.error.empty()) {
            EXPECT_TRUE(boxes.empty()) << test.name;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << test.name;
            EXPECT_EQ(boxes[0].type, mtError);
            EXPECT_EQ(boxes[0].text, test.error);
        }
    }
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(fs::is_directory(folder / "docs"));
    // The one entry left is "docs": no case made a file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// Folder is made without a question. The second one skips the name that is now taken and gets
// "(2)".
TEST_F(NewMenu, FolderIsMadeUnderAFreeNameWithoutAQuestion) {
    Choose("Folder");
    Choose("Folder");
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(askedFor, (std::vector<std::string>{"Folder", "Folder"}));
    EXPECT_EQ(made, (std::vector<Made>{{folder / "New Folder", true}, {folder / "New Folder (2)", true}}));
    EXPECT_TRUE(fs::is_directory(folder / "New Folder (2)"));
}

// The proposed name is the target's file name, and the symlink stores the target path exactly as
// given.
TEST_F(NewMenu, LinkPointsToTheChosenItem) {
    const std::string target = templates / "target.txt";
    WriteTextFile(target, "t");
    linkTarget = target;
    answers = {"shortcut"};
    Choose("Link…");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].second, "target.txt");
    EXPECT_EQ(fs::read_symlink(folder / "shortcut").string(), target);
    EXPECT_EQ(made, (std::vector<Made>{{folder / "shortcut", false}}));

    // With no target picked, no name is asked for, so the count stays at one.
    linkTarget.reset();
    Choose("Link…");
    EXPECT_EQ(questions.size(), 1u);
}

// A target of this form gets an error box, while an empty target ends the Empty File item before
// any question.
TEST_F(NewMenu, NoFileSystemFolderMeansNothingIsMade) {
    targetFolder = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
    Choose("Folder");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, mtError);
    targetFolder.clear();
    Choose("Empty File");
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(made.empty());
}

// A target folder that does not exist is reported in one error box, and nothing is made.
TEST_F(NewMenu, FailuresAreReportedInAnErrorBox) {
    targetFolder = folder / "missing";
    Choose("Folder");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, mtError);
    EXPECT_NE(boxes[0].text.find("Cannot create a folder in"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(made.empty());
}

}  // namespace
