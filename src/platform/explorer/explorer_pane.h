#pragma once

// The explorer pane: a folder's items drawn in one of eight view styles, sorted and optionally
// grouped by a column, with multiple selection, keyboard and mouse handling, and the events the
// main window listens to. Listing, admission and change tracking come from FolderBrowser.
// This class is what the window sees; behind it the selection is a value of its own
// (pane_selection.h), and the order following the model, the view and the controller each have
// a file of their own (explorer_pane_*.cpp). The file actions reach back through a narrow host.

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/explorer/elided_captions.h"
#include "platform/explorer/folder_browser.h"
#include "platform/explorer/incremental_search.h"
#include "platform/explorer/item_icons.h"
#include "platform/explorer/pane_handles.h"
#include "platform/explorer/pane_layout.h"
#include "platform/explorer/pane_order.h"
#include "platform/explorer/pane_selection.h"
#include "platform/explorer/path_box.h"
#include "platform/explorer/thumbnails.h"
#include "platform/explorer/view_state_storage.h"
#include "platform/framework/input.h"
#include "platform/shell/file_identity.h"

class QFontMetrics;
class QHeaderView;
class QLineEdit;
class QTimer;
class QRubberBand;
class QStandardItemModel;
class PaneFileActionsHost;
class TPaneFileActions;
class TPopupMenu;
class TVirtualExplorerCombobox;

using TExplorerOptions = unsigned;
constexpr TExplorerOptions eloBrowseExecuteFolder = 1u << 0;
constexpr TExplorerOptions eloBrowseExecuteFolderShortcut = 1u << 1;
constexpr TExplorerOptions eloBrowseExecuteZipFolder = 1u << 2;
constexpr TExplorerOptions eloExecuteOnDblClick = 1u << 3;
constexpr TExplorerOptions eloThreadedEnumeration = 1u << 4;
constexpr TExplorerOptions eloThreadedImages = 1u << 5;
constexpr TExplorerOptions eloThreadedDetails = 1u << 6;
constexpr TExplorerOptions eloShellContextMenus = 1u << 7;
constexpr TExplorerOptions eloChangeNotifierThread = 1u << 8;
constexpr TExplorerOptions eloTrackChangesInMappedDrives = 1u << 9;
constexpr TExplorerOptions eloUseColumnOnByDefaultFlag = 1u << 10;
constexpr TExplorerOptions eloPerFolderStorage = 1u << 11;

class TVirtualExplorerEasyListview : public QAbstractScrollArea, public FolderBrowser {
    Q_OBJECT

public:
    explicit TVirtualExplorerEasyListview(QWidget* parent = nullptr);
    ~TVirtualExplorerEasyListview() override;

    // Events, besides those of FolderBrowser. Program handlers run through the application
    // object's error handling.
    std::function<void(TVirtualExplorerEasyListview* sender, TMouseButton button, TShiftState shift, int x, int y)>
        OnMouseDown, OnMouseUp;
    std::function<void(TVirtualExplorerEasyListview* sender, TEasyItem item, TCommonMouseButton button)> OnItemMouseDown;
    // An EAbort raised here cancels the pane's own handling of the double click.
    std::function<void(TVirtualExplorerEasyListview* sender, TMouseButton button, QPoint point)> OnDblClick;
    // Before the pane handles a key; setting the key to 0 keeps the pane from handling it.
    std::function<void(TVirtualExplorerEasyListview* sender, int& key, TShiftState shift)> OnKeyAction;
    // Compares an item with the text typed so far; 0 means it matches. Only items whose caption
    // begins with the text, letter case aside, are offered: the comparator can refuse them.
    std::function<int(TEasyItem item, const std::string& text)> OnIncrementalSearch;
    std::function<void(TVirtualExplorerEasyListview* sender, QPoint point, bool& handled)> OnContextMenu;
    std::function<void(TVirtualExplorerEasyListview* sender)> OnItemSelectionsChanged;
    std::function<void(TVirtualExplorerEasyListview* sender)> OnOLEDragEnter, OnOLEDragEnd;

    // View styles 0 to 7 (TEasyListStyle).
    int View() const { return style_; }
    void SetView(int view);

    bool Grouped() const { return order_.Grouped(); }
    void SetGrouped(bool grouped);
    int GroupingColumn() const { return order_.Grouped() || groupingColumn_ >= 0 ? order_.GroupingColumn() : -1; }
    // A column the pane cannot group by is refused and the grouping column stays as it was.
    void SetGroupingColumn(int column);
    void ExpandAllGroups();
    void CollapseAllGroups();
    int GroupCount() const { return static_cast<int>(order_.Groups().size()); }
    const std::vector<TGroup>& Groups() const { return order_.Groups(); }

    int HeaderColumnCount() const { return static_cast<int>(order_.Columns().size()); }
    TEasyColumn Column(int index) { return TEasyColumn(this, index); }
    TEasyColumn FirstVisibleColumn();
    TEasyColumn NextVisibleColumn(TEasyColumn column);
    TEasyColumn FocusedColumnOrFirst();
    int HeaderHeight() const;

    int SelectionCount() const { return selection_.Count(); }
    TEasyItem FocusItem() { return ItemAtIndex(selection_.Focus()); }
    // Selected items in display order.
    TEasyItem FirstSelectedItem();
    TEasyItem NextSelectedItem(TEasyItem item);
    void ClearSelection();
    void SelectAll();
    std::vector<std::string> SelectedPathList() const;
    // The selected items' own sizes added up (a folder counts 0), in listing order: the same sum
    // as a walk in display order, but one pass through memory instead of a jump per item.
    std::int64_t SelectedFileSize() const;
    std::string FirstSelectedParsingName() const;
    std::string FirstSelectedNameInFolder() const;
    TEasyItem ItemForPath(const std::string& parsingName);
    const TNamespace* ItemNamespace(TEasyItem item) const;
    // The item shown at a row (display order), and the rows.
    TEasyItem ItemAtRow(int row) { return ItemAtIndex(row >= 0 && row < order_.RowCount() ? order_.ModelIndexAt(row) : -1); }
    int RowCount() const { return order_.RowCount(); }

    QPoint ScrollOffset() const;
    QColor Color() const;
    void SetColor(const QColor& color);
    int FontSize() const;
    void SetFontSize(int points);
    QPoint ClientToScreen(QPoint point) const { return mapToGlobal(point); }
    // The pointer shape by the program's numbers: crDrag (-12) while files are dragged over the
    // pane, crDefault (0) otherwise.
    static constexpr int crDefault = 0;
    static constexpr int crDrag = -12;
    int Cursor() const { return cursorKind_; }
    void SetCursor(int kind);

    TVirtualExplorerCombobox* ExplorerCombobox() const { return pathBox_; }
    // Links the path box to this pane (and unlinks it from any other); null unlinks.
    void SetExplorerCombobox(TVirtualExplorerCombobox* box);

    TExplorerOptions Options() const { return options_; }
    void SetOptions(TExplorerOptions options) { options_ = options; }

    TViewStateStorage& ViewStateStorage() { return viewStates_; }
    // Records the state of the folder shown in the store.
    void StoreFolderViewState();

    // Opens the item as a double click would: a folder in this pane, a file with its application
    // (a file that no application opens is reported in a message box).
    void OpenItem(TEasyItem item);
    // The item under a point of the viewport, or none.
    TEasyItem ItemAtViewportPoint(QPoint point);

    // The menu over empty space (the selected items have a menu of their own); its OnPopup runs
    // before it shows.
    TPopupMenu* PopupMenu = nullptr;

    // Makes a folder with a free name ("New Folder", "New Folder (2)", …) in the folder at the
    // path; when this pane shows that folder, the new one is selected and renamed in place.
    void NewFolderInPath(const std::string& path);
    // Copies the files on the clipboard into the folder shown, or moves them when they were cut.
    void PasteIntoCurrentFolder();
    // Selects the item once it is listed and starts renaming it in place.
    void EditWhenListed(const std::string& parsingName);
    TPaneFileActions& FileActions() { return *fileActions_; }

    // Starts renaming the item in place: Enter or leaving the editor renames it on disk, Escape
    // cancels. Also F2, and a click on the caption of the one selected item. The editor holds the
    // name as the pane shows it, control characters and direction marks written out (ShownText);
    // what is still written out at the end goes back into the new name (TextFromShown).
    void EditItem(TEasyItem item);
    bool Editing() const { return editor_ != nullptr; }
    QLineEdit* Editor() const { return editor_; }
    // Milliseconds from a click on the selected item's caption to the start of the rename.
    int AutoEditDelayTime = 500;

    // Typed characters build a search text that resets after this many idle milliseconds
    // (0: only when another key is pressed); the search starts at the focused item when
    // `IncrementalSearchFromFocus`, else at the first.
    int IncrementalSearchResetTime = 500;
    bool IncrementalSearchFromFocus = false;

    // Shows the folder the text names; with `select`, and when the text names an item within
    // it, that item is selected, focused and scrolled to once listed.
    void BrowseToPath(const std::string& path, bool select = false);

    const TPaneLayout& Layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TEasyItem;
    friend class TEasyColumn;

    // The façade (explorer_pane.cpp).
    TEasyItem ItemAtIndex(int index) { return index >= 0 && index < Model().Count() ? TEasyItem(this, index) : TEasyItem(); }
    bool IsSelected(int index) const { return selection_.IsSelected(index); }
    void SetSelectedIndex(int index, bool selected);
    void SelectRange(int fromRow, int toRow, bool keepOthers);
    void NotifySelectionChanged();
    void SelectOnlyRow(int row);
    void FolderShown(const TNamespace& folder);
    void ApplyViewState(const TFolderViewState& state);
    TFolderViewState CurrentViewState() const;
    void SetColumnsFor(const TNamespace& folder);
    void SelectPendingTarget();
    void EditPendingTarget();

    // The order following the model (explorer_pane_listing.cpp).
    void ModelChanged(const FolderModelChange& change);
    bool ListingSettled() override;
    void ItemsReadmitted() override;
    // Items appended while a folder comes in join the order now and then, at most `most` per
    // turn of the event loop: each merge is a pass over everything listed. True when none waits.
    // `measure`: the list column widens to the captions of the rows that join (false when they
    // were measured already).
    bool FlushAppends(int most, bool measure = true);
    // Items changed while a listing or a change was applied take their places once it is done:
    // moving each at once would be a pass over the order per item.
    void ReorderChanged();
    void ResortAll();

    // The view (explorer_pane_view.cpp).
    void Relayout();
    QSize CellSize() const;
    int ListColumnWidth() const;
    int WidestCaption(int first, int end) const;
    void UpdateHeader();
    void UpdateScrollBars();
    QPoint ContentPoint(QPoint viewportPoint) const;
    void KeepFocusInView();
    void EnsureRowVisible(int row);
    void PaintRow(QPainter& painter, int row, const QRect& rect);
    void PaintDetailsRow(QPainter& painter, const TNamespace& item, const QRect& rect);
    void PaintGroupHeader(QPainter& painter, int group, const QRect& rect);
    QString GroupHeaderText(const TGroup& group) const;
    // `bold`: the metrics of the pane's font in bold, as the caption is drawn.
    int GroupHeaderWidth(const TGroup& group, const QFontMetrics& bold) const;

    // The controller (explorer_pane_controller.cpp, explorer_pane_rename.cpp).
    void MoveFocus(TPaneLayout::Step step, TShiftState shift);
    // Where a menu opened from the keyboard shows, in screen coordinates.
    QPoint KeyboardMenuPoint();
    bool FileKey(QKeyEvent* event, TShiftState shift);
    bool TypeIncrementalSearch(const QString& text);
    int FirstSearchMatch(const std::vector<int>& matches);
    void StartDrag();
    void ShowHeaderMenu(QPoint position);
    // Over the renamed item's cell, wherever its row is now.
    void PlaceEditor();
    void CommitEdit();
    void CancelEdit();

    static constexpr int kMargin = 4;  // around a cell's icon and text, and the menu's place without an item

    int style_ = elsList;
    TPaneOrder order_;
    TPaneLayout layout_;
    ItemIcons icons_;
    ElidedCaptions captions_;
    TThumbnails thumbnails_{QSize(96, 96)};
    int groupingColumn_ = -1;
    int focusedColumn_ = -1;
    TPaneSelection selection_;
    int listColumnWidth_ = 0;
    int rowKeptVisible_ = -1;  // brought into view this turn of the event loop
    bool keepFocusInView_ = false;  // once the rows still waiting to join have joined
    int cursorKind_ = crDefault;
    QElapsedTimer lastFlush_;
    bool flushScheduled_ = false;
    int pendingAppendFirst_ = -1;
    int pendingAppendEnd_ = -1;
    std::vector<int> changedWhileListing_;  // model indices

    QHeaderView* header_ = nullptr;
    QStandardItemModel* headerModel_ = nullptr;
    QRubberBand* rubberBand_ = nullptr;
    QPoint bandOrigin_;  // content coordinates
    bool banding_ = false;
    std::vector<char> selectionBeforeBand_;

    QLineEdit* editor_ = nullptr;
    std::optional<TNamespace> editedItem_;  // held by value: the listing may change under the editor
    std::optional<FileIdentity> editedIdentity_;  // what its path led to when the editor opened
    QTimer* autoEdit_ = nullptr;
    QTimer* repaintLater_ = nullptr;
    bool pressOnSelectedItem_ = false;
    TSearchMatches search_;
    QElapsedTimer sinceTyped_;
    QPoint pressPoint_;
    bool mayDrag_ = false;
    std::string pendingSelect_;  // parsing name to select once the listing has come in
    std::string pendingEdit_;    // parsing name to rename once the listing has it
    std::unique_ptr<PaneFileActionsHost> fileActionsHost_;  // before the actions, which keep it
    std::unique_ptr<TPaneFileActions> fileActions_;

    QPointer<TVirtualExplorerCombobox> pathBox_;
    TExplorerOptions options_ = eloBrowseExecuteFolder | eloExecuteOnDblClick | eloThreadedEnumeration;
    TViewStateStorage viewStates_;
    std::string shownFolder_;  // parsing name of the folder the view settings belong to
    int folderObserver_ = 0;
};
