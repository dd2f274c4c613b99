/*
 * Drives the layout and favourite commands of the one shared main window through its combo boxes
 * and tool buttons, then checks the tabs, the stored name files, the settings and the message
 * boxes asked. Each test starts in SetUp from deleted files, refilled lists, ConfirmDelete on, no
 * last active layout and two tabs of fresh folders a and b. Answers replaces any message box with
 * a recorded fixed answer for as long as it lives.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "app/app_manager.h"
#include "config/data_folder.h"
#include "config/layout_store.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "platform/framework/message_box.h"
#include "support/main_window.h"
#include "support/temp_folder.h"
#include "window/main_form.h"
#include "window/sorted_box.h"

namespace {

using Names = std::vector<std::string>;

// Every box is answered and remembered; no person is needed.
class Answers {
public:
    // Installs a responder that records every request and returns the fixed answer; the destructor
    // removes it, so boxes are answered only while the object is in scope.
    explicit Answers(TModalResult answer = mrYes) : answer_(answer) {
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            asked.push_back(request);
            return answer_;
        });
    }
    ~Answers() { SetMessageBoxResponder({}); }
    std::vector<MessageBoxRequest> asked;

private:
    TModalResult answer_;
};

// One main window for the whole program, as in the program itself.
class LayoutCommands : public MainWindowSuite {
protected:
    // The form outlives each test, so its files, lists, edit texts and settings are reset here;
    // refilling the lists after deleting the files empties them.
    void SetUp() override {
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        std::filesystem::remove_all(LayoutsFile);
        std::filesystem::remove_all(FavoritesFile);
        form->FillLayoutsList();
        form->FillFavoritesList();
        form->LayoutsList->clearEditText();
        form->FavoritesList->clearEditText();
        Settings->SetValue("ConfirmDelete", true);
        Settings->LastActive.clear();
        ShowTabs({a.Path(), b.Path()});
    }

    // Replaces all tabs with one per path and selects the first, so a layout saved now records
    // exactly these folders.
    static void ShowTabs(const Names& paths) {
        form->TabSet->ClearAllTabs();
        for (const std::string& path : paths) form->TabSet->InternalAddTab("f", path, ItemListFromPath(path));
        form->TabSet->SetTabIndex(0);
    }

    static void Type(QComboBox* box, const char* text) { box->setEditText(QString::fromUtf8(text)); }
    static void PressEnter(QComboBox* box) { QTest::keyClick(box, Qt::Key_Return); }
    // Clicks as the user would, once the foreground tick has set the buttons' state.
    static void Click(QToolButton* button) {
        form->ForegroundTimerTimer(nullptr);
        button->click();
    }

    TempFolder a, b, c;
};

TEST_F(LayoutCommands, ASavedLayoutOpensByEnterOrByPickingIt) {
    Type(form->LayoutsList, "Work");
    Click(form->SaveLayoutsBitBtn);
    EXPECT_EQ(ItemsOf(form->LayoutsList), Names{"Work"});
    EXPECT_EQ(Settings->LastActive, "Work");
    EXPECT_EQ(Layouts->LoadNames(LayoutsFile), Names{"Work"});

    ShowTabs({c.Path()});
    // 'wORK' still opens 'Work': names match without regard to case, and LastActive keeps the text
    // as typed.
    Type(form->LayoutsList, "wORK");
    PressEnter(form->LayoutsList);
    EXPECT_EQ(form->TabSet->FullPaths(), (Names{a.Path(), b.Path()}));
    EXPECT_EQ(Settings->LastActive, "wORK");

    ShowTabs({c.Path()});
    Type(form->LayoutsList, "not stored");
    PressEnter(form->LayoutsList);
    EXPECT_EQ(form->TabSet->FullPaths(), Names{c.Path()});
    EXPECT_EQ(ItemsOf(form->LayoutsList), Names{"Work"});  // Enter never adds the typed text
    EXPECT_EQ(Settings->LastActive, "wORK");

    // A pick from the list acts through activated and records the item's own text, 'Work', not the
    // earlier typed form.
    form->LayoutsList->setCurrentIndex(0);
    emit form->LayoutsList->activated(0);
    EXPECT_EQ(form->TabSet->FullPaths(), (Names{a.Path(), b.Path()}));
    EXPECT_EQ(Settings->LastActive, "Work");
}

// A layout opened while either pane is active, and saved again under another name, keeps every
// folder it was saved with.
TEST_F(LayoutCommands, ALayoutOpenedWithEitherPaneActiveKeepsItsFoldersWhenSavedAgain) {
    ASSERT_TRUE(form->RightFrame->isVisibleTo(form));
    const Names stored{a.Path(), b.Path(), c.Path()};
    ShowTabs(stored);
    Type(form->LayoutsList, "L3");
    Click(form->SaveLayoutsBitBtn);
    TempFolder elsewhere;
    // Each open starts with the panes away from every folder of the layout.
    const auto open = [&](const char* name) {
        for (TVirtualExplorerEasyListview* pane : {form->Browser1, form->Browser2}) pane->BrowseToPath(elsewhere.Path());
        ShowTabs({elsewhere.Path()});
        Type(form->LayoutsList, name);
        PressEnter(form->LayoutsList);
    };
    // Runs the open and the re-save once with each pane active; L3copy is saved over again in the
    // second pass.
    for (const int pane : {1, 2}) {
        SCOPED_TRACE("pane " + std::to_string(pane) + " active");
        form->FocusBrowser(pane, true, true);
        open("L3");
        EXPECT_EQ(form->TabSet->FullPaths(), stored);

        Type(form->LayoutsList, "L3copy");
        Click(form->SaveLayoutsBitBtn);
        open("L3copy");
        EXPECT_EQ(form->TabSet->FullPaths(), stored);
    }
    // Pane 1 is made active again because the window and its focus carry over into later tests.
    form->FocusBrowser(1, true, true);
}

TEST_F(LayoutCommands, TheListsStaySortedAndGrowOnlyByNewNames) {
    // Trace for the file: beta, Gamma and alpha are added in turn; BETA replaces beta and moves it
    // last, then beta replaces it again, leaving Gamma, alpha, beta with the final spelling. The
    // lists ignore case both when sorting and when checking for duplicates.
    for (const char* name : {"beta", "Gamma", "alpha", "BETA", "beta"}) {
        Type(form->LayoutsList, name);
        Click(form->SaveLayoutsBitBtn);
        Type(form->FavoritesList, name);
        Click(form->SaveFavoritesBitBtn);
    }
    EXPECT_EQ(ItemsOf(form->LayoutsList), (Names{"alpha", "beta", "Gamma"}));
    EXPECT_EQ(ItemsOf(form->FavoritesList), (Names{"alpha", "beta", "Gamma"}));
    EXPECT_EQ(Layouts->LoadNames(LayoutsFile), (Names{"Gamma", "alpha", "beta"}));  // a replaced one moves last
    EXPECT_EQ(Favorites->LoadNames(FavoritesFile), (Names{"Gamma", "alpha", "beta"}));
}

TEST_F(LayoutCommands, AnEmptyNameDoesNothing) {
    Answers answers;
    // Buttons are enabled and clicked directly, skipping the foreground tick, so the commands
    // themselves must reject the empty text rather than relying on a disabled button.
    for (QToolButton* button : {form->SaveLayoutsBitBtn, form->DeleteLayoutBitBtn, form->SaveFavoritesBitBtn,
                                form->DeleteFavoriteBitBtn}) {
        button->setEnabled(true);
        button->click();
    }
    PressEnter(form->LayoutsList);
    PressEnter(form->FavoritesList);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_FALSE(Exists(LayoutsFile));
    EXPECT_FALSE(Exists(FavoritesFile));
    EXPECT_EQ(form->TabSet->TabCount(), 2);
    EXPECT_TRUE(Settings->LastActive.empty());
}

TEST_F(LayoutCommands, AnEntryThatCannotBeStoredIsReportedAndNotRecorded) {
    Type(form->LayoutsList, "Kept");
    Click(form->SaveLayoutsBitBtn);
    Settings->LastActive = "Kept";
    // With 'Kept' recorded, the layouts file is removed and MakeFolders is called on both file
    // paths, so the two saves that follow are expected to fail.
    std::filesystem::remove(LayoutsFile);
    MakeFolders(LayoutsFile);
    MakeFolders(FavoritesFile);
    // mrOk answers the error boxes; each must name the file that could not be written, and neither
    // the list nor LastActive may change.
    Answers answers(mrOk);
    Type(form->LayoutsList, "Work");
    Click(form->SaveLayoutsBitBtn);
    Type(form->FavoritesList, "Home");
    Click(form->SaveFavoritesBitBtn);

    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_NE(answers.asked[0].text.find(LayoutsFile), std::string::npos) << answers.asked[0].text;
    EXPECT_NE(answers.asked[1].text.find(FavoritesFile), std::string::npos) << answers.asked[1].text;
    EXPECT_EQ(Settings->LastActive, "Kept");
    EXPECT_EQ(ItemsOf(form->LayoutsList), Names{"Kept"});
    EXPECT_TRUE(ItemsOf(form->FavoritesList).empty());
}

TEST_F(LayoutCommands, ADeleteGoesAheadOnlyOnYesOrWithoutTheQuestion) {
    struct Case {
        const char* what;
        bool confirm;
        TModalResult answer;
        bool deleted;
    };
    // mrNone stands for a box closed without a button; with ConfirmDelete off no box is shown, so
    // the mrNo answer is never used and the delete proceeds.
    const Case cases[] = {
        {"Yes", true, mrYes, true},
        {"No", true, mrNo, false},
        {"box closed", true, mrNone, false},
        {"no question", false, mrNo, true},
    };
    struct Kind {
        QComboBox* list;
        QToolButton* save;
        QToolButton* remove;
        const std::string& file;
        std::function<Names()> stored;
        const char* question;
    };
    const Kind kinds[] = {
        {form->LayoutsList, form->SaveLayoutsBitBtn, form->DeleteLayoutBitBtn, LayoutsFile,
         [] { return Layouts->LoadNames(LayoutsFile); }, "Are you sure you want to delete the layout 'old'?"},
        {form->FavoritesList, form->SaveFavoritesBitBtn, form->DeleteFavoriteBitBtn, FavoritesFile,
         [] { return Favorites->LoadNames(FavoritesFile); }, "Are you sure you want to delete the favorite 'old'?"},
    };
    for (const Kind& kind : kinds) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(kind.question) + " " + test.what);
            // Each pass removes the file and refills both lists, so only 'Old' and 'other' exist
            // before the delete.
            std::filesystem::remove(kind.file);
            form->FillLayoutsList();
            form->FillFavoritesList();
            for (const char* name : {"Old", "other"}) {
                Type(kind.list, name);
                Click(kind.save);
            }
            Settings->SetValue("ConfirmDelete", test.confirm);
            Answers answers(test.answer);
            // The lower-case 'old' still deletes 'Old', and the question quotes the text as typed.
            Type(kind.list, "old");
            Click(kind.remove);

            if (test.confirm) {
                ASSERT_EQ(answers.asked.size(), 1u);
                EXPECT_EQ(answers.asked[0].text, kind.question);
                EXPECT_EQ(answers.asked[0].type, mtInformation);
                EXPECT_EQ(answers.asked[0].buttons, mbYes | mbNo);
            } else {
                EXPECT_TRUE(answers.asked.empty());
            }
            EXPECT_EQ(kind.stored(), test.deleted ? Names{"other"} : (Names{"Old", "other"}));
            EXPECT_EQ(ItemsOf(kind.list), kind.stored());
            // After a delete the edit text is cleared and, after the next foreground tick, the
            // delete button is disabled; a kept entry leaves both as they were.
            EXPECT_EQ(kind.list->currentText().toStdString(), test.deleted ? "" : "old");
            form->ForegroundTimerTimer(nullptr);
            EXPECT_EQ(kind.remove->isEnabled(), !test.deleted);
        }
    }
}

TEST_F(LayoutCommands, DeletingTheDefaultLayoutByItsExactNameClearsTheDefault) {
    Settings->SetValue("ConfirmDelete", false);
    for (const char* name : {"Work", "Home"}) {
        Type(form->LayoutsList, name);
        Click(form->SaveLayoutsBitBtn);
    }
    // Deleting 'work' removes the stored 'Work' but leaves DefaultLayout set, since clearing it
    // needs the exact name; deleting 'Home' by its exact name empties it.
    Prefs->SetValue("DefaultLayout", std::string("Work"));
    Type(form->LayoutsList, "work");
    Click(form->DeleteLayoutBitBtn);
    EXPECT_EQ(Layouts->LoadNames(LayoutsFile), Names{"Home"});
    EXPECT_EQ(PrefText(Prefs->GetValue("DefaultLayout")), "Work");

    Prefs->SetValue("DefaultLayout", std::string("Home"));
    Type(form->LayoutsList, "Home");
    Click(form->DeleteLayoutBitBtn);
    EXPECT_TRUE(Layouts->LoadNames(LayoutsFile).empty());
    EXPECT_EQ(PrefText(Prefs->GetValue("DefaultLayout")), "");
}

TEST_F(LayoutCommands, AFavouriteOpensAsANewSelectedTabEachTime) {
    // Tab 1 shows folder b, so the favourite records b; both Enter and the pick then add a new tab
    // for b after c and select it, giving index 2.
    form->TabSet->SetTabIndex(1);
    Type(form->FavoritesList, "Fav");
    Click(form->SaveFavoritesBitBtn);
    EXPECT_EQ(ItemsOf(form->FavoritesList), Names{"Fav"});

    ShowTabs({c.Path()});
    Type(form->FavoritesList, "fav");
    PressEnter(form->FavoritesList);
    form->FavoritesList->setCurrentIndex(0);
    emit form->FavoritesList->activated(0);
    EXPECT_EQ(form->TabSet->FullPaths(), (Names{c.Path(), b.Path(), b.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 2);
    // The pane's folder is polled until it shows b rather than checked once.
    EXPECT_TRUE(WaitUntil([&] { return Browsers[ActiveBrowserIdx]->CurrentFolder().ParsingName() == b.Path(); }));

    // An unknown favourite adds no tab.
    Type(form->FavoritesList, "none");
    PressEnter(form->FavoritesList);
    EXPECT_EQ(form->TabSet->TabCount(), 3);
}

}  // namespace
