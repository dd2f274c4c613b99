/*
 * Keeps the bar's absolute paths in paths_ and turns them into buttons, rebuilding every button's
 * icon, tip and enabled state from the disk whenever the list changes. A click checks the path's
 * kind again (folder, Application desktop entry, executable, anything else) and browses, launches
 * or starts it. During a drag, PlaceAt turns the pointer into either a place on a button or a gap
 * between buttons. AcceptDrop and DropTarget then use options_ to decide whether the files go to
 * the folder handler, run a program, or become new buttons. The list is saved and loaded with the
 * launcher file helpers.
 */
#include "platform/explorer/shell_toolbar.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QToolButton>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/explorer/folder_browser.h"
#include "platform/explorer/launcher_file.h"
#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/save_file.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/file_clipboard.h"
#include "platform/shell/shell_item.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// The bar's smallest size, also its fixed size until the buttons are first laid out.
constexpr QSize kSmallestBar(22, 22);

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // "/usr/bin/tool" gives "/usr/bin"; a slash at index 0 or no slash at all gives "/".
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string Shown(const std::string& text) { return utf8::WithControlsEscaped(text); }

std::string NameOf(const std::string& path) {
    if (path == "/") return path;
    // With no slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    return path.substr(path.find_last_of('/') + 1);
}

// Neither a new button nor a started program takes the files away from where they are; a drag
// source told "moved" may delete its originals.
std::optional<Qt::DropAction> KeepingAction(Qt::DropActions possible) {
    // A link is preferred to a copy when the source offers both.
    if (possible & Qt::LinkAction) return Qt::LinkAction;
    if (possible & Qt::CopyAction) return Qt::CopyAction;
    return std::nullopt;
}

QIcon DesktopEntryIcon(const std::string& icon) {
    if (icon.empty()) return {};
    // An absolute icon value is an image file; any other value is looked up as a theme icon name.
    if (icon.starts_with('/')) return QIcon(QFile::decodeName(QByteArray::fromStdString(icon)));
    return QIcon::fromTheme(QString::fromStdString(icon));
}

struct Target {
    enum class Kind { Missing, Folder, DesktopEntry, Program, Document };
    Kind kind = Kind::Missing;
    DesktopEntry entry;  // for a desktop entry
};

// What the path is now. Links are followed: a link to a program is that program.
Target TargetOf(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling link or an unreadable path counts as Missing.
    if (::stat(path.c_str(), &info) != 0) return {};
    if (S_ISDIR(info.st_mode)) return {Target::Kind::Folder, {}};
    // A .desktop file that cannot be read, or whose type is not Application, falls through to the
    // program and document checks.
    if (S_ISREG(info.st_mode) && path.ends_with(".desktop")) {
        std::optional<DesktopEntry> entry = ReadDesktopEntry(path);
        if (entry && entry->type == "Application") return {Target::Kind::DesktopEntry, std::move(*entry)};
    }
    // access checks execute permission for the real user.
    if (S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) return {Target::Kind::Program, {}};
    return {Target::Kind::Document, {}};
}

}  // namespace

TVirtualShellToolbar::TVirtualShellToolbar(QWidget* parent) : TButtonBar(parent) {
    minimumBarSize_ = kSmallestBar;
    setAcceptDrops(true);
    setFixedSize(kSmallestBar);
}

void TVirtualShellToolbar::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    // Laid out again at once so the new setting takes effect now.
    LayOutButtons();
}

bool TVirtualShellToolbar::AddButton(const std::string& path, int index) {
    if (!path.starts_with('/')) return false;
    const int count = static_cast<int>(paths_.size());
    // With 3 paths, an index of -1 or 5 becomes 3 (the end); an index of 0 puts the button first.
    const int at = index < 0 || index > count ? count : index;
    paths_.insert(paths_.begin() + at, path);
    RebuildButtons();
    return true;
}

int TVirtualShellToolbar::LauncherButtonAt(QPoint screenPoint) {
    // Remembered for DeleteLauncherButton; the next rebuild sets it back to -1.
    contextButton_ = ButtonIndexAt(mapFromGlobal(screenPoint));
    return contextButton_;
}

void TVirtualShellToolbar::DeleteLauncherButton() {
    // Bounds-checked, since the list may have shrunk after the button was picked.
    if (contextButton_ < 0 || contextButton_ >= static_cast<int>(paths_.size())) return;
    paths_.erase(paths_.begin() + contextButton_);
    RebuildButtons();
}

void TVirtualShellToolbar::SaveButtonsToFile(const std::string& fileName) const {
    SaveFileAtomically(fileName, LauncherFileText(paths_));
}

void TVirtualShellToolbar::LoadButtonsFromFile(const std::string& fileName) {
    const TDataFileRead content = ReadDataFile(fileName);
    if (content.outcome != TDataFileRead::Outcome::Read) {
        // A failed read that gives no reason is reported as a missing file.
        const std::string why = content.problem.empty() ? "it is missing" : content.problem;
        throw Exception(Format("Cannot read the launcher file \"%s\": %s.", {utf8::WithControlsEscaped(fileName), why}));
    }
    // paths_ is only replaced after a successful read, so a failed load keeps the old buttons.
    paths_ = ParseLauncherFile(content.bytes, fileName);
    RebuildButtons();
}

// Rebuilt after every change of the list, so that each button's state is checked against the disk again.
void TVirtualShellToolbar::RebuildButtons() {
    RemoveButtons();
    // Indices no longer match the new buttons, so no context button is kept.
    contextButton_ = -1;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        const std::string& path = paths_[i];
        const Target target = TargetOf(path);
        QToolButton* button = NewButton();
        // Icon order: the desktop entry's own icon, then the theme's executable icon for a
        // program, then ItemIcons, with a plain File item when FromId gives nothing.
        QIcon icon = target.kind == Target::Kind::DesktopEntry ? DesktopEntryIcon(target.entry.icon) : QIcon();
        if (icon.isNull() && target.kind == Target::Kind::Program) icon = QIcon::fromTheme("application-x-executable");
        if (icon.isNull()) {
            const std::optional<TNamespace> item = TNamespace::FromId({ItemKind::File, path});
            icon = icons_.IconFor(item ? *item : TNamespace::File(path, {}));
        }
        button->setIcon(icon);
        const std::string name =
            target.kind == Target::Kind::DesktopEntry && !target.entry.name.empty() ? target.entry.name : NameOf(path);
        // Each part written out, so that only the tip's own line breaks break it.
        const std::string shownName = Shown(name);
        const std::string shownPath = Shown(path);
        const std::string tip = target.kind == Target::Kind::Missing ? Format("%s\n%s\n(not found)", {shownName, shownPath})
                                                                     : Format("%s\n%s", {shownName, shownPath});
        button->setToolTip(QString::fromStdString(tip));
        // A missing target keeps its button, disabled, so the list and the saved file keep their
        // order.
        button->setEnabled(target.kind != Target::Kind::Missing);
        // The index is captured, not the path, so Run reads whatever path sits at that index when
        // clicked.
        QObject::connect(button, &QToolButton::clicked, this, [this, i] { GuardedCall([&] { Run(static_cast<int>(i)); }); });
    }
    FitButtonsToContent();
    if (OnCreateButtons) GuardedCall([this] { OnCreateButtons(); });
}

void TVirtualShellToolbar::ButtonsLaidOut() {
    if (!autoSize_) return;
    // expandedTo keeps the bar at least 22 by 22 even with no buttons.
    setFixedSize(sizeHint().expandedTo(kSmallestBar));
}

void TVirtualShellToolbar::Run(int index) {
    if (index < 0 || index >= static_cast<int>(paths_.size())) return;
    const std::string path = paths_[static_cast<std::size_t>(index)];
    // The kind is checked again at click time, since the file may have changed after the last
    // rebuild.
    const Target target = TargetOf(path);
    switch (target.kind) {
        case Target::Kind::Missing:
            // The button stays disabled until the next rebuild checks the disk again.
            Button(index)->setEnabled(false);
            break;
        case Target::Kind::Folder:
            if (VirtualExplorerTree != nullptr) VirtualExplorerTree->BrowseToPath(path);
            break;
        case Target::Kind::DesktopEntry: Launch(target.entry, {}); break;
        case Target::Kind::Program:
            // Started without arguments, in the program's own folder.
            StartDetached({StartRequest::Kind::Program, path, {}, FolderOf(path)});
            break;
        case Target::Kind::Document: StartDetached({StartRequest::Kind::Document, path, {}, {}}); break;
    }
}

// The middle half of a button takes files onto it; its outer quarters and the space after the
// last button insert before or after it.
TVirtualShellToolbar::DropPlace TVirtualShellToolbar::PlaceAt(QPoint point) const {
    for (int i = 0; i < ButtonCount(); ++i) {
        const QRect button = ButtonGeometry(i);
        const int along = Vertical() ? point.y() - button.top() : point.x() - button.left();
        const int extent = Vertical() ? button.height() : button.width();
        // For a button 40 px wide, extent / 4 is 10: along 0–9 inserts before i, 10–29 drops onto
        // i, and 30–39 inserts before i + 1.
        if (along < extent / 4) return {-1, i};
        if (along < extent - extent / 4) return {i, i};
        if (along < extent) return {-1, i + 1};
    }
    // A point past the last button, or a bar with no buttons, appends.
    return {-1, ButtonCount()};
}

std::optional<std::string> TVirtualShellToolbar::DropTarget(const DropPlace& place) const {
    // Without toLaunchDropable, every drop is treated as an insertion.
    if (place.onButton < 0 || (options_ & toLaunchDropable) == 0) return std::nullopt;
    const std::string& path = paths_[static_cast<std::size_t>(place.onButton)];
    const Target::Kind kind = TargetOf(path).kind;
    // Documents and missing paths take no files; a drop on them inserts new buttons instead.
    if (kind == Target::Kind::Folder || kind == Target::Kind::DesktopEntry || kind == Target::Kind::Program) return path;
    return std::nullopt;
}

bool TVirtualShellToolbar::AcceptDrop(QDropEvent* event, const DropPlace& place) const {
    const std::optional<std::string> target = DropTarget(place);
    // A folder keeps the proposed action, a move included, because OnDropOnFolder receives the
    // action and decides.
    if (target && TargetOf(*target).kind == Target::Kind::Folder) {
        event->acceptProposedAction();
        return true;
    }
    const std::optional<Qt::DropAction> keeping = KeepingAction(event->possibleActions());
    // Any other drop needs a link or copy action; an insertion also needs toInsertDropable.
    if (!keeping || (!target && (options_ & toInsertDropable) == 0)) {
        event->ignore();
        return false;
    }
    // Replacing the proposed action stops the source from deleting its originals.
    event->setDropAction(*keeping);
    event->accept();
    return true;
}

void TVirtualShellToolbar::dragEnterEvent(QDragEnterEvent* event) {
    if (FilesFromMimeData(event->mimeData()).paths.empty()) return event->ignore();
    event->acceptProposedAction();
}

void TVirtualShellToolbar::dragMoveEvent(QDragMoveEvent* event) { AcceptDrop(event, PlaceAt(event->position().toPoint())); }

void TVirtualShellToolbar::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = FilesFromMimeData(event->mimeData()).paths;
    const DropPlace place = PlaceAt(event->position().toPoint());
    // Checked again at drop time, since the final position may differ from the last move.
    if (files.empty() || !AcceptDrop(event, place)) return event->ignore();
    GuardedCall([&] { DropFiles(files, place, event->dropAction()); });
}

void TVirtualShellToolbar::DropFiles(const std::vector<std::string>& files, const DropPlace& place,
                                     Qt::DropAction action) {
    if (const std::optional<std::string> target = DropTarget(place)) {
        // Checked again because only folders, desktop entries and programs pass DropTarget;
        // anything else here is a program.
        const Target found = TargetOf(*target);
        if (found.kind == Target::Kind::Folder) {
            if (OnDropOnFolder) OnDropOnFolder(files, *target, action);
        } else if (found.kind == Target::Kind::DesktopEntry) {
            Launch(found.entry, files);
        } else {
            // The program runs in its own folder, with the dropped files as arguments.
            StartDetached({StartRequest::Kind::Program, *target, files, FolderOf(*target)});
        }
        return;
    }
    // All dropped files are inserted in their drop order at the gap.
    paths_.insert(paths_.begin() + place.insertBefore, files.begin(), files.end());
    RebuildButtons();
}

void TVirtualShellToolbar::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even without a handler, so the event does not reach the parent.
    event->accept();
    if (OnContextMenu) GuardedCall([&] { OnContextMenu(event->globalPos()); });
}
