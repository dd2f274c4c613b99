// The menu a text field shows while another program holds the clipboard stands in for the
// toolkit's own: the same items, enabled alike, each doing the same to the field and the clipboard.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <memory>
#include <vector>

#include "platform/shell/field_menu.h"

namespace {

struct FieldState {
    const char* name;
    // insert, unlike setText, puts the typing into the undo history, so "typing undone" can undo
    // it and leave redo available.
    QString text;  // typed, so that it can be undone
    bool undone = false;
    int selectionStart = -1;  // none: the cursor at the end
    int selectionLength = 0;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
};

// Empty, with and without a selection, undone, and a password field whose copy and cut items may
// differ from a normal field's.
const FieldState kStates[] = {
    {"empty", ""},
    {"text, nothing selected", "some words"},
    {"text, part selected", "some words", false, 2, 5},
    {"text, all selected", "some words", false, 0, 10},
    {"typing undone", "some words", true},
    {"password, part selected", "secret", false, 1, 3, QLineEdit::Password},
};

void Prepare(QLineEdit& field, const FieldState& state) {
    field.setEchoMode(state.echo);
    field.insert(state.text);
    if (state.undone) field.undo();
    // Runs after the text is inserted, since a selection needs text to select.
    if (state.selectionStart >= 0) field.setSelection(state.selectionStart, state.selectionLength);
}

// What a user sees of an item, plus its object name and icon theme name; two menus match only when
// all of these agree.
struct Shown {
    QString text, name, icon;
    bool enabled, separator;
    bool operator==(const Shown&) const = default;
};

// Items in menu order, separators included.
std::vector<Shown> ShownItems(const QMenu& menu) {
    std::vector<Shown> items;
    for (const QAction* action : menu.actions()) {
        items.push_back({action->text(), action->objectName(), action->icon().name(), action->isEnabled(),
                         action->isSeparator()});
    }
    return items;
}

// All the state an item can change: the field's text, selection, cursor, undo and redo, and the
// clipboard.
struct Outcome {
    QString text, selected, clipboard;
    int cursor;
    bool undo, redo;
    bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(const QLineEdit& field) {
    return {field.text(),           field.selectedText(),      QGuiApplication::clipboard()->text(),
            field.cursorPosition(), field.isUndoAvailable(), field.isRedoAvailable()};
}

// Chooses the item at the index in the menu of a fresh field in the state, with the clipboard
// holding the text; what the field and the clipboard then hold.
Outcome Choose(const FieldState& state, const QString& clipboardText, int index, bool toolkit) {
    // Set before the field and its menu are built, so the menu's paste item sees the clipboard as
    // the case wants.
    QGuiApplication::clipboard()->setText(clipboardText);
    QLineEdit field;
    Prepare(field, state);
    // A fresh field and menu on each call, so one item's effect never reaches the next; the
    // unique_ptr owns whichever menu is built.
    const std::unique_ptr<QMenu> menu(toolkit ? field.createStandardContextMenu()
                                              : MakeFieldMenu(field, !clipboardText.isEmpty()));
    // The index comes from the toolkit's menu; it is valid in ours because the item lists were
    // asserted equal first.
    menu->actions().at(index)->trigger();
    return OutcomeOf(field);
}

// Lets gtest print items in failure messages; it is found by argument-dependent lookup in this
// namespace.
std::ostream& operator<<(std::ostream& out, const Shown& item) {
    return out << (item.separator ? "----" : item.text.toStdString()) << (item.enabled ? "" : " (disabled)") << " "
               << item.name.toStdString() << " " << item.icon.toStdString();
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << "text \"" << outcome.text.toStdString() << "\" selected \"" << outcome.selected.toStdString()
               << "\" clipboard \"" << outcome.clipboard.toStdString() << "\" cursor " << outcome.cursor
               << " undo " << outcome.undo << " redo " << outcome.redo;
}

TEST(FieldMenu, IsTheToolkitsMenuWithPasteAsTold) {
    for (const FieldState& state : kStates) {
        // An empty clipboard and one holding text, the only thing MakeFieldMenu is told about the
        // clipboard.
        for (const QString& clipboardText : {QString(), QStringLiteral("pasted")}) {
            SCOPED_TRACE(std::string(state.name) + (clipboardText.isEmpty() ? ", clipboard empty" : ", text copied"));
            QGuiApplication::clipboard()->setText(clipboardText);
            QLineEdit field;
            Prepare(field, state);
            const std::unique_ptr<QMenu> toolkits(field.createStandardContextMenu());
            const std::unique_ptr<QMenu> ours(MakeFieldMenu(field, !clipboardText.isEmpty()));
            EXPECT_EQ(ours->objectName(), toolkits->objectName());
            const std::vector<Shown> expected = ShownItems(*toolkits);
            // ASSERT, so that a mismatch stops here before any index is used in Choose.
            ASSERT_EQ(ShownItems(*ours), expected);
            for (int index = 0; index < static_cast<int>(expected.size()); ++index) {
                // Only items a user can choose are triggered.
                if (expected[index].separator || !expected[index].enabled) continue;
                SCOPED_TRACE(expected[index].text.toStdString());
                // Each side starts from the same field state and clipboard, so the outcomes
                // compare what the two menus' items did.
                EXPECT_EQ(Choose(state, clipboardText, index, false), Choose(state, clipboardText, index, true));
            }
        }
    }
}

}  // namespace
