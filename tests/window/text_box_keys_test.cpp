// Keys typed into the window's text boxes keep their editing meaning, whatever menu item or action
// shares them; the other keys still reach the actions, and keys outside the boxes work as before.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "dialogs/customize_hotkeys.h"
#include "platform/shell/file_clipboard.h"
#include "support/main_window.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

using Ran = std::vector<std::string>;

// Every action and every item of the window's menus is recorded instead of run, by its name or
// caption; the menus' opening handlers still run, as they decide which items are enabled.
class Recorder {
public:
    explicit Recorder(TForm1& form) {
        for (int i = 0; i < form.Actions.Count(); ++i) {
            TAction& action = form.Actions.Item(i);
            actions_.emplace_back(&action, action.OnExecute);
            action.OnExecute = [this](TAction* sender) { ran.push_back(sender->Name); };
        }
        for (TPopupMenu* menu : {&form.BrowserPopup, &form.TabSetPopupMenu, &form.FilterPopup, &form.ViewPopup,
                                 &form.LauncherPopup, &form.FileMenu, &form.OptionsMenu}) {
            Wrap(menu->Items);
        }
    }
    ~Recorder() {
        for (auto& [action, handler] : actions_) action->OnExecute = handler;
        for (auto& [item, handler] : items_) item->OnClick = handler;
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    Ran ran;

private:
    void Wrap(TMenuItem& parent) {
        for (const auto& item : parent.Items) {
            if (item->OnClick) {
                items_.emplace_back(item.get(), item->OnClick);
                item->OnClick = [this](TMenuItem* sender) { ran.push_back("item " + sender->Caption); };
            }
            Wrap(*item);
        }
    }

    std::vector<std::pair<TAction*, std::function<void(TAction*)>>> actions_;
    std::vector<std::pair<TMenuItem*, std::function<void(TMenuItem*)>>> items_;
};

class TextBoxKeys : public MainWindowSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        WriteTextFile(tree / "item.txt", "i");
        WriteTextFile(source / "pasted.txt", "p");
        form->FocusBrowser(1, false, false);
        pane = form->Browser1;
        pane->BrowseToPath(tree.Path());
        ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(pane->ItemForPath(tree / "item.txt")); }));
        for (int i = 0; i < form->Actions.Count(); ++i) {
            defaults[form->Actions.Item(i).Name] = form->Actions.Item(i).ShortCut;
        }
    }

    void TearDown() override {
        if (pane->Editing()) QTest::keyClick(pane->Editor(), Qt::Key_Escape);
        if (dialog != nullptr) dialog->HotkeysOkButtonClick();
        dialog.reset();
        for (auto& [name, shortCut] : defaults) form->Actions.Find(name)->ShortCut = shortCut;
        QApplication::clipboard()->clear();
    }

    // The rename editor over "item.txt", opened when it is not.
    QLineEdit* RenameEditor() {
        if (!pane->Editing()) pane->EditItem(pane->ItemForPath(tree / "item.txt"));
        return pane->Editor();
    }

    TCustomizeHotkeys& HotkeysDialog() {
        if (dialog == nullptr) {
            dialog = std::make_unique<TCustomizeHotkeys>(form);
            dialog->FillList(form->Actions);
            dialog->show();
        }
        return *dialog;
    }

    // Each kind of text box: the widget that takes its keys, and its edit field.
    struct Box {
        const char* name;
        std::function<QWidget*()> target;
        std::function<QLineEdit*()> edit;
    };
    std::vector<Box> Boxes() {
        const auto comboBox = [](QComboBox* box) {
            return Box{"", [box] { return box; }, [box] { return box->lineEdit(); }};
        };
        std::vector<Box> boxes = {
            {"rename editor", [this] { return RenameEditor(); }, [this] { return RenameEditor(); }},
            {"path box", [] { return PathEdit(); }, [] { return PathEdit(); }},
            comboBox(form->FilterBox), comboBox(form->LayoutsList), comboBox(form->FavoritesList),
            {"hotkeys dialog box", [this] { return HotkeysDialog().EditHotKeysEditBox; },
             [this] { return HotkeysDialog().EditHotKeysEditBox->lineEdit(); }},
        };
        boxes[2].name = "filter box";
        boxes[3].name = "layouts box";
        boxes[4].name = "favourites box";
        return boxes;
    }

    static QLineEdit* PathEdit() { return form->PathBox->findChild<QLineEdit*>(); }

    static void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
    }

    TempFolder tree, source;
    TVirtualExplorerEasyListview* pane = nullptr;
    std::unique_ptr<TCustomizeHotkeys> dialog;
    std::map<std::string, TShortCut> defaults;
};

// Every key below also belongs to an action here (as the user may set in the hotkeys dialog), and
// Ctrl+V to the pane menu's Paste, with files on the clipboard: the box still edits with it.
TEST_F(TextBoxKeys, EditingKeysStayWithEveryKindOfTextBox) {
    const std::pair<const char*, const char*> taken[] = {
        {"PastePathToClipboard", "Ctrl+V"}, {"CycleFocus", "Ctrl+C"}, {"CycleView", "Ctrl+X"},
        {"CycleTabs", "Ctrl+A"},           {"DuplicateTab", "Ctrl+Z"}, {"ShowLongPaths", "Del"},
        {"RefreshBrowser", "Home"},        {"FolderProperties", "End"}, {"SpawnNewTab", "Left"},
        {"CycleTabOrientation", "Right"},  {"EmptyRecycle", "Q"},     {"ToggleActiveFilter", "Shift+Q"},
        {"ToggleSecondPane", "BkSp"}};
    for (const auto& [name, text] : taken) {
        form->Actions.Find(name)->ShortCut = TextToShortCut(text);
        ASSERT_NE(form->Actions.Find(name)->ShortCut, 0) << text;
    }
    Recorder recorder(*form);

    struct Row {
        const char* name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        std::function<QString(const QString& pasted)> text;  // from "hello" with "ll" selected
        int cursor;  // -1: any
        const char* selected;
        const char* clipboard;  // empty: the files stay on it
    };
    const auto fixed = [](const char* text) { return [text](const QString&) { return QString::fromUtf8(text); }; };
    const auto pastedInto = [](const QString& pasted) { return "he" + pasted + "o"; };
    const Row rows[] = {
        {"Ctrl+V", {{Qt::Key_V, Qt::ControlModifier}}, pastedInto, -1, "", ""},
        {"Ctrl+C", {{Qt::Key_C, Qt::ControlModifier}}, fixed("hello"), 4, "ll", "ll"},
        {"Ctrl+X", {{Qt::Key_X, Qt::ControlModifier}}, fixed("heo"), 2, "", "ll"},
        {"Ctrl+A", {{Qt::Key_A, Qt::ControlModifier}}, fixed("hello"), -1, "hello", ""},
        {"Ctrl+Z", {{Qt::Key_Delete, {}}, {Qt::Key_Z, Qt::ControlModifier}}, fixed("hello"), -1, "ll", ""},
        {"Delete", {{Qt::Key_Delete, {}}}, fixed("heo"), 2, "", ""},
        {"Backspace", {{Qt::Key_Backspace, {}}}, fixed("heo"), 2, "", ""},
        {"Home", {{Qt::Key_Home, {}}}, fixed("hello"), 0, "", ""},
        {"End", {{Qt::Key_End, {}}}, fixed("hello"), 5, "", ""},
        {"Left", {{Qt::Key_Left, {}}}, fixed("hello"), 3, "", ""},
        {"Right", {{Qt::Key_Right, {}}}, fixed("hello"), 5, "", ""},
        {"letter", {{Qt::Key_Q, {}}}, fixed("heqo"), 3, "", ""},
        {"capital", {{Qt::Key_Q, Qt::ShiftModifier}}, fixed("heQo"), 3, "", ""},
    };
    for (const Box& box : Boxes()) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(box.name) + ", " + row.name);
            QWidget* target = box.target();
            QLineEdit* edit = box.edit();
            target->setFocus();
            edit->setText(QStringLiteral("hello"));
            edit->setSelection(2, 2);
            PutFilesOnClipboard({source / "pasted.txt"}, false);
            const QString pasted = QApplication::clipboard()->text();
            recorder.ran.clear();

            for (const auto& [key, modifiers] : row.keys) {
                // A letter with Shift as a keyboard sends it: the capital letter's text.
                const char ascii = QTest::keyToAscii(key);
                QString text = ascii != 0 ? QString(QLatin1Char(ascii)) : QString();
                if (modifiers & Qt::ShiftModifier) text = text.toUpper();
                QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
            }
            EXPECT_EQ(recorder.ran, Ran{});
            ASSERT_EQ(box.edit(), edit);  // still open
            EXPECT_EQ(edit->text(), row.text(pasted));
            if (row.cursor >= 0) {
                EXPECT_EQ(edit->cursorPosition(), row.cursor);
            }
            EXPECT_EQ(edit->selectedText(), row.selected);
            if (*row.clipboard != '\0') {
                EXPECT_EQ(QApplication::clipboard()->text(), row.clipboard);
            }
        }
    }
}

// Other keys reach the box's own menu and then the actions; never the pane's menu from its rename
// editor, and nothing of the window from a dialog. Outside the boxes the keys work as before.
TEST_F(TextBoxKeys, OtherKeysReachTheActionsButNotTheMenusAroundTheBox) {
    PutFilesOnClipboard({source / "pasted.txt"}, false);  // the pane menu's Paste is enabled
    Recorder recorder(*form);
    struct Row {
        const char* name;
        std::function<QWidget*()> target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Ran ran;
    };
    const auto inPane = [this] { return static_cast<QWidget*>(pane); };
    const auto rename = [this] { return static_cast<QWidget*>(RenameEditor()); };
    const auto path = [] { return static_cast<QWidget*>(PathEdit()); };
    const auto filter = [] { return static_cast<QWidget*>(form->FilterBox); };
    const Row rows[] = {
        {"F5 in a pane", inPane, Qt::Key_F5, {}, {"item Refresh"}},
        {"Ctrl+V in a pane", inPane, Qt::Key_V, Qt::ControlModifier, {"item Paste"}},
        {"Alt+D in a pane", inPane, Qt::Key_D, Qt::AltModifier, {"item Duplicate Tab"}},
        {"Alt+N on the tab strip", [] { return form->TabSet; }, Qt::Key_N, Qt::AltModifier, {"SpawnNewTab"}},
        {"F2 in the rename editor", rename, Qt::Key_F2, {}, {}},
        {"F5 in the rename editor", rename, Qt::Key_F5, {}, {}},
        {"F8 in the rename editor", rename, Qt::Key_F8, {}, {}},
        {"Alt+F in the rename editor", rename, Qt::Key_F, Qt::AltModifier, {}},
        {"Alt+D in the rename editor", rename, Qt::Key_D, Qt::AltModifier, {}},
        {"Shift+Tab in the rename editor", rename, Qt::Key_Backtab, Qt::ShiftModifier, {}},
        {"F11 in the path box", path, Qt::Key_F11, {}, {"FocusFilter"}},
        {"F5 in the path box", path, Qt::Key_F5, {}, {"RefreshBrowser"}},
        {"Alt+F in the path box", path, Qt::Key_F, Qt::AltModifier, {"CreateNewFolder"}},
        {"Alt+D in the path box", path, Qt::Key_D, Qt::AltModifier, {}},
        {"Ctrl+Alt+F in the filter box", filter, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, {"ClearFilter"}},
        {"Alt+D in the filter box", filter, Qt::Key_D, Qt::AltModifier, {}},
        {"F12 in the layouts box", [] { return form->LayoutsList; }, Qt::Key_F12, {}, {"FocusPathBox"}},
        {"F2 in the hotkeys dialog", [this] { return HotkeysDialog().EditHotKeysEditBox; }, Qt::Key_F2, {}, {}},
        {"Alt+D in the hotkeys dialog", [this] { return HotkeysDialog().EditHotKeysEditBox; }, Qt::Key_D, Qt::AltModifier, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recorder.ran.clear();
        Press(row.target(), row.key, row.modifiers);
        EXPECT_EQ(recorder.ran, row.ran);
    }
}

// Alt with a letter is a command key, never text: one that neither the box's menu nor an action
// takes leaves the window's boxes as they were.
TEST_F(TextBoxKeys, AnAltLetterNothingTakesTypesNothingIntoTheWindowsBoxes) {
    Recorder recorder(*form);
    for (const Box& box : Boxes()) {
        const std::string name = box.name;
        if (name == "rename editor" || name == "hotkeys dialog box") continue;
        SCOPED_TRACE(name);
        QLineEdit* edit = box.edit();
        edit->setText(QStringLiteral("hello"));
        edit->setCursorPosition(2);
        recorder.ran.clear();
        Press(box.target(), Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(recorder.ran, Ran{});
        EXPECT_EQ(edit->text(), "hello");
        EXPECT_EQ(edit->cursorPosition(), 2);
    }
}

// With real handlers: the rename editor keeps the edit through keys that would start another
// rename, move the selection or the focus, and Ctrl+V pastes the clipboard's text, never its files.
TEST_F(TextBoxKeys, TheRenameEditorKeepsTheEditAndPastesTextNotFiles) {
    PutFilesOnClipboard({source / "pasted.txt"}, false);
    const QString pasted = QApplication::clipboard()->text();
    QLineEdit* editor = RenameEditor();
    editor->setText(QStringLiteral("new"));
    editor->end(false);
    const TEasyItem focused = pane->FocusItem();
    for (const auto& [key, modifiers] : {std::pair<Qt::Key, Qt::KeyboardModifiers>{Qt::Key_F2, {}},
                                         {Qt::Key_Down, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Tab, {}},
                                         {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_V, Qt::ControlModifier}}) {
        QTest::keyClick(editor, key, modifiers);
    }
    ASSERT_EQ(pane->Editor(), editor);
    EXPECT_EQ(form->focusWidget(), editor);
    EXPECT_EQ(editor->text(), "new" + pasted);
    EXPECT_EQ(pane->FocusItem().Index(), focused.Index());
    ProcessEventsFor(100);
    EXPECT_FALSE(Exists(tree / "pasted.txt"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(pane->Editing());
    EXPECT_TRUE(Exists(tree / "item.txt"));
}

}  // namespace
