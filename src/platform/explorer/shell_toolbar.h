#pragma once

// The launcher bar: a button per file, folder, program or desktop entry the user dropped on it.
// A click on a folder shows it in the pane the bar works for; a desktop entry runs its command; an
// executable file runs without arguments in its own folder; any other file opens with the
// desktop's default program. Files dropped between buttons become new buttons there; files
// dropped on a program run it with them; files dropped on a folder are handed to OnDropOnFolder.
// A button whose file has gone stays (disabled) and keeps its place in the file. The buttons are
// saved in the format described in launcher_file.h.

#include <QPoint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/explorer/button_bar.h"
#include "platform/explorer/item_icons.h"

class FolderBrowser;

using TShellToolbarOptions = unsigned;
// Files dropped between buttons or on empty space become buttons.
constexpr TShellToolbarOptions toInsertDropable = 1u << 0;
// Files dropped on a program's button are opened with it (on a folder's: handed on).
constexpr TShellToolbarOptions toLaunchDropable = 1u << 1;

class TVirtualShellToolbar : public TButtonBar {
public:
    explicit TVirtualShellToolbar(QWidget* parent = nullptr);

    // The pane a folder button browses; nothing happens while there is none.
    FolderBrowser* VirtualExplorerTree = nullptr;
    // After the buttons were made anew: loaded, dropped, added or deleted.
    std::function<void()> OnCreateButtons;
    // A right click on the bar, with the pointer's screen position.
    std::function<void(QPoint screenPoint)> OnContextMenu;
    // Local files dropped on a folder's button, with the drop action the user chose.
    std::function<void(const std::vector<std::string>& files, const std::string& folder, Qt::DropAction action)>
        OnDropOnFolder;

    TShellToolbarOptions Options() const { return options_; }
    void SetOptions(TShellToolbarOptions options) { options_ = options; }

    // When on, the bar takes the size of its buttons (22 by 22 at least).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    const std::vector<std::string>& ButtonPaths() const { return paths_; }
    // Inserts a button for the absolute path before the index (at the end for -1 or an index
    // beyond the last); a relative path is refused with false.
    bool AddButton(const std::string& path, int index = -1);

    // The button under the screen point, remembered as the context button; -1 when there is none.
    int LauncherButtonAt(QPoint screenPoint);
    bool HasContextButton() const { return contextButton_ >= 0; }
    // Deletes the context button, if any.
    void DeleteLauncherButton();

    // Raises Exception naming the file when it cannot be written or read, or when it is refused;
    // the bar keeps its buttons then.
    void SaveButtonsToFile(const std::string& fileName) const;
    void LoadButtonsFromFile(const std::string& fileName);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void ButtonsLaidOut() override;

private:
    // Where a drop at a point goes: onto a button, or between buttons before an index.
    struct DropPlace {
        int onButton = -1;
        int insertBefore = 0;
    };

    void RebuildButtons();
    void Run(int index);
    DropPlace PlaceAt(QPoint point) const;
    // The button's path when a drop there runs it or hands the files on, rather than inserting buttons.
    std::optional<std::string> DropTarget(const DropPlace& place) const;
    // Accepts the drop with the action it will take; false when it would do nothing.
    bool AcceptDrop(QDropEvent* event, const DropPlace& place) const;
    void DropFiles(const std::vector<std::string>& files, const DropPlace& place, Qt::DropAction action);

    std::vector<std::string> paths_;
    ItemIcons icons_;
    TShellToolbarOptions options_ = toInsertDropable | toLaunchDropable;
    int contextButton_ = -1;
    bool autoSize_ = true;
};
