// Names and texts from outside (file names, values in the data files, names in desktop files) as
// the program's messages, questions and dialogs show them: every control character and direction
// mark is written out as "\uXXXX", so that none can turn the text around, split it or show as a
// box; whatever the program does still goes to the real name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/app_manager.h"
#include "config/data_folder.h"
#include "config/layout_store.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "dialogs/customize_preferences.h"
#include "platform/explorer/explorer_pane.h"
#include "platform/explorer/file_operation_runner.h"
#include "platform/explorer/pane_file_actions.h"
#include "platform/explorer/properties_dialog.h"
#include "platform/explorer/shell_new_menu.h"
#include "platform/explorer/shell_toolbar.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/shell/new_items.h"
#include "platform/shell/shell_item.h"
#include "support/fixture_mounts.h"
#include "support/main_window.h"
#include "support/modal_dialog.h"
#include "support/next_popup.h"
#include "support/recorded_messages.h"
#include "support/recorded_starts.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"
#include "support/xdg_tree.h"
#include "window/main_form.h"

namespace {

// One character that acts on the screen when shown as it is, inside a name built around it.
struct Hostile {
    const char* label;
    char32_t character;

    // QString::fromUcs4 with a length of 1 turns the one code point into UTF-8, so U+202E becomes
    // the three bytes E2 80 AE and a line feed stays the single byte 0A.
    std::string Raw() const { return QString::fromUcs4(&character, 1).toStdString(); }
    std::string Written() const {
        char text[16];
        std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(character));
        return text;
    }
    // "rtl" U+202E "txt.exe" shows as "rtlexe.txt" when the mark is obeyed.
    std::string Name() const { return "rtl" + Raw() + "txt.exe"; }
    std::string ShownName() const { return "rtl" + Written() + "txt.exe"; }
};

// Found by googletest through argument-dependent lookup in this namespace, so failure messages
// print the label instead of the raw control bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.label; }

// Mixes direction marks, overrides and isolates with C0 controls; each of the four suites at the
// end of the file runs every entry.
const Hostile kHostile[] = {
    {"RightToLeftOverride", 0x202E}, {"LeftToRightIsolate", 0x2066}, {"LineFeed", U'\n'},
    {"StartOfHeading", 0x0001},      {"Tab", U'\t'},                 {"RightToLeftMark", 0x200F},
};

// The label becomes the test name's suffix, e.g. ".../RightToLeftOverride", which is why labels
// are plain letters.
std::string TestName(const testing::TestParamInfo<Hostile>& info) { return info.param.label; }

// The text shows the name written out, and nowhere the name as it is.
testing::AssertionResult ShowsWrittenOut(const std::string& shown, const Hostile& hostile) {
    // The raw name is looked for first: finding it fails the check even when the written form also
    // appears elsewhere in the text.
    if (shown.find(hostile.Name()) != std::string::npos) {
        return testing::AssertionFailure() << "the name stands as it is in: " << shown;
    }
    // Only then must the written form be present, so a text that drops the name altogether also
    // fails.
    if (shown.find(hostile.ShownName()) == std::string::npos) {
        return testing::AssertionFailure() << "\"" << hostile.ShownName() << "\" is missing from: " << shown;
    }
    return testing::AssertionSuccess();
}
// Widget texts are converted to UTF-8 and go through the same two checks.
testing::AssertionResult ShowsWrittenOut(const QString& shown, const Hostile& hostile) {
    return ShowsWrittenOut(shown.toStdString(), hostile);
}

// Returns nullptr until the dialog with that object name is visible, so callers poll it with
// WaitUntil rather than read it once.
QDialog* ProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "fileOperationProgress" && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

// Matches the exact button text and returns nullptr when no button carries it.
QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// An empty result from FromId becomes an exception, so a test fails there instead of using an
// empty optional.
TNamespace ItemAt(const std::string& path) {
    const std::optional<TNamespace> item = TNamespace::FromId({ItemKind::File, path});
    if (!item) throw std::runtime_error("no item at " + path);
    return *item;
}

// ---- the places that need no main window -----------------------------------------------------

class ShownNames : public testing::TestWithParam<Hostile> {
protected:
    // The message box responder records every text and answers Yes, so confirmation questions let
    // the action go ahead and the texts can be compared afterwards.
    void SetUp() override {
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return mrYes;
        });
    }
    // Each hook set in SetUp or by a test is reset here, so later tests and suites do not inherit
    // a responder that writes into a destroyed fixture.
    void TearDown() override {
        TFileOperation::SetConflictResponder(nullptr);
        SetMessageBoxResponder(nullptr);
        unsetenv("XDG_DATA_HOME");
    }

    // Declared before name, which is built from it during member initialisation; the order of
    // these members matters.
    const Hostile& hostile = GetParam();
    const std::string name = hostile.Name();
    // root holds every hostile name; home only carries the XDG data folder.
    TempFolder home, root;
    // Parent widget for the file operations the tests run.
    QWidget window;
    std::vector<std::string> boxes;  // every box is answered Yes
};

TEST_P(ShownNames, ThePropertiesDialogShowsNameLocationAndLinkTargetWrittenOut) {
    MakeFolders(root / name);
    const std::string file = root / name + "/" + name;
    WriteTextFile(file, "12345");
    // The link's Type value has to name the target written out, and the target exists under its
    // real name.
    ASSERT_EQ(::symlink(file.c_str(), (root / "link").c_str()), 0);

    auto* dialog = new TPropertiesDialog(ItemAt(file), nullptr);
    EXPECT_TRUE(ShowsWrittenOut(dialog->windowTitle(), hostile));
    EXPECT_TRUE(ShowsWrittenOut(dialog->ValueText("Name"), hostile));
    EXPECT_TRUE(ShowsWrittenOut(dialog->ValueText("Location"), hostile));
    // Five bytes of "12345": the size comes from a stat of the real path, not of the shown one.
    EXPECT_EQ(dialog->ValueText("Size"), "5 bytes");  // read from the real name
    delete dialog;

    dialog = new TPropertiesDialog(ItemAt(root / "link"), nullptr);
    const QString type = dialog->ValueText("Type");
    EXPECT_TRUE(ShowsWrittenOut(type, hostile));
    // A type ending in "(missing)" would show the target was looked up under its written name,
    // where nothing exists.
    EXPECT_FALSE(type.endsWith("(missing)")) << type.toStdString();
    delete dialog;
}

TEST_P(ShownNames, TheConflictQuestionShowsTheNameAndItsFolderWrittenOut) {
    MakeFolders(root / "source");
    MakeFolders(root / name);
    WriteTextFile(root / "source/" + name, "new");
    WriteTextFile(root / name + "/" + name, "old");
    QString asked;
    // RunFileOperation blocks in the question's nested loop, so this timer polls every 10 ms for
    // the modal dialog and stops at the first one, answering it exactly once with Replace.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (question == nullptr) return;
        answerer.stop();
        asked = question->findChild<QLabel*>()->text();
        ButtonNamed(question, "Replace")->click();
    });
    answerer.start(10);

    // The target folder already holds a file of the same name with "old", which is what raises the
    // question.
    RunFileOperation({fileops::Kind::Copy, {root / "source/" + name}, root / name}, &window);

    EXPECT_TRUE(ShowsWrittenOut(asked, hostile));
    // Both the file and its folder carry the hostile name here, so the written form has to appear
    // twice.
    EXPECT_TRUE(asked.startsWith(QString::fromStdString("A file named \"" + hostile.ShownName() +
                                                        "\" already exists in \"" + hostile.ShownName() + "\".")))
        << asked.toStdString();
    // Replace acted on the real path: the old content is gone.
    EXPECT_EQ(ReadTextFile(root / name + "/" + name), "new");
    // The conflict came as a dialog, not as a message box.
    EXPECT_TRUE(boxes.empty());
}

// The conflict holds the job, so its progress window comes up meanwhile.
TEST_P(ShownNames, TheProgressWindowShowsTheCurrentNameWrittenOut) {
    MakeFolders(root / "source");
    MakeFolders(root / "target");
    WriteTextFile(root / "source/" + name, "new");
    WriteTextFile(root / "target/" + name, "old");
    QString current, tip;
    // This responder stands in for the conflict dialog; while it waits, the job shows its progress
    // window, whose label text and tooltip are both read and must be escaped.
    TFileOperation::SetConflictResponder([&](const fileops::ConflictQuestion&) {
        if (WaitUntil([] { return ProgressDialog() != nullptr; })) {
            current = ProgressDialog()->findChild<QLabel*>()->text();
            tip = ProgressDialog()->findChild<QLabel*>()->toolTip();
        }
        return fileops::ConflictAnswer{fileops::ConflictChoice::Replace, false};
    });

    RunFileOperation({fileops::Kind::Copy, {root / "source/" + name}, root / "target"}, &window);

    EXPECT_TRUE(ShowsWrittenOut(current, hostile));
    EXPECT_TRUE(ShowsWrittenOut(tip, hostile));
    EXPECT_EQ(ReadTextFile(root / "target/" + name), "new");
}

// The target is a file of that name: only the real name gives "Not a directory".
TEST_P(ShownNames, AFailedOperationNamesTheItemWrittenOutOnItsOwnLine) {
    // The target name is taken by a plain file, so the copy fails with the error the system gives
    // for the real name.
    WriteTextFile(root / "a.txt", "a");
    WriteTextFile(root / name, "not a folder");

    RunFileOperation({fileops::Kind::Copy, {root / "a.txt"}, root / name}, &window);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ShowsWrittenOut(boxes[0], hostile));
    // Only the last path component is hostile; the root part is shown as it is.
    EXPECT_EQ(boxes[0], "Some items could not be copied:\nCannot copy items to \"" + root.Path() + "/" +
                            hostile.ShownName() + "\": Not a directory");
}

TEST_P(ShownNames, TheNewMenuShowsATemplateNameWrittenOutAndCopiesTheRealTemplate) {
    TempFolder templates, target;
    // Templates come from a temporary folder; the source and the name question seam are reset
    // before the checks.
    SetTemplatesFolderSource([&] { return templates.Path(); });
    WriteTextFile(templates / name, "template");
    std::string title;
    // Stands in for the name question: records the title it was asked with and always answers
    // "made.exe".
    TVirtualShellNewMenu::SetNameQuestionSeam([&](const std::string& asked, const std::string&) {
        title = asked;
        return std::optional<std::string>("made.exe");
    });
    TVirtualShellNewMenu menu;
    // Every new file goes into the target folder.
    menu.OnCreateNewFile = [&](TVirtualShellNewMenu*, const std::string&, std::string& folder) {
        folder = target.Path();
    };
    menu.RebuildItems();
    QAction* item = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text().startsWith("rtl")) item = action;
    }
    ASSERT_NE(item, nullptr);
    const std::string caption = item->text().toStdString();
    item->trigger();
    TVirtualShellNewMenu::SetNameQuestionSeam(nullptr);
    SetTemplatesFolderSource(nullptr);

    EXPECT_EQ(caption, "rtl" + hostile.Written() + "txt");
    EXPECT_EQ(title, "New rtl" + hostile.Written() + "txt");
    // The content comes from the real template file.
    EXPECT_EQ(ReadTextFile(target / "made.exe"), "template");
    // The streamed message is built only when the expectation fails, so front() is read only when
    // boxes holds at least one text.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Both folders are a file of that name: only the real name gives "Not a directory".
TEST_P(ShownNames, TheMessageAboutAnUnusableDataFolderNamesItWrittenOut) {
    WriteTextFile(root / name, "not a folder");

    // Both candidates name the same plain file, so neither works; the path stays empty and the
    // problem text names the "/data" folder beneath it.
    const TDataFolder folder = ResolveDataFolder(root / name, root / name);

    EXPECT_EQ(folder.path, "");
    EXPECT_EQ(folder.problem, "The data folder \"" + root.Path() + "/" + hostile.ShownName() +
                                  "/data\" cannot be used (Not a directory). Settings will not be kept after this "
                                  "session.");
}

// The button stays enabled: its target was found under the real name.
TEST_P(ShownNames, ALauncherButtonShowsNameAndPathWrittenOutOnLinesOfTheirOwn) {
    WriteTextFile(root / name, "x");
    TVirtualShellToolbar bar;
    ASSERT_TRUE(bar.AddButton(root / name));
    // The tooltip puts the name on its first line and the full path on the second, each written
    // out.
    EXPECT_EQ(bar.Button(0)->toolTip().toStdString(),
              hostile.ShownName() + "\n" + root.Path() + "/" + hostile.ShownName());
    EXPECT_TRUE(bar.Button(0)->isEnabled());
}

// ---- the places in a pane ----------------------------------------------------------------------

class ShownNamesInAPane : public ShownNames {
protected:
    // The file is written before browsing so the first enumeration lists it; setup waits for
    // OnEnumFinished before any test runs.
    void SetUp() override {
        ShownNames::SetUp();
        WriteTextFile(root / name, "hostile");
        pane.resize(600, 400);
        pane.show();
        pane.OnEnumFinished = [this](FolderBrowser*) { ++finished; };
        pane.BrowseToPath(root.Path());
        ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));
    }

    void SelectOnly(const std::string& path) {
        pane.ClearSelection();
        TEasyItem item = pane.ItemForPath(path);
        // ASSERT in a void helper only leaves the helper; the calling test goes on.
        ASSERT_TRUE(item);
        item.SetSelected(true);
    }

    // Renames the item in place to the text, by Enter in its editor.
    void Rename(const std::string& path, const std::string& text, const std::function<void()>& meanwhile = {}) {
        pane.EditItem(pane.ItemForPath(path));
        QLineEdit* editor = nullptr;  // the editor of an earlier rename may still wait for its deletion
        for (QLineEdit* candidate : pane.findChildren<QLineEdit*>()) {
            if (candidate->isVisible()) editor = candidate;
        }
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromStdString(text));
        // Runs after the new text is in the editor but before Enter commits it, so a test can
        // change the disk between edit and commit.
        if (meanwhile) meanwhile();
        QTest::keyClick(editor, Qt::Key_Return);
    }

    TVirtualExplorerEasyListview pane;
    int finished = 0;
};

TEST_P(ShownNamesInAPane, TheQuestionBeforeDeletingForGoodShowsTheNameWrittenOut) {
    SelectOnly(root / name);
    // Shift+Delete asks the question about deleting for good; the Yes answer lets the deletion go
    // ahead.
    QTest::keyClick(&pane, Qt::Key_Delete, Qt::ShiftModifier);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Delete \"" + hostile.ShownName() + "\" for good? It does not go to the trash.");
    // The deletion is not awaited by the key press, so the file's absence is polled.
    EXPECT_TRUE(WaitUntil([&] { return !Exists(root / name); }));
}

TEST_P(ShownNamesInAPane, RenameFailuresShowBothNamesWrittenOut) {
    // The second name carries the character as well, so both names in the message must be escaped.
    const std::string other = "b" + hostile.Raw() + ".txt";
    const std::string shownOther = "b" + hostile.Written() + ".txt";
    WriteTextFile(root / other, "b");
    pane.RefreshFolder();
    // The pane only knows the new file after a refresh, so its item is polled for.
    ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(pane.ItemForPath(root / other)); }));

    // Taken: found under its real name.
    Rename(root / name, other);
    // Gone meanwhile: the rename of the real name fails.
    Rename(root / name, "c.txt", [&] { std::filesystem::rename(root / name, root / "moved"); });

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "An item named \"" + shownOther + "\" already exists.");
    EXPECT_EQ(boxes[1], "Cannot rename \"" + hostile.ShownName() + "\" to \"c.txt\": No such file or directory");
    // The refused rename left the existing item untouched.
    EXPECT_EQ(ReadTextFile(root / other), "b");
}

TEST_P(ShownNamesInAPane, OpenWithShowsProgramNamesWrittenOutAndStartsTheRealProgram) {
    XdgTree xdg;
    // Desktop files write line feeds and tabs as \n and \t escapes; every other character is
    // stored raw, and each parses back to the hostile name.
    std::string written = hostile.Raw();  // a desktop file writes line feeds and tabs as escapes
    if (hostile.character == U'\n') written = "\\n";
    if (hostile.character == U'\t') written = "\\t";
    // The MimeType makes the entry an Open With choice for note.txt; Exec passes the file as %f.
    xdg.Write("system-data/applications/hostile.desktop", "[Desktop Entry]\nType=Application\nName=rtl" + written +
                                                              "txt.exe\nExec=viewer %f\nMimeType=text/plain;\n");
    const std::string file = root / "note.txt";
    WriteTextFile(file, "text");
    pane.RefreshFolder();
    ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(pane.ItemForPath(file)); }));
    SelectOnly(file);
    // Start requests are recorded here instead of launching a program.
    RecordedStarts starts;

    std::string offered;
    OnNextPopup([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() != "Open With" || action->menu() == nullptr) continue;
            // The submenu is filled when it is about to show, so the signal is emitted by hand
            // before its actions are read.
            emit action->menu()->aboutToShow();
            for (QAction* program : action->menu()->actions()) {
                if (!program->text().startsWith("rtl")) continue;
                offered = program->text().toStdString();
                // The menu is closed before the program is triggered, so its loop ends and
                // ShowItemMenu returns.
                menu->close();
                program->trigger();
                return;
            }
        }
        menu->close();
    });
    pane.FileActions().ShowItemMenu(pane.mapToGlobal(QPoint(10, 10)));

    EXPECT_EQ(offered, hostile.ShownName());
    ASSERT_EQ(starts.requests.size(), 1u);
    // Exactly one start, with the real file path as its only argument.
    EXPECT_EQ(starts.requests[0].args, std::vector<std::string>{file});
}

// ---- the places of the main window -------------------------------------------------------------

class ShownNamesInTheWindow : public MainWindowSuite, public testing::WithParamInterface<Hostile> {
protected:
    // The layouts file is removed and the list refilled so each test starts with no stored
    // layouts; Prefs items are saved to be restored in TearDown.
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        std::filesystem::remove_all(LayoutsFile);
        form->FillLayoutsList();
        saved_ = Prefs->Items;
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return mrYes;
        });
    }
    void TearDown() override {
        SetMessageBoxResponder(nullptr);
        Prefs->Items = saved_;
        std::filesystem::remove_all(LayoutsFile);
        form->FillLayoutsList();
    }

    // Sets the name in the edit box, runs the form's timer handler once directly instead of
    // waiting for its timer, then clicks Save.
    static void StoreLayout(const std::string& name) {
        form->LayoutsList->setEditText(QString::fromStdString(name));
        form->ForegroundTimerTimer(nullptr);
        form->SaveLayoutsBitBtn->click();
    }

    const Hostile& hostile = GetParam();
    std::vector<std::string> boxes;
    std::vector<TKivroPref> saved_;
};

TEST_P(ShownNamesInTheWindow, TheQuestionBeforeDeletingALayoutShowsItsNameWrittenOut) {
    // Turned on so that deleting a layout asks the question being checked.
    Settings->SetValue("ConfirmDelete", true);
    StoreLayout(hostile.Name());
    StoreLayout("other");
    // Two layouts are stored so that deleting the hostile one must leave exactly "other".
    ASSERT_EQ(Layouts->LoadNames(LayoutsFile).size(), 2u);

    form->LayoutsList->setEditText(QString::fromStdString(hostile.Name()));
    form->ForegroundTimerTimer(nullptr);
    form->DeleteLayoutBitBtn->click();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Are you sure you want to delete the layout '" + hostile.ShownName() + "'?");
    EXPECT_EQ(Layouts->LoadNames(LayoutsFile), std::vector<std::string>{"other"});
}

TEST_P(ShownNamesInTheWindow, ALayoutThatCannotBeStoredIsNamedWrittenOut) {
    WriteTextFile(LayoutsFile, "<favorites/>");  // a list, but not of layouts

    StoreLayout(hostile.Name());

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The layout \"" + hostile.ShownName() + "\" was not saved: the file \"" + LayoutsFile +
                            "\" cannot be read as a list of layouts.");
    // The unusable file is left as it was.
    EXPECT_EQ(ReadTextFile(LayoutsFile), "<favorites/>");
}

TEST_P(ShownNamesInTheWindow, TheDefaultLayoutListShowsNamesWrittenOutAndStoresTheRealOne) {
    StoreLayout(hostile.Name());
    std::string entry;
    const bool shown = WithModalDialog<TCustomizePreferences>(
        [] { form->PreferencesMenuItem->Click(); },
        [&](TCustomizePreferences& dialog) {
            // The stored layout is expected at index 1 of the list's two entries.
            ASSERT_EQ(dialog.DefaultLayout->count(), 2);
            entry = dialog.DefaultLayout->itemText(1).toStdString();
            dialog.DefaultLayout->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it
            // is emitted here by hand.
            emit dialog.DefaultLayout->activated(1);
        },
        [](TCustomizePreferences& dialog) { QTest::mouseClick(dialog.SettingsOkButton, Qt::LeftButton); });

    ASSERT_TRUE(shown);
    EXPECT_EQ(entry, hostile.ShownName());
    // The preference keeps the real name, not the shown one.
    EXPECT_EQ(PrefText(Prefs->GetValue("DefaultLayout")), hostile.Name());
}

// ---- the message after loading the data folder -------------------------------------------------

// The data folder lies in a folder named with the character, and hotkeys.xml holds it in a value.
class ShownNamesAtStartUp : public testing::TestWithParam<Hostile> {
protected:
    // The executable folder is named with the character; its data folder lies beneath it.
    void SetUp() override { SetExecutableFolder(folder); }
    void TearDown() override {
        // The form goes before the executable folder is reset.
        form.reset();
        SetExecutableFolder({});
    }

    const Hostile& hostile = GetParam();
    TempHome home;
    FixtureMounts mounts;
    TempFolder root;
    // Built from root, so root must be declared above it.
    const std::string folder = root / hostile.Name();
    std::unique_ptr<TForm1> form;
    RecordedMessages recorded;
};

TEST_P(ShownNamesAtStartUp, TheMessageAboutReplacedValuesShowsFolderAndValueWrittenOut) {
    char reference[16];
    // An XML character reference, e.g. "&#x202E;" or "&#xA;" for a line feed, so the file holds
    // the character escaped and the parser puts the raw character into the value.
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(hostile.character));
    MakeFolders(folder + "/data");
    WriteTextFile(folder + "/data/hotkeys.xml", "<hotkeys><hotkey name=\"Cycle Focus\" hotkey=\"rtl" +
                                                    std::string(reference) + "txt.exe\"/></hotkeys>");

    form = std::make_unique<TForm1>();
    form->FormCreate();
    ASSERT_TRUE(WaitUntil([this] { return form->isVisible(); }));
    form->close();
    form.reset();
    // The close ended the message loop, which no loop runs here: one run takes the end, or every
    // nested loop of the tests after this one would end as soon as it starts.
    QMetaObject::invokeMethod(Application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    Application->Run();

    ASSERT_EQ(recorded.texts.size(), 1u);
    const std::string& message = recorded.texts[0];
    // The path is shown with the folder's name written out, both where the file is named and in
    // the ".unreadable" copy.
    const std::string file = root.Path() + "/" + hostile.ShownName() + "/data/hotkeys.xml";
    EXPECT_EQ(message, "Some stored values could not be read and were replaced:\n\n" + file +
                           ": hotkey name=\"Cycle Focus\" hotkey=\"" + hostile.ShownName() +
                           "\" cannot be read; the command has no shortcut. The file is kept as \"" + file +
                           ".unreadable\" before it is replaced.");
    // Kept and replaced under their real names.
    EXPECT_TRUE(Exists(folder + "/data/hotkeys.xml.unreadable"));
    // The kept copy holds the original bytes, character reference included.
    EXPECT_NE(ReadTextFile(folder + "/data/hotkeys.xml.unreadable").find(reference), std::string::npos);
}

// Each of the four suites is instantiated over all six characters with the same naming.
INSTANTIATE_TEST_SUITE_P(Characters, ShownNames, testing::ValuesIn(kHostile), TestName);
INSTANTIATE_TEST_SUITE_P(Characters, ShownNamesInAPane, testing::ValuesIn(kHostile), TestName);
INSTANTIATE_TEST_SUITE_P(Characters, ShownNamesInTheWindow, testing::ValuesIn(kHostile), TestName);
INSTANTIATE_TEST_SUITE_P(Characters, ShownNamesAtStartUp, testing::ValuesIn(kHostile), TestName);

}  // namespace
