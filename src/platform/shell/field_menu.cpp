#include "platform/shell/field_menu.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <optional>

#include "platform/shell/clipboard_watch.h"

namespace {

// The toolkit's caption: its own translation, and the key after a tab where menus show keys.
QString Caption(const char* text, std::optional<QKeySequence::StandardKey> key) {
    QString caption = QCoreApplication::translate("QLineEdit", text);
    const bool showsKeys = !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
                           QGuiApplication::styleHints()->showShortcutsInContextMenus();
    if (key && showsKeys) caption += QLatin1Char('\t') + QKeySequence(*key).toString(QKeySequence::NativeText);
    return caption;
}

struct Item {
    const char* text;
    std::optional<QKeySequence::StandardKey> key;
    const char* icon;  // in the icon theme
    bool enabled;
};

template <typename Slot>
void Add(QMenu& menu, const Item& item, QLineEdit& field, Slot slot) {
    QAction* action = menu.addAction(Caption(item.text, item.key));
    action->setEnabled(item.enabled);
    const QIcon icon = QIcon::fromTheme(QLatin1String(item.icon));
    if (!icon.isNull()) action->setIcon(icon);
    QObject::connect(action, &QAction::triggered, &field, slot);
}

bool AllSelected(const QLineEdit& field) {
    return !field.text().isEmpty() && field.selectionStart() == 0 && field.selectionLength() == field.text().size();
}

// Takes a right click in a line edit before the toolkit's handler, which would ask the clipboard.
class FieldMenuFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        QLineEdit* field = FieldShowingToolkitMenu(watched);
        if (field == nullptr || QGuiApplication::clipboard()->ownsClipboard()) return false;
        const std::optional<bool> holdsText = WatchedClipboardHoldsText();
        if (!holdsText) return false;
        QMenu* menu = MakeFieldMenu(*field, *holdsText);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    }

private:
    // The field whose menu the toolkit would show for the click. An editable combo box takes the
    // click for its field (the field's own policy is to show none) and hands it on past the
    // filters. A read-only field's menu has no Paste, and so never asks the clipboard.
    static QLineEdit* FieldShowingToolkitMenu(QObject* watched) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isEnabled() || widget->contextMenuPolicy() != Qt::DefaultContextMenu) {
            return nullptr;
        }
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) field = combo->lineEdit();
        return field != nullptr && !field->isReadOnly() ? field : nullptr;
    }
};

}  // namespace

void ShowFieldMenusWithoutWaiting() {
    static bool installed = false;
    if (installed || QCoreApplication::instance() == nullptr) return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new FieldMenuFilter(QCoreApplication::instance()));
}

// Item for item the toolkit's menu of an editable line edit. The toolkit adds Unicode control
// characters only where the platform asks for right-to-left extensions, which X11 never does.
QMenu* MakeFieldMenu(QLineEdit& field, bool canPaste) {
    auto* menu = new QMenu(&field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool hasText = !field.text().isEmpty();
    const bool selectionShown = field.hasSelectedText() && field.echoMode() == QLineEdit::Normal;
    Add(*menu, {"&Undo", QKeySequence::Undo, "edit-undo", field.isUndoAvailable()}, field, &QLineEdit::undo);
    Add(*menu, {"&Redo", QKeySequence::Redo, "edit-redo", field.isRedoAvailable()}, field, &QLineEdit::redo);
    menu->addSeparator();
    Add(*menu, {"Cu&t", QKeySequence::Cut, "edit-cut", selectionShown}, field, &QLineEdit::cut);
    Add(*menu, {"&Copy", QKeySequence::Copy, "edit-copy", selectionShown}, field, &QLineEdit::copy);
    Add(*menu, {"&Paste", QKeySequence::Paste, "edit-paste", canPaste}, field, &QLineEdit::paste);
    Add(*menu, {"Delete", std::nullopt, "edit-delete", hasText && field.hasSelectedText()}, field, [&field] {
        if (field.hasSelectedText()) field.del();
    });
    menu->addSeparator();
    Add(*menu, {"Select All", QKeySequence::SelectAll, "edit-select-all", hasText && !AllSelected(field)}, field,
        &QLineEdit::selectAll);
    return menu;
}
