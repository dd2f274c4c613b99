// Renaming an item in place: a line edit over the item's cell, Enter or leaving it renames on
// disk, Escape cancels. Apart from the rest of the input because it owns a widget of its own and
// talks to the file system.

#include "platform/explorer/explorer_pane.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

#include "platform/explorer/in_place_editor.h"
#include "platform/framework/message_box.h"
#include "platform/shell/new_items.h"
#include "platform/text/format.h"
#include "platform/text/shown_text.h"
#include "platform/text/shown_text_typed.h"
#include "platform/text/utf8.h"

// ---- in-place rename ---------------------------------------------------------------------------

void TVirtualExplorerEasyListview::EditItem(TEasyItem item) {
    const TNamespace* target = ItemNamespace(item);
    if (target == nullptr || target->Kind() != ItemKind::File) return;
    CancelEdit();
    EnsureRowVisible(order_.RowOf(item.Index()));
    editedItem_ = *target;
    editedIdentity_ = FileIdentityAt(target->ParsingName());
    editor_ = new TInPlaceEditor(viewport());
    editor_->setText(ShownText(QString::fromStdString(target->DisplayName())));
    PlaceEditor();
    const QString name = editor_->text();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    editor_->setSelection(0, target->IsFolder() || dot <= 0 ? name.size() : dot);
    connect(editor_, &QLineEdit::editingFinished, this, [this] { CommitEdit(); });
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus();
}

// Rows move when entries listed before the item come and go, and the editor moves with its item.
// Once the item is no longer listed the editor stays where it was.
void TVirtualExplorerEasyListview::PlaceEditor() {
    if (editor_ == nullptr || !editedItem_) return;
    const TEasyItem item = ItemForPath(editedItem_->ParsingName());
    if (!item || item.Index() >= order_.RowCount()) return;  // gone, or still to join the order
    QRect rect = layout_.RowRect(order_.RowOf(item.Index())).translated(-ScrollOffset());
    if (style_ == elsReport) rect.setWidth(header_->sectionSize(0));
    const int height = editor_->sizeHint().height();
    editor_->setGeometry(rect.left(), rect.bottom() - height + 1, std::max(rect.width(), 120), height);
}

// Enter ends the rename here: the line edit would pass the key on to the pane, which would then
// open the renamed item.
bool TVirtualExplorerEasyListview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            CancelEdit();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitEdit();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TVirtualExplorerEasyListview::CancelEdit() {
    if (editor_ == nullptr) return;
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    editedItem_.reset();
    editedIdentity_.reset();
    editor->hide();
    editor->deleteLater();
    setFocus();
}

namespace {

// Renames the file at the path to the new path when the path still leads to the file the editor
// was opened for: another program may have moved that away and made a new one under its name. An
// existing name is never replaced. Returns why it failed, or nothing.
std::string RenameOpenedFile(const std::string& path, const std::optional<FileIdentity>& opened,
                             const std::string& newPath) {
    const std::optional<FileIdentity> now = FileIdentityAt(path);
    if (!now) return std::strerror(errno);
    if (now != opened) return "it was replaced by another item";
    // A replacement between this look and the rename still goes unseen: a rename cannot be
    // bound to the file it was opened for.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

// Renames on disk the item the editor was opened for, however the listing changed meanwhile; an
// existing name is never replaced, and an item gone or replaced meanwhile is reported as a rename
// that failed. The listing follows through the change tracking (and at once here, for a pane
// without it).
void TVirtualExplorerEasyListview::CommitEdit() {
    if (editor_ == nullptr || !editedItem_) return;
    const TNamespace item = *editedItem_;
    const std::optional<FileIdentity> opened = editedIdentity_;
    const QString typed = editor_->text();
    CancelEdit();
    const QString name = QString::fromStdString(item.DisplayName());
    const QString shown = ShownText(name);
    if (typed == shown) return;
    // The editor showed the name written out; what is still written out goes back into the name.
    // A name that needed nothing written out is renamed to the text as typed.
    const std::string newName = (shown == name ? typed : TextFromShown(typed)).toStdString();
    if (newName == item.DisplayName()) return;
    const std::string folder = CurrentFolder().FileSystemFolder();
    if (const std::string problem = ValidateNewName(folder, newName); !problem.empty()) {
        MessageDlg(problem, mtError, mbOK);
        return;
    }
    const std::string oldName = item.NameInFolder();
    if (const std::string reason = RenameOpenedFile(item.ParsingName(), opened, folder + "/" + newName); !reason.empty()) {
        MessageDlg(Format("Cannot rename \"%s\" to \"%s\": %s",
                          {utf8::WithControlsEscaped(item.DisplayName()), utf8::WithControlsEscaped(newName), reason}),
                   mtError, mbOK);
        return;
    }
    FolderChanged({CurrentFolder().ParsingName(), false, {oldName, newName}});
}
