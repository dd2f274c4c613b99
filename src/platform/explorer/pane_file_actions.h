#pragma once

// What a pane does to the files it shows: the item menu (open, open with, cut, copy, paste into a
// folder, move to the trash, delete, rename, properties), the clipboard keys, and files dropped
// onto the pane. The work itself runs as a file operation on a worker thread.

#include <QPoint>
#include <Qt>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/shell/file_operation.h"

class QDropEvent;
class QMenu;
class PaneFileActionsHost;

// What a drop does: Ctrl copies, Shift moves, both link; otherwise a move within one file system
// and a copy across file systems.
fileops::Kind DropKindFor(Qt::KeyboardModifiers modifiers, bool sameFileSystem);

// The file system all the paths lie on; nothing when they lie on several or one cannot be read.
std::optional<dev_t> CommonDevice(const std::vector<std::string>& paths);
// Whether every source lies on the file system of the folder.
bool OnSameFileSystem(const std::vector<std::string>& sources, const std::string& folder);

fileops::Kind KindOfDropAction(Qt::DropAction action);
Qt::DropAction DropActionOfKind(fileops::Kind kind);

class TPaneFileActions {
public:
    explicit TPaneFileActions(PaneFileActionsHost& pane) : pane_(pane) {}

    // The selected items that are files or folders on disk, in display order.
    std::vector<std::string> SelectedFiles() const;

    void CopyToClipboard(bool cut);
    // Copies the files on the clipboard into the folder, or moves them when they were cut.
    void PasteInto(const std::string& folder);
    void TrashSelected();
    // Deletes the selected items for good, after asking.
    void DeleteSelected();

    // The menu of the selected items, at a screen point.
    void ShowItemMenu(QPoint screenPoint);

    // The folder a drop at the viewport point goes into: a folder item under it, else the folder
    // shown when new items may be made there; empty when nothing may be dropped there.
    std::string DropFolderAt(QPoint viewportPoint) const;
    // A drag of files enters the pane; DragMove chooses the drop's action (or refuses it) while
    // they move over it.
    void DragEnter(const QDropEvent* event);
    void DragMove(QDropEvent* event);
    void Drop(QDropEvent* event);

private:
    void Run(fileops::Request request, bool clearCutAfter = false);
    // The action of a drop into the folder, or nothing when it is refused there.
    std::optional<Qt::DropAction> DropActionAt(const QDropEvent* event, const std::string& folder) const;
    void FillOpenWith(QMenu* menu, const std::string& file) const;

    PaneFileActionsHost& pane_;
    std::vector<std::string> dragged_;
    std::optional<dev_t> draggedDevice_;
};
