/*
 * Turns pane commands into file operations: the item menu, clipboard cut, copy and paste, trash,
 * delete and drag and drop each gather paths, from the host's selection or from the drag, and hand
 * a fileops::Request to Run, which starts a TFileOperation owned by the pane's window. The pane is
 * reached only through PaneFileActionsHost. Menu commands capture paths rather than item handles
 * and look the item up again when chosen. Dragging keeps state across calls: DragEnter must come
 * first, filling dragged_ and draggedDevice_, which DragMove and Drop then read to choose the
 * target folder and the action.
 */
#include "platform/explorer/pane_file_actions.h"

#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMimeDatabase>
#include <QUrl>
#include <sys/stat.h>

#include "platform/explorer/file_operation_runner.h"
#include "platform/explorer/pane_file_actions_host.h"
#include "platform/explorer/properties_dialog.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/file_clipboard.h"
#include "platform/shell/shell_item.h"
#include "platform/shell/volumes.h"
#include "platform/text/format.h"
#include "platform/text/shown_text.h"
#include "platform/text/utf8.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The folder part of a path: "/home/a/b.txt" gives "/home/a", and "/b" gives "/" because its slash
// is at 0. A path with no slash comes back whole, since substr then runs to npos.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Items that are entries of a folder on disk, which may be moved, renamed or deleted; volumes and
// virtual folders may not.
bool IsMovable(const TNamespace& item) { return item.Kind() == ItemKind::File; }

}  // namespace

// Modifiers win over devices: Ctrl+Shift links even across file systems, and only with no modifier
// does the same-device test choose between move and copy.
fileops::Kind DropKindFor(Qt::KeyboardModifiers modifiers, bool sameFileSystem) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (ctrl && shift) return fileops::Kind::Link;
    if (ctrl) return fileops::Kind::Copy;
    if (shift) return fileops::Kind::Move;
    return sameFileSystem ? fileops::Kind::Move : fileops::Kind::Copy;
}

// lstat does not follow links, so a symbolic link counts on the device it sits on, not its
// target's. An empty list gives nothing because no device is ever recorded. The first unreadable
// path, or a second device, ends the loop with nothing.
std::optional<dev_t> CommonDevice(const std::vector<std::string>& paths) {
    std::optional<dev_t> device;
    for (const std::string& path : paths) {
        struct stat facts {};
        if (::lstat(path.c_str(), &facts) != 0 || (device && *device != facts.st_dev)) return std::nullopt;
        device = facts.st_dev;
    }
    return device;
}

bool OnSameFileSystem(const std::vector<std::string>& sources, const std::string& folder) {
    const std::optional<dev_t> sourceDevice = CommonDevice(sources);
    const std::optional<dev_t> folderDevice = CommonDevice({folder});
    // An unknown device on either side answers false, which DropKindFor reads as a copy when no
    // modifier is held.
    return sourceDevice && folderDevice && *sourceDevice == *folderDevice;
}

fileops::Kind KindOfDropAction(Qt::DropAction action) {
    return action == Qt::MoveAction ? fileops::Kind::Move
           : action == Qt::LinkAction ? fileops::Kind::Link
                                      : fileops::Kind::Copy;
}

// Every kind but Move and Link becomes CopyAction.
Qt::DropAction DropActionOfKind(fileops::Kind kind) {
    return kind == fileops::Kind::Move ? Qt::MoveAction : kind == fileops::Kind::Link ? Qt::LinkAction : Qt::CopyAction;
}

// Goes by the host's path list rather than item handles, and leaves out paths that are not on the
// file system.
std::vector<std::string> TPaneFileActions::SelectedFiles() const {
    std::vector<std::string> files;
    for (const std::string& path : pane_.SelectedPathList()) {
        if (IsFileSystemPath(path)) files.push_back(path);
    }
    return files;
}

void TPaneFileActions::Run(fileops::Request request, bool clearCutAfter) {
    if (request.sources.empty()) return;
    TFileOperation* operation = TFileOperation::Start(std::move(request), pane_.Widget().window());
    // The cut is cleared only after a paste that was neither cancelled nor had any failure, so
    // after a partial failure the cut files stay on the clipboard for another paste.
    if (clearCutAfter) {
        operation->OnFinished = [](const fileops::Outcome& outcome) {
            if (!outcome.cancelled && outcome.failures.empty()) ClearCutFromClipboard();
        };
    }
}

void TPaneFileActions::CopyToClipboard(bool cut) {
    std::vector<std::string> files;
    for (TEasyItem item = pane_.FirstSelectedItem(); item; item = pane_.NextSelectedItem(item)) {
        const TNamespace* entry = pane_.ItemNamespace(item);
        if (entry == nullptr || !IsFileSystemPath(entry->ParsingName())) continue;
        // Cutting takes only movable items, so volumes and virtual folders in the selection are
        // left out; copying takes anything with a file-system path.
        if (cut && !IsMovable(*entry)) continue;
        files.push_back(entry->ParsingName());
    }
    // With nothing to put, the clipboard keeps what it held.
    if (!files.empty()) PutFilesOnClipboard(files, cut);
}

void TPaneFileActions::PasteInto(const std::string& folder) {
    if (!IsFileSystemPath(folder)) return;
    const ClipboardFiles held = ClipboardFilesNow();
    if (held.paths.empty()) return;
    // A cut paste moves and, through clearCutAfter, clears the cut once it succeeds; a copied
    // paste leaves the clipboard as it was, so it can be pasted again.
    Run({held.cut ? fileops::Kind::Move : fileops::Kind::Copy, held.paths, folder}, held.cut);
}

void TPaneFileActions::TrashSelected() {
    std::vector<std::string> files;
    for (TEasyItem item = pane_.FirstSelectedItem(); item; item = pane_.NextSelectedItem(item)) {
        const TNamespace* entry = pane_.ItemNamespace(item);
        if (entry != nullptr && IsMovable(*entry)) files.push_back(entry->ParsingName());
    }
    // With no movable item the list is empty, and Run returns without starting anything.
    Run({fileops::Kind::Trash, files, {}});
}

void TPaneFileActions::DeleteSelected() {
    std::vector<std::string> files;
    std::string firstName;
    for (TEasyItem item = pane_.FirstSelectedItem(); item; item = pane_.NextSelectedItem(item)) {
        const TNamespace* entry = pane_.ItemNamespace(item);
        if (entry == nullptr || !IsMovable(*entry)) continue;
        // Only the first movable item's name is kept, with control characters escaped before it is
        // quoted in the question.
        if (files.empty()) firstName = utf8::WithControlsEscaped(entry->DisplayName());
        files.push_back(entry->ParsingName());
    }
    if (files.empty()) return;
    // One item is asked about by name; three items give "Delete these 3 items for good? They do
    // not go to the trash."
    const std::string question =
        files.size() == 1 ? Format("Delete \"%s\" for good? It does not go to the trash.", {firstName})
                          : Format("Delete these %d items for good? They do not go to the trash.",
                                   {static_cast<int>(files.size())});
    // No is the default: a reflex Enter must not destroy files.
    if (MessageDlg(question, mtConfirmation, mbYes | mbNo, mbNo) != mrYes) return;
    Run({fileops::Kind::Delete, files, {}});
}

// ---- the item menu -------------------------------------------------------------------------------

void TPaneFileActions::ShowItemMenu(QPoint screenPoint) {
    std::vector<const TNamespace*> items;
    for (TEasyItem item = pane_.FirstSelectedItem(); item; item = pane_.NextSelectedItem(item)) {
        if (const TNamespace* entry = pane_.ItemNamespace(item)) items.push_back(entry);
    }
    if (items.empty()) return;
    // Held by value because the Properties command captures it and runs after the menu has opened;
    // the pointers in items are used only while the menu is built.
    const TNamespace first = *items.front();
    // The listing may change while the menu is open (entries come and go on disk), and an item's
    // place in it would then name whatever moved up into it: the commands find the item again by
    // its name, and do nothing once it is gone. The commands for all the selected items take the
    // selection, which follows its items.
    const std::string firstPath = first.ParsingName();
    // A command on the whole selection is enabled only when every item qualifies: a single volume
    // among files disables Cut, Move to Trash, Delete and Rename.
    bool allMovable = true;
    bool allOnDisk = true;
    for (const TNamespace* item : items) {
        allMovable = allMovable && IsMovable(*item);
        allOnDisk = allOnDisk && IsFileSystemPath(item->ParsingName());
    }

    QMenu menu(&pane_.Widget());
    QAction* open = menu.addAction(QStringLiteral("Open"), [this, firstPath] {
        if (const TEasyItem item = pane_.ItemForPath(firstPath)) pane_.OpenItem(item);
    });
    // The bold entry marks Open as what a double click does.
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    // Open With appears only for one selected item that is not a folder.
    if (!first.IsFolder() && items.size() == 1) {
        QMenu* openWith = menu.addMenu(QStringLiteral("Open With"));
        const std::string file = first.ParsingName();
        // The installed applications are read only when the submenu is opened.
        QObject::connect(openWith, &QMenu::aboutToShow, openWith, [this, openWith, file] {
            // Filled only on the first showing: afterwards the submenu holds at least the disabled
            // placeholder, so isEmpty stays false.
            if (openWith->isEmpty()) FillOpenWith(openWith, file);
        });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Cut"), [this] { GuardedCall([this] { CopyToClipboard(true); }); })
        ->setEnabled(allMovable);
    menu.addAction(QStringLiteral("Copy"), [this] { GuardedCall([this] { CopyToClipboard(false); }); })
        ->setEnabled(allOnDisk);
    if (items.size() == 1 && first.IsFolder()) {
        const std::string folder = first.ParsingName();
        // Paste is offered only on one selected folder, and the click checks that the folder is
        // still listed before pasting into it.
        QAction* paste = menu.addAction(QStringLiteral("Paste"), [this, folder] {
            if (pane_.ItemForPath(folder)) GuardedCall([&] { PasteInto(folder); });
        });
        paste->setEnabled(allOnDisk && ClipboardHasFiles());
    }
    menu.addSeparator();
    // Trash and Delete read the selection again when clicked, rather than the items gathered here.
    menu.addAction(QIcon::fromTheme(QStringLiteral("user-trash")), QStringLiteral("Move to Trash"),
                   [this] { GuardedCall([this] { TrashSelected(); }); })
        ->setEnabled(allMovable);
    menu.addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("Delete"),
                   [this] { GuardedCall([this] { DeleteSelected(); }); })
        ->setEnabled(allMovable);
    menu.addSeparator();
    QAction* rename = menu.addAction(QStringLiteral("Rename"), [this, firstPath] {
        if (const TEasyItem item = pane_.ItemForPath(firstPath)) pane_.EditItem(item);
    });
    rename->setEnabled(items.size() == 1 && allMovable);
    menu.addSeparator();
    // Properties uses the copy taken when the menu was built and does not look the item up again.
    menu.addAction(QStringLiteral("Properties"), [this, first] {
        GuardedCall([&] { ShowPropertiesDialog(first, pane_.Widget().window()); });
    });
    // The chosen action's lambda runs before exec returns; the menu and its actions are destroyed
    // when this method ends.
    menu.exec(screenPoint);
}

void TPaneFileActions::FillOpenWith(QMenu* menu, const std::string& file) const {
    // The file name is decoded from the local 8-bit encoding for QMimeDatabase, and the resulting
    // type's name selects the applications.
    const std::string mime =
        QMimeDatabase().mimeTypeForFile(QFile::decodeName(file.c_str())).name().toStdString();
    for (const DesktopEntry& application : ApplicationsForMimeType(mime)) {
        // The name comes from a file of its own: written out, it cannot turn the menu item around.
        menu->addAction(QIcon::fromTheme(Text(application.icon)), ShownText(Text(application.name)), [this, application, file] {
            // As with the other commands, nothing is launched once the file is no longer listed.
            if (pane_.ItemForPath(file)) GuardedCall([&] { Launch(application, {file}); });
        });
    }
    // The disabled placeholder keeps the submenu non-empty, so it is never filled twice.
    if (menu->isEmpty()) menu->addAction(QStringLiteral("No application for this type"))->setEnabled(false);
}

// ---- dropping ------------------------------------------------------------------------------------

std::string TPaneFileActions::DropFolderAt(QPoint viewportPoint) const {
    const TEasyItem item = pane_.ItemAtViewportPoint(viewportPoint);
    if (const TNamespace* entry = pane_.ItemNamespace(item)) {
        // A folder on disk under the point takes the drop into itself; a volume gives its
        // FileSystemFolder rather than its parsing name.
        if (entry->IsFolder() && IsFileSystemPath(entry->ParsingName())) {
            return entry->Kind() == ItemKind::Volume ? entry->FileSystemFolder() : entry->ParsingName();
        }
        // Any other item under the point refuses the drop instead of passing it to the shown
        // folder.
        return {};
    }
    // Empty space drops into the shown folder, and only when that folder allows copies.
    const TNamespace& shown = pane_.CurrentFolder();
    if (!shown.CopyAllowed()) return {};
    return shown.FileSystemFolder();
}

// The dragged files and their file system are read once per drag, not at every pointer move.
void TPaneFileActions::DragEnter(const QDropEvent* event) {
    // Without MIME data the drag carries no files, and DropActionAt then refuses every position.
    dragged_ = event->mimeData() != nullptr ? FilesFromMimeData(event->mimeData()).paths : std::vector<std::string>();
    draggedDevice_ = CommonDevice(dragged_);
}

std::optional<Qt::DropAction> TPaneFileActions::DropActionAt(const QDropEvent* event, const std::string& folder) const {
    if (dragged_.empty() || folder.empty()) return std::nullopt;
    // One dragged file that is the folder itself, or that already lies in it while Ctrl is not
    // held, refuses the whole drop; with Ctrl (a copy, or a link with Shift) the source folder is
    // allowed.
    for (const std::string& file : dragged_) {
        // Onto itself, or back into the folder it comes from: nothing to do.
        if (file == folder || (FolderOf(file) == folder && !(event->modifiers() & Qt::ControlModifier))) {
            return std::nullopt;
        }
    }
    // The target's device is read at every move because the folder under the pointer changes; the
    // dragged files' device was read once at DragEnter.
    const std::optional<dev_t> folderDevice = CommonDevice({folder});
    const bool sameFileSystem = draggedDevice_ && folderDevice && *draggedDevice_ == *folderDevice;
    // Example: no keys and one device give Move. A source offering only CopyAction turns it into
    // Copy below, and one offering only LinkAction refuses the drop.
    Qt::DropAction action = DropActionOfKind(DropKindFor(event->modifiers(), sameFileSystem));
    // A source that offers fewer actions (many programs offer only copies) gets a copy.
    if (!(event->possibleActions() & action)) action = Qt::CopyAction;
    if (!(event->possibleActions() & action)) return std::nullopt;
    return action;
}

void TPaneFileActions::DragMove(QDropEvent* event) {
    // A refused position is ignored, so the drop is not accepted there.
    const std::optional<Qt::DropAction> action = DropActionAt(event, DropFolderAt(event->position().toPoint()));
    if (!action) {
        event->ignore();
        return;
    }
    event->setDropAction(*action);
    event->accept();
}

void TPaneFileActions::Drop(QDropEvent* event) {
    // Target and action are worked out again at the drop point, not taken from the last move.
    const std::string folder = DropFolderAt(event->position().toPoint());
    const std::optional<Qt::DropAction> action = DropActionAt(event, folder);
    if (!action) {
        event->ignore();
        return;
    }
    event->setDropAction(*action);
    event->accept();
    // The operation takes the files read at DragEnter; the accepted action decides its kind.
    Run({KindOfDropAction(*action), dragged_, folder});
}
