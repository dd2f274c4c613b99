/*
 * Checks the Customize Hotkeys dialog on the live main window: it is opened from the Options menu,
 * driven with mouse and keyboard while modal, and left with Ok. Selecting a caption shows that
 * action's shortcut and wrapped hint. Picking or typing a shortcut text applies it to the action
 * at once, and AppManager->SaveAll then writes it to the hotkeys file. The fixture records every
 * action's shortcut in SetUp and puts it back in TearDown, so a test can rebind keys without
 * affecting the others.
 */
#include "dialogs/customize_hotkeys.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/app_manager.h"
#include "config/settings_store.h"
#include "platform/framework/actions.h"
#include "platform/framework/shortcut.h"
#include "platform/shell/shell_utils.h"
#include "support/main_window.h"
#include "support/modal_dialog.h"
#include "support/next_popup.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

class HotkeysDialog : public MainWindowSuite {
protected:
    // Every test leaves the window's shortcuts as it found them.
    void SetUp() override {
        // Each action's binding is kept by name, and gtest builds a fresh fixture, with an empty
        // map, for every test.
        for (int i = 0; i < form->Actions.Count(); ++i) saved_[form->Actions.Item(i).Name] = form->Actions.Item(i).ShortCut;
    }
    void TearDown() override {
        // Restoring by name covers every action whose binding a test changed, including one that
        // changed along with a twin.
        for (int i = 0; i < form->Actions.Count(); ++i) form->Actions.Item(i).ShortCut = saved_[form->Actions.Item(i).Name];
    }

    // Opens the dialog the way Options > Hotkeys does, runs `use` on it while it is shown modally,
    // then presses Ok; true when the dialog showed and was gone afterwards.
    static bool WithDialog(const std::function<void(TCustomizeHotkeys&)>& use) {
        const bool shown = WithModalDialog<TCustomizeHotkeys>(
            [] { form->HotKeysMenuItem->Click(); }, use,
            [](TCustomizeHotkeys& dialog) { QTest::mouseClick(dialog.HotkeysOkButton, Qt::LeftButton); });
        // Looking at the form's children afterwards checks that the dialog was removed, not just
        // closed.
        return shown && form->findChildren<TCustomizeHotkeys*>().isEmpty();
    }

    static void Select(TCustomizeHotkeys& dialog, const QString& caption) {
        // The caption must match exactly one item, so a duplicate or renamed caption stops the
        // test here.
        const QList<QListWidgetItem*> found = dialog.EditHotKeysBox->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        QListWidget* box = dialog.EditHotKeysBox;
        // Scrolling first keeps the item's rectangle inside the viewport, so the click lands on
        // that item.
        box->scrollToItem(found[0]);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(found[0]).center());
        // If this ASSERT fails, it only returns from this helper; the calling test carries on.
        ASSERT_EQ(box->currentItem(), found[0]);
    }

    // Picks an offered text from the box's drop-down list with the mouse.
    static void Pick(TCustomizeHotkeys& dialog, const QString& text) {
        QComboBox* box = dialog.EditHotKeysEditBox;
        // findText gives -1 when the list does not offer the text, and the next check catches
        // that.
        const int row = box->findText(text, Qt::MatchExactly);
        ASSERT_GE(row, 0) << text.toStdString();
        box->showPopup();
        QAbstractItemView* view = box->view();
        // The click waits until the list view is shown, because its item rectangles are only
        // usable on a visible view.
        ASSERT_TRUE(WaitUntil([view] { return view->isVisible(); }));
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        // The box's text confirms that the click chose the intended row and closed the list.
        ASSERT_EQ(box->currentText(), text);
    }

    // The action's hint broken at 40 characters, one line of the label per line.
    static QString Wrapped(const char* name) {
        // WordWrap's CRLF breaks are changed to LF so the result can be compared with the label's
        // text.
        return QString::fromStdString(WordWrap(form->Actions.Find(name)->Hint, 40)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // Reads the binding straight from the form's actions, so a change shows before the dialog
    // closes.
    static TShortCut ShortCutOf(const char* name) { return form->Actions.Find(name)->ShortCut; }

    static std::string SavedHotkeys() {
        // SaveAll writes the current bindings, and the whole hotkeys file is returned for
        // substring checks.
        AppManager->SaveAll();
        std::ifstream in(HotkeysFile);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The texts of the next popup menu's items, as the user sees them.
    static QStringList ShownItems(TPopupMenu& menu) {
        QStringList texts;
        // The handler is registered before the menu is shown, so it runs when the menu appears and
        // closes it after reading the item texts.
        OnNextPopup([&](QMenu* shown) {
            for (QAction* item : shown->actions()) texts << item->text();
            shown->close();
        });
        ShowPopupMenu(menu, QPoint(10, 10), form);
        return texts;
    }

    std::map<std::string, TShortCut> saved_;
};

TEST_F(HotkeysDialog, OpensFromTheOptionsMenuWithTheCaptionsSortedAndTheFirstShown) {
    ASSERT_NE(form->HotKeysMenuItem, nullptr);
    // Hotkeys must be the first item of the Options menu.
    EXPECT_EQ(form->OptionsMenu.Items.Items.front().get(), form->HotKeysMenuItem);
    EXPECT_EQ(form->HotKeysMenuItem->Caption, "Hotkeys");

    QStringList expected;
    for (int i = 0; i < form->Actions.Count(); ++i) {
        // The dialog lists only the actions of this one category.
        if (form->Actions.Item(i).Category == "kivroCuts") expected << QString::fromStdString(form->Actions.Item(i).Caption);
    }
    ASSERT_EQ(expected.size(), 26);
    // Captions are sorted without regard to case, which is the order the dialog's list must show.
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });

    // Both settings of AlwaysOnTop are tried, so the stays-on-top flag is checked both ways; the
    // setting is reset to false afterwards.
    for (const bool onTop : {false, true}) {
        Settings->SetValue("AlwaysOnTop", onTop);
        EXPECT_TRUE(WithDialog([&](TCustomizeHotkeys& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Customize Hotkeys");
            // A fixed border: the dialog can be neither resized nor maximised.
            EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
            EXPECT_EQ(dialog.size(), dialog.minimumSize());
            EXPECT_EQ(dialog.parentWidget(), form);
            EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            // There is no close button, so Ok is the only way out of the dialog.
            EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));

            QStringList shown;
            for (int row = 0; row < dialog.EditHotKeysBox->count(); ++row) shown << dialog.EditHotKeysBox->item(row)->text();
            EXPECT_EQ(shown, expected);
            // The first row is selected on opening, and its shortcut and hint are already shown.
            EXPECT_EQ(dialog.EditHotKeysBox->currentRow(), 0);
            EXPECT_EQ(shown.value(0), "Always On Top");
            EXPECT_EQ(dialog.EditHotKeysEditBox->currentText(), "Shift+F1");
            EXPECT_EQ(dialog.DescriptionLabel->text(), Wrapped("AlwaysOnTop"));
            EXPECT_TRUE(dialog.DescriptionLabel->text().contains('\n'));
        })) << "on top " << onTop;
    }
    Settings->SetValue("AlwaysOnTop", false);
}

TEST_F(HotkeysDialog, OffersTheShortCutTextsInCharacterOrder) {
    EXPECT_TRUE(WithDialog([](TCustomizeHotkeys& dialog) {
        QStringList offered;
        for (int row = 0; row < dialog.EditHotKeysEditBox->count(); ++row) offered << dialog.EditHotKeysEditBox->itemText(row);
        // Each of the 129 offered texts is checked below to parse to a non-zero shortcut.
        EXPECT_EQ(offered.size(), 129);
        EXPECT_EQ(offered.front(), "Alt+A");
        EXPECT_EQ(offered.back(), "Tab");
        // Each pair stands in this order, next to each other.
        const std::pair<const char*, const char*> neighbours[] = {
            {"Ctrl+A", "Ctrl+Alt+A"}, {"Ctrl+Alt+Z", "Ctrl+B"}, {"Ctrl+F1", "Ctrl+F10"},
            {"Ctrl+F12", "Ctrl+F2"},  {"Ctrl+Z", "Esc"},        {"F9", "Ins"},
            {"Ins", "Shift+Ctrl+F1"}, {"Shift+Ctrl+F9", "Shift+F1"}};
        // The pairs show plain text order rather than key order: "Ctrl+F10" follows "Ctrl+F1", and
        // "Ctrl+F2" comes after "Ctrl+F12".
        for (const auto& [first, second] : neighbours) {
            EXPECT_EQ(offered.indexOf(first) + 1, offered.indexOf(second)) << first << " " << second;
        }
        // An offered text that parsed to 0 would clear the binding instead of setting one.
        for (const QString& text : offered) EXPECT_NE(TextToShortCut(text.toStdString()), 0) << text.toStdString();
    }));
}

TEST_F(HotkeysDialog, APickedShortCutRunsTheActionAtOnceAndIsSaved) {
    const TShortCut ctrlQ = ShortCut('Q', scCtrl);
    const TShortCut f2 = ShortCut(0x71);
    // Guards the starting binding, which the checks below rely on.
    ASSERT_EQ(ShortCutOf("CycleView"), f2);
    EXPECT_TRUE(WithDialog([&](TCustomizeHotkeys& dialog) {
        Select(dialog, "Cycle View");
        // Showing an entry changes nothing.
        EXPECT_EQ(dialog.EditHotKeysEditBox->currentText(), "F2");
        EXPECT_EQ(dialog.DescriptionLabel->text(), Wrapped("CycleView"));
        EXPECT_EQ(ShortCutOf("CycleView"), f2);

        Pick(dialog, "Ctrl+Q");
        EXPECT_EQ(ShortCutOf("CycleView"), ctrlQ);  // before Ok: there is no Cancel
    }));

    // Activating the form and focusing the browser makes the key events reach the form's shortcut
    // handling.
    form->activateWindow();
    const int view = form->Browser1->View();
    form->Browser1->setFocus();
    QTest::keyClick(form->Browser1, Qt::Key_Q, Qt::ControlModifier);
    // Cycle View moves the browser to the next view and wraps to 0 after view 6, as the expression
    // shows.
    EXPECT_EQ(form->Browser1->View(), view >= 6 ? 0 : view + 1);
    QTest::keyClick(form->TabSet, Qt::Key_F2);
    EXPECT_EQ(form->Browser1->View(), view >= 6 ? 0 : view + 1);  // the old key is free
    // The view is put back so later tests start from the same view.
    form->Browser1->SetView(view);

    // The saved entry carries the action's caption, not its internal name.
    EXPECT_NE(SavedHotkeys().find(R"(<hotkey name="Cycle View" hotkey="Ctrl+Q" />)"), std::string::npos);
}

TEST_F(HotkeysDialog, TheTabStripTwinTakesTheShortCutAndShowsItButIsNotWritten) {
    EXPECT_TRUE(WithDialog([](TCustomizeHotkeys& dialog) {
        Select(dialog, "Close Tab");
        EXPECT_EQ(dialog.EditHotKeysEditBox->currentText(), "Alt+C");
        Pick(dialog, "Ctrl+Alt+Z");
        Select(dialog, "New Tab");
        Pick(dialog, "Shift+F7");
    }));
    const TShortCut ctrlAltZ = ShortCut('Z', scCtrl | scAlt);
    // The tab strip's close action follows the one edited in the dialog, so both now hold the new
    // key.
    EXPECT_EQ(ShortCutOf("CloseCurrentTab"), ctrlAltZ);
    EXPECT_EQ(ShortCutOf("CloseTabFromTabBar"), ctrlAltZ);
    // With two actions on the same key, lookup by shortcut returns CloseCurrentTab.
    EXPECT_EQ(form->Actions.ForShortCut(ctrlAltZ), form->Actions.Find("CloseCurrentTab"));

    const QStringList items = ShownItems(form->TabSetPopupMenu);
    // The popup menu items show the new keys after a tab in their text.
    EXPECT_TRUE(items.contains("Close Tab\tCtrl+Alt+Z")) << items.join('|').toStdString();
    EXPECT_TRUE(items.contains("New Tab\tShift+F7")) << items.join('|').toStdString();

    const std::string saved = SavedHotkeys();
    const std::string closeTab = R"(<hotkey name="Close Tab" hotkey="Ctrl+Alt+Z" />)";
    const std::size_t at = saved.find(closeTab);
    ASSERT_NE(at, std::string::npos);
    // No second entry with this caption follows, so the twin is not saved as an extra hotkey.
    EXPECT_EQ(saved.find("\"Close Tab\"", at + closeTab.size()), std::string::npos);
    EXPECT_NE(saved.find(R"(<hotkey name="New Tab" hotkey="Shift+F7" />)"), std::string::npos);
}

TEST_F(HotkeysDialog, TypingAppliesEachTextInTurnAndAnEmptyBoxClearsTheShortCut) {
    EXPECT_TRUE(WithDialog([](TCustomizeHotkeys& dialog) {
        Select(dialog, "Cycle Tabs");
        // Typing goes straight into the combo box's line edit.
        QLineEdit* edit = dialog.EditHotKeysEditBox->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // Backspace over the full selection empties the box, which sets the binding to 0.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(ShortCutOf("CycleTabs"), 0) << "emptied";

        // Each step types one more character, and only text that parses sets a binding. "C" binds
        // C, "Ct" through "Ctrl+" give 0, and "Ctrl+q" binds Ctrl+Q with the letter uppercased.
        const std::pair<char, TShortCut> steps[] = {
            {'C', ShortCut('C')}, {'t', 0}, {'r', 0}, {'l', 0}, {'+', 0}, {'q', ShortCut('Q', scCtrl)}};
        // The box shows what was typed, nothing completed, so the text the user sees is the one applied.
        QString typedSoFar;
        for (const auto& [typed, expected] : steps) {
            typedSoFar += QChar(typed);
            QTest::keyClicks(edit, QString(QChar(typed)));
            EXPECT_EQ(dialog.EditHotKeysEditBox->currentText().toStdString(), typedSoFar.toStdString());
            EXPECT_EQ(ShortCutOf("CycleTabs"), expected) << typedSoFar.toStdString();
        }
        // Still 129, as when the dialog opened.
        EXPECT_EQ(dialog.EditHotKeysEditBox->count(), 129);  // typed texts are not collected

        Select(dialog, "Cycle View");
        edit->selectAll();
        // Delete over the full selection empties the box just as Backspace does, which clears
        // Cycle View's binding.
        QTest::keyClick(edit, Qt::Key_Delete);
    }));
    EXPECT_EQ(ShortCutOf("CycleView"), 0);
    // Once the binding is cleared, no action answers the old key.
    EXPECT_EQ(form->Actions.ForShortCut(ShortCut(0x71)), nullptr);
    // A cleared binding is still saved, as an empty hotkey attribute.
    EXPECT_NE(SavedHotkeys().find(R"(<hotkey name="Cycle View" hotkey="" />)"), std::string::npos);
}

TEST_F(HotkeysDialog, AShortCutAnotherActionHoldsIsSharedAndTheFirstInListOrderRuns) {
    EXPECT_TRUE(WithDialog([](TCustomizeHotkeys& dialog) {
        Select(dialog, "Toggle Active Filter");
        // F1 is already held by CycleFocus, as the checks below confirm, and the dialog does not
        // take it away.
        Pick(dialog, "F1");
    }));
    const TShortCut f1 = ShortCut(0x70);
    EXPECT_EQ(ShortCutOf("ToggleActiveFilter"), f1);
    EXPECT_EQ(ShortCutOf("CycleFocus"), f1);
    // Both actions keep the key, and lookup by shortcut returns CycleFocus, which comes first in
    // list order.
    EXPECT_EQ(form->Actions.ForShortCut(f1), form->Actions.Find("CycleFocus"));
}

// The drop-down list opens on the shortcut the box shows, so Enter in the open list keeps it;
// after typing, on the typed text when the list offers it.
TEST_F(HotkeysDialog, TheListOpensOnTheShownShortCutAndEnterKeepsIt) {
    EXPECT_TRUE(WithDialog([](TCustomizeHotkeys& dialog) {
        QComboBox* box = dialog.EditHotKeysEditBox;
        // Opens the list, checks that its current row matches the shown text, presses Enter, and
        // checks that neither the box's text nor the action's binding changed.
        const auto openAndEnter = [&](const QString& shown, const char* action) {
            SCOPED_TRACE(shown.toStdString());
            const TShortCut before = ShortCutOf(action);
            box->showPopup();
            QAbstractItemView* view = box->view();
            ASSERT_TRUE(WaitUntil([view] { return view->isVisible(); }));
            EXPECT_EQ(view->currentIndex().data().toString(), shown);
            QTest::keyClick(view, Qt::Key_Return);
            ASSERT_TRUE(WaitUntil([view] { return !view->isVisible(); }));
            EXPECT_EQ(box->currentText(), shown);
            EXPECT_EQ(ShortCutOf(action), before);
        };
        EXPECT_EQ(box->currentText(), "Shift+F1");  // the first entry, "Always On Top"
        openAndEnter(QStringLiteral("Shift+F1"), "AlwaysOnTop");
        Select(dialog, "Cycle View");
        openAndEnter(QStringLiteral("F2"), "CycleView");

        QLineEdit* edit = box->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // Typing the full text sets the binding, and because this text is offered, the list must
        // open on its row.
        QTest::keyClicks(edit, QStringLiteral("Ctrl+Q"));
        ASSERT_EQ(ShortCutOf("CycleView"), ShortCut('Q', scCtrl));
        openAndEnter(QStringLiteral("Ctrl+Q"), "CycleView");
    }));
}

}  // namespace
