// The pane as its users see it: construction, the folder's view state, the properties, the
// selection read in display order, opening items and browsing to a target. What it shows, what
// input does and how the order follows the model live in the explorer_pane_* files beside it.

#include "platform/explorer/explorer_pane.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRubberBand>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <algorithm>

#include "platform/explorer/pane_file_actions.h"
#include "platform/explorer/pane_file_actions_host.h"
#include "platform/explorer/path_box.h"
#include "platform/framework/application.h"
#include "platform/shell/new_items.h"
#include "platform/shell/open_document.h"
#include "platform/shell/volumes.h"

namespace {

constexpr int kRepaintInterval = 50;   // milliseconds between repaints while a folder comes in

// The pane as its file actions see it.
class FileActionsHost final : public PaneFileActionsHost {
public:
    // Forwards each call straight to the pane it refers to; the pane owns it through
    // fileActionsHost_, and fileActions_ is built from it, so the host must exist first.
    explicit FileActionsHost(TVirtualExplorerEasyListview& pane) : pane_(pane) {}

    QWidget& Widget() override { return pane_; }
    std::vector<std::string> SelectedPathList() const override { return pane_.SelectedPathList(); }
    TEasyItem FirstSelectedItem() override { return pane_.FirstSelectedItem(); }
    TEasyItem NextSelectedItem(TEasyItem item) override { return pane_.NextSelectedItem(item); }
    const TNamespace* ItemNamespace(TEasyItem item) const override { return pane_.ItemNamespace(item); }
    TEasyItem ItemAtViewportPoint(QPoint point) override { return pane_.ItemAtViewportPoint(point); }
    TEasyItem ItemForPath(const std::string& parsingName) override { return pane_.ItemForPath(parsingName); }
    const TNamespace& CurrentFolder() const override { return pane_.CurrentFolder(); }
    void OpenItem(TEasyItem item) override { pane_.OpenItem(item); }
    void EditItem(TEasyItem item) override { pane_.EditItem(item); }

private:
    TVirtualExplorerEasyListview& pane_;
};

}  // namespace

// ---- items and columns -------------------------------------------------------------------------

bool TEasyItem::Selected() const { return pane_ != nullptr && pane_->IsSelected(index_); }

// The pane's flag is set, then listeners are told even when the flag did not change.
void TEasyItem::SetSelected(bool selected) {
    if (!pane_) return;
    pane_->SetSelectedIndex(index_, selected);
    pane_->NotifySelectionChanged();
}

// The index check matters: an item with index -1 would otherwise count as focused whenever the
// pane has no focus, which is also -1.
bool TEasyItem::Focused() const { return pane_ != nullptr && index_ >= 0 && pane_->selection_.Focus() == index_; }

// Focus and anchor move together, and unfocusing clears both to -1; only a repaint follows, with
// no selection notice.
void TEasyItem::SetFocused(bool focused) {
    if (!pane_ || focused == Focused()) return;
    pane_->selection_.SetFocus(focused ? index_ : -1);
    pane_->selection_.SetAnchor(focused ? index_ : -1);
    pane_->viewport()->update();
}

std::string TEasyItem::Caption() const { return pane_ ? pane_->Model().At(index_).DisplayName() : std::string(); }

bool TEasyItem::PointOnItem(QPoint contentPoint) const {
    // The model index is turned into a display row by order_, then into that row's rectangle by
    // layout_, in content coordinates.
    return pane_ && pane_->layout_.RowRect(pane_->order_.RowOf(index_)).contains(contentPoint);
}

void TEasyItem::ScrollIntoView() const {
    if (pane_) pane_->EnsureRowVisible(pane_->order_.RowOf(index_));
}

// index_ is the logical section, so these follow the column wherever the user has dragged it.
std::string TEasyColumn::Caption() const { return pane_->order_.Columns()[static_cast<std::size_t>(index_)].caption; }
bool TEasyColumn::Visible() const { return !pane_->header_->isSectionHidden(index_); }
int TEasyColumn::Width() const { return pane_->header_->sectionSize(index_); }

TEasySortDirection TEasyColumn::SortDirection() const {
    // Only the column order_ sorts by reports a direction.
    return pane_->order_.SortColumn() == index_ ? pane_->order_.SortDirection() : esdNone;
}

void TEasyColumn::SetSortDirection(TEasySortDirection direction) {
    // Out-of-range columns are ignored; a valid one re-sorts every item at once.
    if (!pane_ || index_ < 0 || index_ >= pane_->HeaderColumnCount()) return;
    pane_->order_.SetSort(index_, direction);
    pane_->ResortAll();
}

// ---- construction ------------------------------------------------------------------------------

TVirtualExplorerEasyListview::TVirtualExplorerEasyListview(QWidget* parent)
    : QAbstractScrollArea(parent),
      fileActionsHost_(std::make_unique<FileActionsHost>(*this)),
      fileActions_(std::make_unique<TPaneFileActions>(*fileActionsHost_)) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    headerModel_ = new QStandardItemModel(this);
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setModel(headerModel_);
    header_->setSectionsMovable(true);
    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(true);
    header_->setSortIndicatorClearable(true);
    header_->setStretchLastSection(false);
    header_->hide();
    // A click on the column sorted ascending turns it descending; any other click sorts ascending.
    // With ascending on column 2, clicks on 2 give descending, then ascending again; a click on 3
    // gives ascending on 3.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) {
        focusedColumn_ = logical;
        const bool ascending = order_.SortColumn() == logical && order_.SortDirection() == esdAscending;
        Column(logical).SetSortDirection(ascending ? esdDescending : esdAscending);
    });
    // A new width changes the row geometry and needs a full layout; a moved section changes only
    // the painting order.
    connect(header_, &QHeaderView::sectionResized, this, [this] { Relayout(); });
    connect(header_, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header_, &QHeaderView::customContextMenuRequested, this, [this](QPoint position) { ShowHeaderMenu(position); });
    repaintLater_ = new QTimer(this);
    repaintLater_->setSingleShot(true);
    repaintLater_->setInterval(kRepaintInterval);
    // qOverload picks update() without arguments, the overload a timeout can call.
    connect(repaintLater_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    autoEdit_ = new QTimer(this);
    autoEdit_->setSingleShot(true);
    // The rename starts only if, when the timer fires, exactly one item is selected and it is the
    // focused one.
    connect(autoEdit_, &QTimer::timeout, this, [this] {
        const int focus = selection_.Focus();
        if (selection_.Count() == 1 && focus >= 0 && IsSelected(focus)) EditItem(ItemAtIndex(focus));
    });
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);  // drops are delivered to the widget under the pointer

    // Model changes, finished thumbnails and each newly shown folder call back into the pane; the
    // destructor undoes the first and third.
    Model().OnChange = [this](const FolderModelChange& change) { ModelChanged(change); };
    thumbnails_.OnReady = [this](const std::string&) { viewport()->update(); };
    folderObserver_ = AddFolderObserver([this](FolderBrowser&, const TNamespace& folder) { FolderShown(folder); });
    SetColumnsFor(CurrentFolder());
    // Recorded so the first FolderShown can store the view state of this folder.
    shownFolder_ = CurrentFolder().ParsingName();
    Relayout();
}

TVirtualExplorerEasyListview::~TVirtualExplorerEasyListview() {
    // The editor is a child of the viewport and goes after this part of the pane: losing the focus
    // then would commit the rename into a pane half gone.
    if (editor_ != nullptr) {
        editor_->removeEventFilter(this);
        editor_->disconnect(this);
    }
    // Later folder changes then no longer call into this pane.
    RemoveFolderObserver(folderObserver_);
    // The path box is unlinked only while it still points here.
    if (pathBox_ && pathBox_->LinkedPane() == this) pathBox_->SetLinkedPane(nullptr);
    Model().OnChange = nullptr;
}

// ---- folders and view states -------------------------------------------------------------------

void TVirtualExplorerEasyListview::SetColumnsFor(const TNamespace& folder) {
    // The header model is rebuilt from the new columns; every section then gets its default width
    // and is shown, and the focused column is dropped.
    order_.SetColumns(ColumnsFor(folder));
    headerModel_->clear();
    headerModel_->setColumnCount(HeaderColumnCount());
    for (int i = 0; i < HeaderColumnCount(); ++i) {
        const TPaneColumn& column = order_.Columns()[static_cast<std::size_t>(i)];
        headerModel_->setHorizontalHeaderItem(i, new QStandardItem(QString::fromStdString(column.caption)));
    }
    for (int i = 0; i < HeaderColumnCount(); ++i) {
        header_->resizeSection(i, order_.Columns()[static_cast<std::size_t>(i)].defaultWidth);
        header_->setSectionHidden(i, false);
    }
    focusedColumn_ = -1;
}

// Called when the pane shows another folder: the view settings of the folder left are kept,
// those stored for the folder entered are put in place.
void TVirtualExplorerEasyListview::FolderShown(const TNamespace& folder) {
    // Any rename, pending edit, delayed edit or type-ahead search of the folder left ends first.
    CancelEdit();
    pendingEdit_.clear();
    autoEdit_->stop();
    search_.Clear();
    const bool perFolder = (options_ & eloPerFolderStorage) != 0;
    // Only with per-folder storage, and only when a folder was shown before.
    if (perFolder && !shownFolder_.empty()) viewStates_.Store(shownFolder_, CurrentViewState());
    // The column set is taken as the computer's when it has 4 columns: going from one directory to
    // another keeps the columns and their widths, while entering or leaving the computer folder
    // rebuilds them.
    const bool kindChanged = (folder.Kind() == ItemKind::Computer) != (order_.Columns().size() == 4);
    if (kindChanged) SetColumnsFor(folder);
    shownFolder_ = folder.ParsingName();
    if (perFolder) {
        // Applied after the columns are set, so the stored indexes refer to the new folder's own
        // column set.
        if (const TFolderViewState* state = viewStates_.Find(shownFolder_)) ApplyViewState(*state);
    }
    // The new folder starts unselected and scrolled to its top-left corner, with no thumbnails
    // pending for the old one.
    selection_.Reset();
    thumbnails_.CancelPending();
    rowKeptVisible_ = -1;  // a row of the folder left
    keepFocusInView_ = false;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

TFolderViewState TVirtualExplorerEasyListview::CurrentViewState() const {
    TFolderViewState state;
    state.view = style_;
    // Columns are saved in visual order with their logical index, width and visibility;
    // ApplyViewState restores the order from the position in this list.
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        state.columns.push_back({logical, header_->sectionSize(logical), !header_->isSectionHidden(logical)});
    }
    // An unsorted view is stored as column -1.
    state.sortColumn = order_.SortDirection() == esdNone ? -1 : order_.SortColumn();
    state.sortDirection = static_cast<int>(order_.SortDirection());
    state.grouped = order_.Grouped();
    state.groupingColumn = groupingColumn_;
    return state;
}

void TVirtualExplorerEasyListview::ApplyViewState(const TFolderViewState& state) {
    // Each stored value is clamped or checked, so a state saved with another column set only loses
    // the parts that do not fit.
    style_ = std::clamp(state.view, 0, 7);
    for (std::size_t visual = 0; visual < state.columns.size(); ++visual) {
        const TColumnViewState& column = state.columns[visual];
        if (column.index < 0 || column.index >= HeaderColumnCount()) continue;
        // Moves the column from where it is now to its position in the list: for the list 2, 0, 1,
        // column 2 goes to place 0, then 0 to place 1, leaving 1 at place 2.
        header_->moveSection(header_->visualIndex(column.index), static_cast<int>(visual));
        // A width of 0 or less keeps the current one.
        if (column.width > 0) header_->resizeSection(column.index, column.width);
        header_->setSectionHidden(column.index, !column.visible);
    }
    if (state.sortColumn >= 0 && state.sortColumn < HeaderColumnCount()) {
        // The direction is clamped to 0..2; without a valid column the view is unsorted.
        order_.SetSort(state.sortColumn, static_cast<TEasySortDirection>(std::clamp(state.sortDirection, 0, 2)));
    } else {
        order_.SetSort(0, esdNone);
    }
    // An out-of-range grouping column becomes -1, which also turns grouping off.
    groupingColumn_ = state.groupingColumn >= 0 && state.groupingColumn < HeaderColumnCount() ? state.groupingColumn : -1;
    order_.SetGroupingColumn(groupingColumn_);
    order_.SetGrouped(state.grouped && groupingColumn_ >= 0);
    UpdateHeader();
}

// Stores whether or not eloPerFolderStorage is set.
void TVirtualExplorerEasyListview::StoreFolderViewState() { viewStates_.Store(shownFolder_, CurrentViewState()); }

// ---- properties --------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::SetView(int view) {
    // Views outside 0..7 are ignored; after the relayout the focused row is kept in view.
    if (view < 0 || view > 7) return;
    style_ = view;
    UpdateHeader();
    Relayout();
    if (selection_.Focus() >= 0) EnsureRowVisible(order_.RowOf(selection_.Focus()));
}

void TVirtualExplorerEasyListview::SetGrouped(bool grouped) {
    // Grouping without a column groups by column 0.
    if (grouped && groupingColumn_ < 0) {
        groupingColumn_ = 0;
        order_.SetGroupingColumn(0);
    }
    order_.SetGrouped(grouped);
    ResortAll();
}

void TVirtualExplorerEasyListview::SetGroupingColumn(int column) {
    // A column that order_ refuses leaves everything as it was; -1 also ends grouping.
    if (!order_.SetGroupingColumn(column)) return;
    groupingColumn_ = column;
    if (column < 0) order_.SetGrouped(false);
    ResortAll();
}

void TVirtualExplorerEasyListview::ExpandAllGroups() {
    // Collapsing changes which rows show, not their order, so a relayout is enough.
    order_.SetAllGroupsCollapsed(false);
    Relayout();
}

void TVirtualExplorerEasyListview::CollapseAllGroups() {
    order_.SetAllGroupsCollapsed(true);
    Relayout();
}

TEasyColumn TVirtualExplorerEasyListview::FirstVisibleColumn() {
    // Walks the sections in the order shown and returns the logical column; when all are hidden, a
    // null column.
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (!header_->isSectionHidden(logical)) return Column(logical);
    }
    return {};
}

TEasyColumn TVirtualExplorerEasyListview::NextVisibleColumn(TEasyColumn column) {
    if (!column) return {};
    // Starts just after the given column's visual position; a null column gives a null result.
    for (int visual = header_->visualIndex(column.Index()) + 1; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (!header_->isSectionHidden(logical)) return Column(logical);
    }
    return {};
}

TEasyColumn TVirtualExplorerEasyListview::FocusedColumnOrFirst() {
    // Falls back to column 0 when no column was clicked since the columns were set, or when the
    // index is out of range.
    return Column(focusedColumn_ >= 0 && focusedColumn_ < HeaderColumnCount() ? focusedColumn_ : 0);
}

// A hidden header takes no room.
int TVirtualExplorerEasyListview::HeaderHeight() const { return header_->isVisible() ? header_->height() : 0; }

QColor TVirtualExplorerEasyListview::Color() const { return viewport()->palette().color(QPalette::Base); }

void TVirtualExplorerEasyListview::SetColor(const QColor& color) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, color);
    viewport()->setPalette(palette);
}

int TVirtualExplorerEasyListview::FontSize() const { return font().pointSize(); }

// Any stored size is taken; the views only need a size they can draw, so at least 1 point.
void TVirtualExplorerEasyListview::SetFontSize(int points) {
    QFont changed = font();
    // Clamped to 1..200 points: 0 gives 1 and 500 gives 200. The header gets the same font, and
    // listColumnWidth_ is reset to 0 before the relayout.
    changed.setPointSize(std::clamp(points, 1, 200));
    setFont(changed);
    header_->setFont(changed);
    listColumnWidth_ = 0;
    UpdateHeader();
    Relayout();
}

void TVirtualExplorerEasyListview::SetCursor(int kind) {
    cursorKind_ = kind;
    // Only crDrag sets a cursor; every other kind restores the viewport's default.
    if (kind == crDrag) {
        viewport()->setCursor(Qt::DragMoveCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TVirtualExplorerEasyListview::SetExplorerCombobox(TVirtualExplorerCombobox* box) {
    if (pathBox_ == box) return;
    // The old box is unlinked only while it still points here; the new one is then linked to this
    // pane.
    if (pathBox_ && pathBox_->LinkedPane() == this) pathBox_->SetLinkedPane(nullptr);
    pathBox_ = box;
    if (box != nullptr) box->SetLinkedPane(this);
}

// ---- selection ---------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::SetSelectedIndex(int index, bool selected) {
    // Repaints only when Set reports a change; no listener is told.
    if (selection_.Set(index, selected)) viewport()->update();
}

void TVirtualExplorerEasyListview::ClearSelection() {
    // Nothing to clear: no repaint and no notice.
    if (selection_.Count() == 0) return;
    selection_.Clear();
    viewport()->update();
    NotifySelectionChanged();
}

void TVirtualExplorerEasyListview::SelectAll() {
    // Listeners are told even when everything was already selected.
    selection_.SelectAll();
    viewport()->update();
    NotifySelectionChanged();
}

void TVirtualExplorerEasyListview::SelectRange(int fromRow, int toRow, bool keepOthers) {
    // No notice here; callers notify once they are done.
    selection_.SelectRows(fromRow, toRow, keepOthers, order_);
    viewport()->update();
}

// Selects the row's item alone, focuses it and scrolls to it.
void TVirtualExplorerEasyListview::SelectOnlyRow(int row) {
    // Focus is set before the range and the anchor after it, both to the row's model index, so a
    // later range selection extends from this row.
    selection_.SetFocus(order_.ModelIndexAt(row));
    SelectRange(row, row, false);
    selection_.SetAnchor(order_.ModelIndexAt(row));
    EnsureRowVisible(row);
    NotifySelectionChanged();
}

void TVirtualExplorerEasyListview::NotifySelectionChanged() {
    if (OnItemSelectionsChanged) GuardedCall([this] { OnItemSelectionsChanged(this); });
}

TEasyItem TVirtualExplorerEasyListview::FirstSelectedItem() {
    // The common case without a walk: the program's search comparator asks for it per item.
    if (selection_.Count() == 1 && IsSelected(selection_.Focus())) return ItemAtIndex(selection_.Focus());
    // In display order: the first selected item is the topmost row, not the lowest model index.
    for (int row = 0; row < order_.RowCount(); ++row) {
        if (IsSelected(order_.ModelIndexAt(row))) return ItemAtIndex(order_.ModelIndexAt(row));
    }
    return {};
}

TEasyItem TVirtualExplorerEasyListview::NextSelectedItem(TEasyItem item) {
    if (!item) return {};
    // Goes on from the item's row; past the last row the result is null.
    for (int row = order_.RowOf(item.Index()) + 1; row < order_.RowCount(); ++row) {
        if (IsSelected(order_.ModelIndexAt(row))) return ItemAtIndex(order_.ModelIndexAt(row));
    }
    return {};
}

std::vector<std::string> TVirtualExplorerEasyListview::SelectedPathList() const {
    std::vector<std::string> paths;
    for (int row = 0; row < order_.RowCount(); ++row) {
        const int index = order_.ModelIndexAt(row);
        if (IsSelected(index)) paths.push_back(Model().At(index).ParsingName());
    }
    return paths;
}

std::int64_t TVirtualExplorerEasyListview::SelectedFileSize() const {
    std::int64_t total = 0;
    // Model order is fine for a sum; only indexes present in both the model and the flags are
    // counted.
    const std::vector<char>& selected = selection_.Flags();
    const int count = std::min(Model().Count(), static_cast<int>(selected.size()));
    for (int index = 0; index < count; ++index) {
        if (selected[static_cast<std::size_t>(index)]) total += Model().At(index).FileSize();
    }
    return total;
}

std::string TVirtualExplorerEasyListview::FirstSelectedParsingName() const {
    // FirstSelectedItem is not declared const, hence the cast.
    const auto self = const_cast<TVirtualExplorerEasyListview*>(this);
    const TEasyItem item = self->FirstSelectedItem();
    return item ? Model().At(item.Index()).ParsingName() : std::string();
}

std::string TVirtualExplorerEasyListview::FirstSelectedNameInFolder() const {
    const auto self = const_cast<TVirtualExplorerEasyListview*>(this);
    const TEasyItem item = self->FirstSelectedItem();
    return item ? Model().At(item.Index()).NameInFolder() : std::string();
}

TEasyItem TVirtualExplorerEasyListview::ItemForPath(const std::string& parsingName) {
    // Tries the model's name lookup first, with /home/u/a.txt looked up as a.txt, and accepts the
    // hit only if the full parsing name matches; otherwise every item is compared.
    const auto slash = parsingName.find_last_of('/');
    const std::string name = slash == std::string::npos ? parsingName : parsingName.substr(slash + 1);
    const int index = Model().IndexOf(name);
    if (index >= 0 && Model().At(index).ParsingName() == parsingName) return ItemAtIndex(index);
    for (int i = 0; i < Model().Count(); ++i) {  // volumes and virtual items
        if (Model().At(i).ParsingName() == parsingName) return ItemAtIndex(i);
    }
    return {};
}

const TNamespace* TVirtualExplorerEasyListview::ItemNamespace(TEasyItem item) const {
    // A null item or an index past the model's end gives nullptr.
    return item && item.Index() < Model().Count() ? &Model().At(item.Index()) : nullptr;
}

// ---- acting on items ---------------------------------------------------------------------------

void TVirtualExplorerEasyListview::OpenItem(TEasyItem item) {
    const TNamespace* target = ItemNamespace(item);
    if (target == nullptr) return;
    // Folders are browsed only with eloBrowseExecuteFolder and are never opened as documents.
    if (target->IsFolder()) {
        if (options_ & eloBrowseExecuteFolder) BrowseTo(*target);
        return;
    }
    // Other items are opened only with eloExecuteOnDblClick.
    if (options_ & eloExecuteOnDblClick) {
        const std::string file = target->ParsingName();
        GuardedCall([&] { OpenDocument(file); });
    }
}

// ---- browsing with a target to select ------------------------------------------------------------

void TVirtualExplorerEasyListview::BrowseToPath(const std::string& path, bool select) {
    // A target from an earlier call is dropped even when this path cannot be resolved.
    pendingSelect_.clear();
    const std::optional<ItemId> id = ItemListFromPath(path);
    if (!id) return;
    const std::optional<TNamespace> item = TNamespace::FromId(*id);
    // Only an item of kind File, and not the root, becomes the target to select once it is listed.
    if (select && item && item->Kind() == ItemKind::File && item->ParsingName() != "/") {
        pendingSelect_ = item->ParsingName();
    }
    FolderBrowser::BrowseToPath(path, select);
    if (!pendingSelect_.empty() && item && item->IsFolder()) {
        pendingSelect_.clear();  // a folder is shown, not selected in its parent
    }
}

TEasyItem TVirtualExplorerEasyListview::ItemAtViewportPoint(QPoint point) {
    // Viewport point to content point to row; no row gives a null item.
    const int row = layout_.RowAt(ContentPoint(point));
    return row >= 0 ? ItemAtIndex(order_.ModelIndexAt(row)) : TEasyItem();
}

void TVirtualExplorerEasyListview::NewFolderInPath(const std::string& path) {
    if (!IsFileSystemPath(path)) return;  // virtual folders hold no folders of their own
    const std::string made = MakeNewFolder(path);
    // The folder is made in any case; it is renamed only when it sits in the folder shown.
    if (CurrentFolder().FileSystemFolder() != path) return;
    // The rename waits in pendingEdit_ until the new item is listed.
    EditWhenListed(made);
    // Brought in now rather than when the change notifier reports it.
    FolderChanged({CurrentFolder().ParsingName(), false, {made.substr(made.find_last_of('/') + 1)}});
}

void TVirtualExplorerEasyListview::PasteIntoCurrentFolder() {
    // Pastes into the shown folder's file-system path only when that folder allows copying.
    if (CurrentFolder().CopyAllowed()) fileActions_->PasteInto(CurrentFolder().FileSystemFolder());
}

void TVirtualExplorerEasyListview::EditWhenListed(const std::string& parsingName) {
    pendingEdit_ = parsingName;
    // Tried at once; if the item is not listed yet, the name stays pending.
    EditPendingTarget();
}

void TVirtualExplorerEasyListview::EditPendingTarget() {
    if (pendingEdit_.empty()) return;
    const TEasyItem target = ItemForPath(pendingEdit_);
    if (!target) return;  // still on its way
    // Cleared before editing, so the rename starts only once.
    pendingEdit_.clear();
    SelectOnlyRow(order_.RowOf(target.Index()));
    EditItem(target);
}

void TVirtualExplorerEasyListview::SelectPendingTarget() {
    if (pendingSelect_.empty()) return;
    const TEasyItem target = ItemForPath(pendingSelect_);
    // Cleared whether found or not: a selection target is tried once, while an edit target waits.
    pendingSelect_.clear();
    if (!target) return;
    SelectOnlyRow(order_.RowOf(target.Index()));
}
