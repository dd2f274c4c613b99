#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <set>

#include "app/app_manager.h"
#include "config/filter_history.h"
#include "support/main_window.h"
#include "support/next_popup.h"
#include "support/recorded_messages.h"
#include "support/temp_folder.h"
#include "window/main_form.h"
#include "window/mask_info.h"
#include "window/sorted_box.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;
using Entries = std::vector<std::string>;

const Names kFolder = {"apple.txt", "banana.txt", "cherry.jpg", "apple-dir", "berries"};

// One main window for the whole program, as in the program itself; both panes show a folder of
// their own with the same entries, and start unfiltered.
class Filter : public MainWindowSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        for (TempFolder* folder : {&left, &right}) {
            for (const std::string& name : kFolder) {
                if (name.find('.') == std::string::npos) {
                    MakeFolders(*folder / name);
                } else {
                    WriteTextFile(*folder / name, name);
                }
            }
        }
        for (int pane = 2; pane >= 1; --pane) {
            Activate(pane);
            MaskInfo->Saved[pane].clear();
            form->ClearFilterListExecute();
        }
        Browse(1, left.Path());
        Browse(2, right.Path());
    }

    static void Activate(int pane) { form->FocusBrowser(pane, false, false); }

    static void Browse(int pane, const std::string& path) {
        Browsers[pane]->BrowseToPath(path);
        ASSERT_TRUE(WaitUntil([&] {
            return !Browsers[pane]->Enumerating() && Browsers[pane]->CurrentFolder().ParsingName() == path;
        }));
    }

    static Names Listed(int pane) {
        Names names;
        const TFolderModel& model = Browsers[pane]->Model();
        for (int i = 0; i < model.Count(); ++i) names.insert(model.At(i).NameInFolder());
        return names;
    }

    // Waits until the pane has shown what its filter lets through.
    static void Settle(int pane) { ASSERT_TRUE(WaitUntil([&] { return !Browsers[pane]->Enumerating(); })); }

    static void Type(const char* text) { form->FilterBox->setEditText(QString::fromUtf8(text)); }
    // The box, not its edit field, takes the keys: it holds the focus for the field.
    static void PressEnter() {
        QTest::keyClick(form->FilterBox, Qt::Key_Return);
        Settle(ActiveBrowserIdx);
    }
    static void TypeAndEnter(const char* text) {
        Type(text);
        PressEnter();
    }
    static void RunAction(const char* name) {
        form->Actions.Find(name)->Execute();
        Settle(ActiveBrowserIdx);
    }

    static bool BoxIsYellow() {
        return form->FilterBox->lineEdit()->palette().color(QPalette::Base) == ActiveFilterColor() &&
               form->FilterBox->palette().color(QPalette::Base) == ActiveFilterColor();
    }
    static std::string BoxText() { return form->FilterBox->currentText().toStdString(); }

public:
    struct State {
        std::string typed, applied, saved;
        bool operator==(const State&) const = default;
    };

protected:
    static State StateOf(int pane) { return {MaskInfo->Typed[pane], MaskInfo->Applied[pane], MaskInfo->Saved[pane]}; }

    TempFolder left, right;
};

void PrintTo(const Filter::State& state, std::ostream* out) {
    *out << "typed \"" << state.typed << "\" applied \"" << state.applied << "\" saved \"" << state.saved << "\"";
}

TEST_F(Filter, TheToggleSwitchesBetweenOnAndToggledOffAndClearingLeavesTheSavedText) {
    Activate(1);
    EXPECT_EQ(StateOf(1), (State{"", "", ""}));
    EXPECT_FALSE(BoxIsYellow());

    struct Step {
        const char* what;
        std::function<void()> act;
        State state;
        Names listed;
        bool yellow;
        std::string boxText;
    };
    const Names apples = {"apple.txt", "apple-dir"};
    const Step steps[] = {
        {"Enter", [] { TypeAndEnter("apple"); }, {"apple", "*apple*", ""}, apples, true, "apple"},
        {"toggle off", [] { RunAction("ToggleActiveFilter"); }, {"", "", "apple"}, kFolder, false, "apple"},
        {"toggle on", [] { RunAction("ToggleActiveFilter"); }, {"apple", "*apple*", "apple"}, apples, true, "apple"},
        {"clear", [] { RunAction("ClearFilter"); }, {"", "", "apple"}, kFolder, false, ""},
        {"toggle from none", [] { RunAction("ToggleActiveFilter"); }, {"apple", "*apple*", "apple"}, apples, true, ""},
        {"another text", [] { TypeAndEnter("an"); }, {"an", "*an*", "apple"}, {"banana.txt"}, true, "an"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(StateOf(1), step.state);
        EXPECT_EQ(Listed(1), step.listed);
        EXPECT_EQ(BoxIsYellow(), step.yellow);
        EXPECT_EQ(BoxText(), step.boxText);
        EXPECT_EQ(Listed(2), kFolder);  // the other pane is never touched
    }
    // Becoming active again, the pane shows its saved text, not the one applied since.
    Activate(2);
    EXPECT_EQ(BoxText(), "");
    EXPECT_FALSE(BoxIsYellow());
    Activate(1);
    EXPECT_EQ(BoxText(), "apple");
    EXPECT_TRUE(BoxIsYellow());

    // Neither a typed nor a saved text: the toggle lists the pane again and takes the colour.
    Activate(2);
    MaskInfo->ToggleMask();
    Settle(2);
    EXPECT_EQ(StateOf(2), (State{"", "", ""}));
    EXPECT_EQ(Listed(2), kFolder);
    EXPECT_FALSE(BoxIsYellow());
}

// A pane that lists its folder again, after a change on disk, is judged by its own filter, not by
// the filter of the pane that is active.
TEST_F(Filter, EachPaneListsWhatPassesItsOwnFilter) {
    Activate(2);
    TypeAndEnter("cherry");
    Activate(1);
    TypeAndEnter("apple");
    ASSERT_EQ(Listed(1), (Names{"apple.txt", "apple-dir"}));
    ASSERT_EQ(Listed(2), Names{"cherry.jpg"});

    WriteTextFile(right / "banana2.txt", "");
    WriteTextFile(right / "cherry2.txt", "");
    WriteTextFile(left / "apple2.txt", "");
    WriteTextFile(left / "cherry3.txt", "");
    EXPECT_TRUE(WaitUntil([&] { return Listed(2) == Names{"cherry.jpg", "cherry2.txt"}; }));
    EXPECT_TRUE(WaitUntil([&] { return Listed(1) == Names{"apple.txt", "apple-dir", "apple2.txt"}; }));

    RunAction("ClearFilter");
    EXPECT_EQ(Listed(1).size(), kFolder.size() + 2);
    EXPECT_EQ(Listed(2), (Names{"cherry.jpg", "cherry2.txt"}));
    Activate(2);
    RunAction("ClearFilter");
    EXPECT_EQ(Listed(2).size(), kFolder.size() + 2);
}

// The name tested is the item's own name: a text found only in the folder's path lets nothing
// through; the extension counts; a leading "?" is dropped by the pattern; "*" is no filter.
TEST_F(Filter, TheNameTestedIsTheItemsOwnName) {
    Activate(1);
    const std::string folderName = fs::path(left.Path()).filename().string();
    struct Case {
        std::string text;
        Names listed;
        bool yellow;
    };
    const Case cases[] = {
        {folderName, {}, true},
        {"*.txt", {"apple.txt", "banana.txt"}, true},
        {"?apple", {"apple.txt", "apple-dir"}, true},
        {"B", {"banana.txt", "berries"}, true},  // letters match in either case
        {"[ab]*r", {"berries", "apple-dir"}, true},
        {"*", kFolder, true},  // removes the filter, but the colour stays
        {"", kFolder, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.text);
        TypeAndEnter(entry.text.c_str());
        EXPECT_EQ(Listed(1), entry.listed);
        EXPECT_EQ(BoxIsYellow(), entry.yellow);
    }
    EXPECT_EQ(StateOf(1), (State{"*", "", ""}));  // nothing to clear after "*"
    EXPECT_EQ(ItemsOf(form->FilterBox), (Entries{"?apple", "[ab]*r", "*", "*.txt", "B", folderName}));
}

// My Computer lists volumes by their mount points; the filter tests the name each is shown with,
// never the mount point's path (the disk's folder name is in its path).
TEST_F(Filter, AVolumeIsTestedByTheNameItIsShownWith) {
    Activate(1);
    Browse(1, std::string(kComputerParsingName));
    std::vector<std::string> shown;
    for (int i = 0; i < Browsers[1]->ItemCount(); ++i) shown.push_back(Browsers[1]->Model().At(i).DisplayName());
    ASSERT_GE(shown.size(), 2u);
    for (const std::string& text : {fs::path(mounts->Disk()).filename().string(), shown[0]}) {
        SCOPED_TRACE(text);
        TypeAndEnter(text.c_str());
        const auto showing = std::count_if(shown.begin(), shown.end(),
                                           [&](const std::string& name) { return name.find(text) != std::string::npos; });
        EXPECT_EQ(Browsers[1]->ItemCount(), showing);
    }
    EXPECT_GE(Browsers[1]->ItemCount(), 1);
    RunAction("ClearFilter");
    EXPECT_EQ(Browsers[1]->ItemCount(), static_cast<int>(shown.size()));
}

TEST_F(Filter, InvalidPatternsAreToldAndChangeNothing) {
    Activate(1);
    TypeAndEnter("apple");
    const Entries history = ItemsOf(form->FilterBox);
    ASSERT_EQ(history, Entries{"apple"});
    std::string thirtyOne;
    for (int i = 0; i < 31; ++i) thirtyOne += "*a";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"[abc", "'*[abc*' is an invalid mask at (7)"},
        {"[", "'*[*' is an invalid mask at (4)"},
        {"[]", "'*[]*' is an invalid mask at (3)"},
        {thirtyOne, "'" + thirtyOne + "*' is an invalid mask at (62)"},
    };
    for (const bool throughTheButton : {false, true}) {
        for (const Case& entry : cases) {
            SCOPED_TRACE(entry.text);
            RecordedMessages messages;
            Type(entry.text.c_str());
            if (throughTheButton) {
                form->ApplyFilterBitBtn->click();
                Settle(1);
            } else {
                PressEnter();
            }
            EXPECT_EQ(messages.texts, Entries{entry.message});
            EXPECT_EQ(StateOf(1), (State{"apple", "*apple*", ""}));
            EXPECT_EQ(Listed(1), (Names{"apple.txt", "apple-dir"}));
            EXPECT_TRUE(BoxIsYellow());
            EXPECT_EQ(ItemsOf(form->FilterBox), history);
        }
    }
    // An unfiltered pane stays unfiltered, with the window colour.
    RunAction("ClearFilter");
    RecordedMessages messages;
    TypeAndEnter("[");
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(Listed(1), kFolder);
    EXPECT_FALSE(BoxIsYellow());
    EXPECT_EQ(StateOf(1), (State{"", "", ""}));
}

TEST_F(Filter, EnterAndTheButtonAddTheTypedTextOnceAndAChoiceFromTheListAddsNothing) {
    Activate(1);
    TypeAndEnter("beta");
    TypeAndEnter("beta");
    TypeAndEnter("Alpha");
    Type("alpha");
    form->ApplyFilterBitBtn->click();
    Settle(1);
    Type("ch");
    form->ApplyFilterBitBtn->click();
    Settle(1);
    EXPECT_EQ(ItemsOf(form->FilterBox), (Entries{"Alpha", "alpha", "beta", "ch"}));
    EXPECT_EQ(Listed(1), Names{"cherry.jpg"});

    // Picking an entry applies it as it stands and adds nothing; Enter on a text the list holds
    // adds nothing either, neither through this program nor through the box itself.
    const int beta = form->FilterBox->findText(QStringLiteral("beta"));
    form->FilterBox->setCurrentIndex(beta);
    emit form->FilterBox->activated(beta);
    Settle(1);
    EXPECT_EQ(StateOf(1).applied, "*beta*");
    EXPECT_EQ(Listed(1), Names{});
    TypeAndEnter("alpha");
    EXPECT_EQ(ItemsOf(form->FilterBox), (Entries{"Alpha", "alpha", "beta", "ch"}));

    // An Enter released in the box whose press went elsewhere (to close a message box) does
    // nothing: the filter would be applied again, or a refused one told again, at every Enter.
    {
        RecordedMessages messages;
        Type("[");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form->FilterBox, &release);
        EXPECT_TRUE(messages.texts.empty());
        Type("ch");
        QApplication::sendEvent(form->FilterBox, &release);
        EXPECT_EQ(StateOf(1).applied, "*alpha*");
    }

    // An empty box on Enter or the button clears the filter and adds nothing.
    TypeAndEnter("");
    EXPECT_EQ(StateOf(1).applied, "");
    EXPECT_EQ(Listed(1), kFolder);
    form->ApplyFilterBitBtn->click();
    EXPECT_EQ(ItemsOf(form->FilterBox), (Entries{"Alpha", "alpha", "beta", "ch"}));

    AppManager->SaveAll();
    EXPECT_EQ(LoadFilterHistory(FiltersFile), (Entries{"Alpha", "alpha", "beta", "ch"}));
}

void RightClick(QWidget* widget) {
    const QPoint point = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
}

TEST_F(Filter, TheBoxMenuDeletesAnEntryOrEmptiesTheListAndClearsTheFilter) {
    Activate(1);
    for (const char* text : {"apple", "berries", "cherry"}) TypeAndEnter(text);
    const int berries = form->FilterBox->findText(QStringLiteral("berries"));
    form->FilterBox->setCurrentIndex(berries);
    emit form->FilterBox->activated(berries);
    Settle(1);
    ASSERT_EQ(Listed(1), Names{"berries"});

    ChooseFromNextPopup(QStringLiteral("Delete Filter"));
    RightClick(form->FilterBox->lineEdit());
    Settle(1);
    EXPECT_EQ(ItemsOf(form->FilterBox), (Entries{"apple", "cherry"}));
    EXPECT_EQ(Listed(1), kFolder);
    EXPECT_EQ(BoxText(), "");
    EXPECT_FALSE(BoxIsYellow());

    // With nothing picked from the list (only typed), Delete Filter deletes no entry.
    TypeAndEnter("apple");
    form->DeleteFilterClick();
    Settle(1);
    EXPECT_EQ(ItemsOf(form->FilterBox), (Entries{"apple", "cherry"}));
    EXPECT_EQ(Listed(1), kFolder);

    TypeAndEnter("cherry");
    AppManager->SaveAll();
    ChooseFromNextPopup(QStringLiteral("Clear Filter List"));
    RightClick(form->FilterBox->lineEdit());
    Settle(1);
    EXPECT_TRUE(ItemsOf(form->FilterBox).empty());
    EXPECT_EQ(Listed(1), kFolder);
    EXPECT_EQ(StateOf(1), (State{"", "", ""}));
    // The empty list is not written: the file keeps the entries it had.
    AppManager->SaveAll();
    EXPECT_EQ(LoadFilterHistory(FiltersFile), (Entries{"apple", "cherry"}));
}

TEST_F(Filter, FocusFilterFocusesOnlyAShownBoxAndTheMenuShortcutWorksInTheBox) {
    Activate(1);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));  // only the active window's controls hold the focus
    Browsers[1]->setFocus();
    RunAction("FocusFilter");
    EXPECT_TRUE(form->FilterBox->lineEdit()->hasFocus());

    // Ctrl+Alt+F in the box reaches Clear Filter through the box's own menu.
    TypeAndEnter("apple");
    ASSERT_EQ(Listed(1), (Names{"apple.txt", "apple-dir"}));
    QTest::keyClick(form->FilterBox, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    Settle(1);
    EXPECT_EQ(Listed(1), kFolder);
    EXPECT_EQ(BoxText(), "");

    Browsers[1]->setFocus();
    form->FilterToolbar->hide();
    RunAction("FocusFilter");
    form->FilterToolbar->show();
    QApplication::processEvents();
    EXPECT_FALSE(form->FilterBox->lineEdit()->hasFocus());
    EXPECT_EQ(form->FilterBox->focusPolicy(), Qt::ClickFocus);  // never reached by Tab
    EXPECT_EQ(form->FilterBox->completer(), nullptr);
}

// Only the box shows that a filter is on: its drop-down list of earlier filters keeps the list
// colour, before and while it is open.
TEST_F(Filter, TheBoxTurnsYellowAndItsListDoesNot) {
    Activate(1);
    TypeAndEnter("apple");
    TypeAndEnter("berr");
    ASSERT_TRUE(BoxIsYellow());
    QAbstractItemView* list = form->FilterBox->view();
    const QColor listColour = QApplication::palette(list).color(QPalette::Base);
    ASSERT_NE(listColour, ActiveFilterColor());
    const auto listIsPlain = [&] {
        for (QWidget* part : {list->parentWidget(), static_cast<QWidget*>(list), list->viewport()}) {
            if (part->palette().color(QPalette::Base) != listColour) return false;
        }
        return true;
    };
    EXPECT_TRUE(listIsPlain());
    form->FilterBox->showPopup();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    EXPECT_TRUE(listIsPlain());
    const QImage shown = list->viewport()->grab().toImage();
    int yellow = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) yellow += shown.pixelColor(x, y) == ActiveFilterColor() ? 1 : 0;
    }
    EXPECT_EQ(yellow, 0);
    form->FilterBox->hidePopup();
    EXPECT_TRUE(BoxIsYellow());

    form->ClearFilterExecute();
    EXPECT_FALSE(BoxIsYellow());
    EXPECT_TRUE(listIsPlain());
}

}  // namespace
