#include "platform/explorer/explorer_pane.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <functional>
#include <utility>

#include "platform/explorer/in_place_editor.h"
#include "platform/explorer/pane_file_actions.h"
#include "platform/explorer/path_box.h"
#include "platform/framework/actions.h"
#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "platform/shell/file_clipboard.h"
#include "platform/shell/new_items.h"
#include "platform/shell/open_document.h"
#include "platform/shell/volumes.h"
#include "platform/text/format.h"

namespace {

bool IsModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_Mode_switch: return true;
        default: return false;
    }
}

constexpr int kMargin = 4;
constexpr qint64 kFlushInterval = 40;  // milliseconds
constexpr int kFlushChunk = 12288;     // items joining the order per turn
constexpr int kRepaintInterval = 50;   // milliseconds between repaints while a folder comes in
constexpr qint64 kSettleTurn = 15;     // milliseconds of merging per turn once a listing is in

std::int64_t NowNs() { return QDateTime::currentMSecsSinceEpoch() * 1'000'000; }

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- items and columns -------------------------------------------------------------------------

bool TEasyItem::Selected() const { return pane_ != nullptr && pane_->IsSelected(index_); }

void TEasyItem::SetSelected(bool selected) {
    if (!pane_) return;
    pane_->SetSelectedIndex(index_, selected);
    pane_->NotifySelectionChanged();
}

bool TEasyItem::Focused() const { return pane_ != nullptr && index_ >= 0 && pane_->focus_ == index_; }

void TEasyItem::SetFocused(bool focused) {
    if (!pane_ || focused == Focused()) return;
    pane_->focus_ = focused ? index_ : -1;
    pane_->anchorRow_ = focused ? pane_->order_.RowOf(index_) : -1;
    pane_->viewport()->update();
}

std::string TEasyItem::Caption() const { return pane_ ? pane_->Model().At(index_).DisplayName() : std::string(); }

bool TEasyItem::PointOnItem(QPoint contentPoint) const {
    return pane_ && pane_->layout_.RowRect(pane_->order_.RowOf(index_)).contains(contentPoint);
}

void TEasyItem::ScrollIntoView() const {
    if (pane_) pane_->EnsureRowVisible(pane_->order_.RowOf(index_));
}

std::string TEasyColumn::Caption() const { return pane_->order_.Columns()[static_cast<std::size_t>(index_)].caption; }
bool TEasyColumn::Visible() const { return !pane_->header_->isSectionHidden(index_); }
int TEasyColumn::Width() const { return pane_->header_->sectionSize(index_); }

TEasySortDirection TEasyColumn::SortDirection() const {
    return pane_->order_.SortColumn() == index_ ? pane_->order_.SortDirection() : esdNone;
}

void TEasyColumn::SetSortDirection(TEasySortDirection direction) {
    if (!pane_ || index_ < 0 || index_ >= pane_->HeaderColumnCount()) return;
    pane_->order_.SetSort(index_, direction);
    pane_->ResortAll();
}

// ---- construction ------------------------------------------------------------------------------

TVirtualExplorerEasyListview::TVirtualExplorerEasyListview(QWidget* parent)
    : QAbstractScrollArea(parent), fileActions_(std::make_unique<TPaneFileActions>(*this)) {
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
    connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) {
        focusedColumn_ = logical;
        const bool ascending = order_.SortColumn() == logical && order_.SortDirection() == esdAscending;
        Column(logical).SetSortDirection(ascending ? esdDescending : esdAscending);
    });
    connect(header_, &QHeaderView::sectionResized, this, [this] { Relayout(); });
    connect(header_, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header_, &QHeaderView::customContextMenuRequested, this, [this](QPoint position) { ShowHeaderMenu(position); });
    repaintLater_ = new QTimer(this);
    repaintLater_->setSingleShot(true);
    repaintLater_->setInterval(kRepaintInterval);
    connect(repaintLater_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    autoEdit_ = new QTimer(this);
    autoEdit_->setSingleShot(true);
    connect(autoEdit_, &QTimer::timeout, this, [this] {
        if (selectionCount_ == 1 && focus_ >= 0 && IsSelected(focus_)) EditItem(ItemAtIndex(focus_));
    });
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);  // drops are delivered to the widget under the pointer

    Model().OnChange = [this](const FolderModelChange& change) { ModelChanged(change); };
    thumbnails_.OnReady = [this](const std::string&) { viewport()->update(); };
    folderObserver_ = AddFolderObserver([this](FolderBrowser&, const TNamespace& folder) { FolderShown(folder); });
    SetColumnsFor(CurrentFolder());
    shownFolder_ = CurrentFolder().ParsingName();
    Relayout();
}

TVirtualExplorerEasyListview::~TVirtualExplorerEasyListview() {
    RemoveFolderObserver(folderObserver_);
    if (pathBox_ && pathBox_->LinkedPane() == this) pathBox_->SetLinkedPane(nullptr);
    Model().OnChange = nullptr;
}

// ---- folders and view states -------------------------------------------------------------------

void TVirtualExplorerEasyListview::SetColumnsFor(const TNamespace& folder) {
    order_.SetColumns(ColumnsFor(folder));
    headerModel_->clear();
    headerModel_->setColumnCount(HeaderColumnCount());
    for (int i = 0; i < HeaderColumnCount(); ++i) {
        const TPaneColumn& column = order_.Columns()[static_cast<std::size_t>(i)];
        headerModel_->setHorizontalHeaderItem(i, new QStandardItem(Text(column.caption)));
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
    CancelEdit();
    pendingEdit_.clear();
    autoEdit_->stop();
    search_.Clear();
    const bool perFolder = (options_ & eloPerFolderStorage) != 0;
    if (perFolder && !shownFolder_.empty()) viewStates_.Store(shownFolder_, CurrentViewState());
    const bool kindChanged = (folder.Kind() == ItemKind::Computer) != (order_.Columns().size() == 4);
    if (kindChanged) SetColumnsFor(folder);
    shownFolder_ = folder.ParsingName();
    if (perFolder) {
        if (const TFolderViewState* state = viewStates_.Find(shownFolder_)) ApplyViewState(*state);
    }
    selected_.clear();
    selectionCount_ = 0;
    focus_ = -1;
    anchorRow_ = -1;
    thumbnails_.CancelPending();
    rowKeptVisible_ = -1;  // a row of the folder left
    keepFocusInView_ = false;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

TFolderViewState TVirtualExplorerEasyListview::CurrentViewState() const {
    TFolderViewState state;
    state.view = style_;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        state.columns.push_back({logical, header_->sectionSize(logical), !header_->isSectionHidden(logical)});
    }
    state.sortColumn = order_.SortDirection() == esdNone ? -1 : order_.SortColumn();
    state.sortDirection = static_cast<int>(order_.SortDirection());
    state.grouped = order_.Grouped();
    state.groupingColumn = groupingColumn_;
    return state;
}

void TVirtualExplorerEasyListview::ApplyViewState(const TFolderViewState& state) {
    style_ = std::clamp(state.view, 0, 7);
    for (std::size_t visual = 0; visual < state.columns.size(); ++visual) {
        const TColumnViewState& column = state.columns[visual];
        if (column.index < 0 || column.index >= HeaderColumnCount()) continue;
        header_->moveSection(header_->visualIndex(column.index), static_cast<int>(visual));
        if (column.width > 0) header_->resizeSection(column.index, column.width);
        header_->setSectionHidden(column.index, !column.visible);
    }
    if (state.sortColumn >= 0 && state.sortColumn < HeaderColumnCount()) {
        order_.SetSort(state.sortColumn, static_cast<TEasySortDirection>(std::clamp(state.sortDirection, 0, 2)));
    } else {
        order_.SetSort(0, esdNone);
    }
    groupingColumn_ = state.groupingColumn >= 0 && state.groupingColumn < HeaderColumnCount() ? state.groupingColumn : -1;
    order_.SetGroupingColumn(groupingColumn_);
    order_.SetGrouped(state.grouped && groupingColumn_ >= 0);
    UpdateHeader();
}

void TVirtualExplorerEasyListview::StoreFolderViewState() { viewStates_.Store(shownFolder_, CurrentViewState()); }

// ---- model, order and layout -------------------------------------------------------------------

void TVirtualExplorerEasyListview::ModelChanged(const FolderModelChange& change) {
    using Kind = FolderModelChange::Kind;
    search_.Forget();
    if (change.kind == Kind::Appended) {
        selected_.resize(static_cast<std::size_t>(Model().Count()), 0);
        if (pendingAppendFirst_ < 0) {
            pendingAppendFirst_ = change.first;
            // At most one merge every so often while a large folder comes in: each is a pass over
            // everything listed, and the window must keep answering meanwhile.
            const qint64 sinceFlush = lastFlush_.isValid() ? lastFlush_.elapsed() : kFlushInterval;
            flushScheduled_ = true;
            QTimer::singleShot(static_cast<int>(std::max<qint64>(0, kFlushInterval - sinceFlush)), this, [this] {
                flushScheduled_ = false;
                FlushAppends(kFlushChunk);
            });
        }
        pendingAppendEnd_ = change.first + change.count;
        return;
    }
    if (change.kind == Kind::Changed && Enumerating()) {
        changedWhileListing_.push_back(change.first);
        return;
    }
    // The model has already changed, so rows still waiting to join can only be ordered anew.
    const bool rebuild = (pendingAppendFirst_ >= 0 || !changedWhileListing_.empty()) && change.kind != Kind::Cleared;
    changedWhileListing_.clear();
    pendingAppendFirst_ = -1;
    pendingAppendEnd_ = -1;
    const bool hadSelection = selectionCount_ > 0;
    switch (change.kind) {
        case Kind::Cleared:
            selected_.clear();
            selectionCount_ = 0;
            focus_ = -1;
            break;
        case Kind::Removed: {
            std::vector<char> kept;
            kept.reserve(static_cast<std::size_t>(Model().Count()));
            std::size_t next = 0;
            int focusShift = 0;
            for (std::size_t i = 0; i < selected_.size(); ++i) {
                if (next < change.removed.size() && static_cast<std::size_t>(change.removed[next]) == i) {
                    ++next;
                    if (static_cast<int>(i) < focus_) ++focusShift;
                    if (static_cast<int>(i) == focus_) focus_ = -1;
                    continue;
                }
                kept.push_back(selected_[i]);
            }
            if (focus_ >= 0) focus_ -= focusShift;
            selected_ = std::move(kept);
            selectionCount_ = static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
            break;
        }
        case Kind::Appended:
        case Kind::Changed: break;
    }
    if (rebuild) {
        order_.Rebuild(Model(), NowNs());
    } else {
        order_.ApplyChange(Model(), change, NowNs());
    }
    if (change.kind != Kind::Changed) listColumnWidth_ = 0;
    Relayout();
    if (hadSelection && change.kind == Kind::Removed) NotifySelectionChanged();
}

bool TVirtualExplorerEasyListview::FlushAppends(int most, bool measure) {
    if (pendingAppendFirst_ < 0) return true;
    const int count = std::min(pendingAppendEnd_ - pendingAppendFirst_, most);
    const FolderModelChange appended{.kind = FolderModelChange::Kind::Appended, .first = pendingAppendFirst_,
                                     .count = count};
    pendingAppendFirst_ += count;
    const bool done = pendingAppendFirst_ >= pendingAppendEnd_;
    if (done) {
        pendingAppendFirst_ = -1;
        pendingAppendEnd_ = -1;
    } else if (!flushScheduled_) {
        // Not at once: zero timers run back to back and would keep other timers waiting.
        flushScheduled_ = true;
        QTimer::singleShot(1, this, [this] {
            flushScheduled_ = false;
            FlushAppends(kFlushChunk);
        });
    }
    lastFlush_.start();
    order_.ApplyChange(Model(), appended, NowNs());
    if (measure && listColumnWidth_ > 0) {
        listColumnWidth_ = std::max(listColumnWidth_, WidestCaption(appended.first, appended.first + appended.count));
    }
    Relayout();
    if (done && keepFocusInView_) KeepFocusInView();
    return done;
}

// Once the listing is in, the rows still waiting join without the pause that spaces the merges
// while a folder comes in: chunk after chunk for a bounded time per turn (each merge is a pass
// over all rows), and the result is painted at once rather than after the pause between paints.
// Their captions are measured together: each chunk's longest ones would be many more to measure.
bool TVirtualExplorerEasyListview::ListingSettled() {
    if (pendingAppendFirst_ >= 0) {
        QElapsedTimer turn;
        turn.start();
        if (listColumnWidth_ > 0) {
            listColumnWidth_ = std::max(listColumnWidth_, WidestCaption(pendingAppendFirst_, pendingAppendEnd_));
        }
        while (!FlushAppends(kFlushChunk, false)) {
            if (turn.elapsed() >= kSettleTurn) return false;
        }
        repaintLater_->stop();
        viewport()->update();
    }
    ReorderChanged();
    SelectPendingTarget();
    EditPendingTarget();
    return true;
}

void TVirtualExplorerEasyListview::ReorderChanged() {
    if (changedWhileListing_.empty()) return;
    order_.ApplyChanged(Model(), std::exchange(changedWhileListing_, {}), NowNs());
    Relayout();
}

void TVirtualExplorerEasyListview::ResortAll() {
    order_.Rebuild(Model(), NowNs());
    UpdateHeader();
    Relayout();
}

// As wide as the longest caption. Measuring every caption of a large folder would cost more than
// switching the view may take, so only the names longest in bytes are measured.
int TVirtualExplorerEasyListview::WidestCaption(int first, int end) const {
    constexpr std::size_t kMeasured = 64;
    std::vector<std::pair<std::size_t, int>> longest;  // (bytes, model index), a min-heap
    for (int i = first; i < end; ++i) {
        const std::size_t bytes = TFolderModel::KeyOf(Model().At(i)).size();
        if (longest.size() < kMeasured) {
            longest.emplace_back(bytes, i);
            std::push_heap(longest.begin(), longest.end(), std::greater<>());
        } else if (bytes > longest.front().first) {
            std::pop_heap(longest.begin(), longest.end(), std::greater<>());
            longest.back() = {bytes, i};
            std::push_heap(longest.begin(), longest.end(), std::greater<>());
        }
    }
    int widest = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
    for (const auto& [bytes, index] : longest) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(Text(Model().At(index).DisplayName())));
    }
    // A few pixels more than measured: drawn text may round up by one.
    return 16 + 3 * kMargin + 6 + std::min(widest, 60 * fontMetrics().averageCharWidth());
}

int TVirtualExplorerEasyListview::ListColumnWidth() const {
    if (listColumnWidth_ <= 0) {
        const_cast<TVirtualExplorerEasyListview*>(this)->listColumnWidth_ = WidestCaption(0, Model().Count());
    }
    return listColumnWidth_;
}

QSize TVirtualExplorerEasyListview::CellSize() const {
    const int line = fontMetrics().height();
    switch (style_) {
        case elsIcon: return {96, 32 + 2 * line + 3 * kMargin};
        case elsSmallIcon: return {220, std::max(20, line + 4)};
        case elsList: return {ListColumnWidth(), std::max(20, line + 4)};
        case elsReport: return {header_->length(), std::max(20, line + 4)};
        case elsThumbnail:
        case elsFilmStrip: return {120, 96 + line + 3 * kMargin};
        case elsTile: return {260, std::max(56, 3 * line + 2 * kMargin)};
        case elsGrid: return {104, 104};
    }
    return {96, 96};
}

void TVirtualExplorerEasyListview::Relayout() {
    std::vector<TLayoutGroup> groups;
    const bool sideways = style_ == elsList || style_ == elsFilmStrip;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    for (const TGroup& group : order_.Groups()) {
        groups.push_back(
            {group.firstRow, group.rowCount, group.collapsed, sideways ? GroupHeaderWidth(group, boldMetrics) : 0});
    }
    const int groupHeader = fontMetrics().height() + 2 * kMargin + 2;
    layout_.Arrange(static_cast<TEasyListStyle>(style_), CellSize(), groupHeader, viewport()->size(),
                    order_.RowCount(), groups);
    UpdateScrollBars();
    // While a folder comes in the rows change many times a second; painting each change would
    // take the time the window needs to answer.
    if (Enumerating()) {
        if (!repaintLater_->isActive()) repaintLater_->start();
    } else {
        viewport()->update();
    }
}

void TVirtualExplorerEasyListview::UpdateHeader() {
    const bool details = style_ == elsReport;
    header_->setVisible(details);
    const int height = details ? header_->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    if (details) header_->setGeometry(frameWidth(), frameWidth(), viewport()->width(), height);
    if (order_.SortDirection() == esdNone) {
        header_->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        header_->setSortIndicator(order_.SortColumn(),
                                  order_.SortDirection() == esdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void TVirtualExplorerEasyListview::UpdateScrollBars() {
    const QSize content = layout_.ContentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(layout_.Cell().width() / 2 + 1);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(layout_.Cell().height());
    if (style_ == elsReport) header_->setOffset(horizontalScrollBar()->value());
}

void TVirtualExplorerEasyListview::scrollContentsBy(int, int) {
    if (style_ == elsReport) header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void TVirtualExplorerEasyListview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateHeader();
    Relayout();
    if (rowKeptVisible_ >= 0 && rowKeptVisible_ < order_.RowCount()) EnsureRowVisible(rowKeptVisible_);
}

QPoint TVirtualExplorerEasyListview::ScrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QPoint TVirtualExplorerEasyListview::ContentPoint(QPoint viewportPoint) const { return viewportPoint + ScrollOffset(); }

// A filter applied or cleared changes which rows there are, not where the user was; the scroll
// position alone would now point at some other rows.
void TVirtualExplorerEasyListview::ItemsReadmitted() {
    keepFocusInView_ = true;
    if (pendingAppendFirst_ < 0) KeepFocusInView();
}

void TVirtualExplorerEasyListview::KeepFocusInView() {
    keepFocusInView_ = false;
    if (focus_ >= 0) {
        EnsureRowVisible(order_.RowOf(focus_));
        return;
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TVirtualExplorerEasyListview::EnsureRowVisible(int row) {
    const QRect rect = layout_.RowRect(row);
    if (rect.isEmpty()) return;
    // A scroll bar that the new range calls for appears on the next turn of the event loop and
    // narrows the viewport, which moves the rows: the row is brought into view again then.
    if (rowKeptVisible_ < 0) QTimer::singleShot(0, this, [this] { rowKeptVisible_ = -1; });
    rowKeptVisible_ = row;
    const QRect visible(ScrollOffset(), viewport()->size());
    // A Details row wider than the pane shows at any sideways position; moving to it keeps the
    // columns the user scrolled to.
    if (rect.width() <= visible.width()) {
        if (rect.left() < visible.left()) horizontalScrollBar()->setValue(rect.left());
        if (rect.right() > visible.right()) horizontalScrollBar()->setValue(rect.right() - visible.width() + 1);
    }
    if (rect.top() < visible.top()) verticalScrollBar()->setValue(rect.top());
    if (rect.bottom() > visible.bottom()) verticalScrollBar()->setValue(rect.bottom() - visible.height() + 1);
}

// ---- properties --------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::SetView(int view) {
    if (view < 0 || view > 7) return;
    style_ = view;
    UpdateHeader();
    Relayout();
    if (focus_ >= 0) EnsureRowVisible(order_.RowOf(focus_));
}

void TVirtualExplorerEasyListview::SetGrouped(bool grouped) {
    if (grouped && groupingColumn_ < 0) {
        groupingColumn_ = 0;
        order_.SetGroupingColumn(0);
    }
    order_.SetGrouped(grouped);
    ResortAll();
}

void TVirtualExplorerEasyListview::SetGroupingColumn(int column) {
    if (!order_.SetGroupingColumn(column)) return;
    groupingColumn_ = column;
    if (column < 0) order_.SetGrouped(false);
    ResortAll();
}

void TVirtualExplorerEasyListview::ExpandAllGroups() {
    order_.SetAllGroupsCollapsed(false);
    Relayout();
}

void TVirtualExplorerEasyListview::CollapseAllGroups() {
    order_.SetAllGroupsCollapsed(true);
    Relayout();
}

TEasyColumn TVirtualExplorerEasyListview::FirstVisibleColumn() {
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (!header_->isSectionHidden(logical)) return Column(logical);
    }
    return {};
}

TEasyColumn TVirtualExplorerEasyListview::NextVisibleColumn(TEasyColumn column) {
    if (!column) return {};
    for (int visual = header_->visualIndex(column.Index()) + 1; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (!header_->isSectionHidden(logical)) return Column(logical);
    }
    return {};
}

TEasyColumn TVirtualExplorerEasyListview::FocusedColumnOrFirst() {
    return Column(focusedColumn_ >= 0 && focusedColumn_ < HeaderColumnCount() ? focusedColumn_ : 0);
}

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
    changed.setPointSize(std::clamp(points, 1, 200));
    setFont(changed);
    header_->setFont(changed);
    listColumnWidth_ = 0;
    UpdateHeader();
    Relayout();
}

void TVirtualExplorerEasyListview::SetCursor(int kind) {
    cursorKind_ = kind;
    if (kind == crDrag) {
        viewport()->setCursor(Qt::DragMoveCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TVirtualExplorerEasyListview::SetExplorerCombobox(TVirtualExplorerCombobox* box) {
    if (pathBox_ == box) return;
    if (pathBox_ && pathBox_->LinkedPane() == this) pathBox_->SetLinkedPane(nullptr);
    pathBox_ = box;
    if (box != nullptr) box->SetLinkedPane(this);
}

// ---- selection ---------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::SetSelectedIndex(int index, bool selected) {
    if (index < 0 || index >= static_cast<int>(selected_.size())) return;
    char& flag = selected_[static_cast<std::size_t>(index)];
    if ((flag != 0) == selected) return;
    flag = selected ? 1 : 0;
    selectionCount_ += selected ? 1 : -1;
    viewport()->update();
}

void TVirtualExplorerEasyListview::ClearSelection() {
    if (selectionCount_ == 0) return;
    std::fill(selected_.begin(), selected_.end(), 0);
    selectionCount_ = 0;
    viewport()->update();
    NotifySelectionChanged();
}

void TVirtualExplorerEasyListview::SelectAll() {
    std::fill(selected_.begin(), selected_.end(), 1);
    selectionCount_ = static_cast<int>(selected_.size());
    viewport()->update();
    NotifySelectionChanged();
}

void TVirtualExplorerEasyListview::SelectRange(int fromRow, int toRow, bool keepOthers) {
    if (!keepOthers) {
        std::fill(selected_.begin(), selected_.end(), 0);
        selectionCount_ = 0;
    }
    if (fromRow > toRow) std::swap(fromRow, toRow);
    for (int row = std::max(0, fromRow); row <= toRow && row < order_.RowCount(); ++row) {
        SetSelectedIndex(order_.ModelIndexAt(row), true);
    }
    viewport()->update();
}

// Selects the row's item alone, focuses it and scrolls to it.
void TVirtualExplorerEasyListview::SelectOnlyRow(int row) {
    focus_ = order_.ModelIndexAt(row);
    SelectRange(row, row, false);
    anchorRow_ = row;
    EnsureRowVisible(row);
    NotifySelectionChanged();
}

void TVirtualExplorerEasyListview::NotifySelectionChanged() {
    if (OnItemSelectionsChanged) GuardedCall([this] { OnItemSelectionsChanged(this); });
}

TEasyItem TVirtualExplorerEasyListview::FirstSelectedItem() {
    // The common case without a walk: the program's search comparator asks for it per item.
    if (selectionCount_ == 1 && IsSelected(focus_)) return ItemAtIndex(focus_);
    for (int row = 0; row < order_.RowCount(); ++row) {
        if (IsSelected(order_.ModelIndexAt(row))) return ItemAtIndex(order_.ModelIndexAt(row));
    }
    return {};
}

TEasyItem TVirtualExplorerEasyListview::NextSelectedItem(TEasyItem item) {
    if (!item) return {};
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
    const int count = std::min(Model().Count(), static_cast<int>(selected_.size()));
    for (int index = 0; index < count; ++index) {
        if (selected_[static_cast<std::size_t>(index)]) total += Model().At(index).FileSize();
    }
    return total;
}

std::string TVirtualExplorerEasyListview::FirstSelectedParsingName() const {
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
    return item && item.Index() < Model().Count() ? &Model().At(item.Index()) : nullptr;
}

// ---- acting on items ---------------------------------------------------------------------------

void TVirtualExplorerEasyListview::OpenItem(TEasyItem item) {
    const TNamespace* target = ItemNamespace(item);
    if (target == nullptr) return;
    if (target->IsFolder()) {
        if (options_ & eloBrowseExecuteFolder) BrowseTo(*target);
        return;
    }
    if (options_ & eloExecuteOnDblClick) {
        const std::string file = target->ParsingName();
        GuardedCall([&] { OpenDocument(file); });
    }
}

// ---- mouse -------------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QPoint content = ContentPoint(point);
    // The program's press point is in client coordinates, the header included.
    const int clientY = point.y() + HeaderHeight();
    if (OnMouseDown) {
        GuardedCall([&] {
            OnMouseDown(this, ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), point.x(), clientY);
        });
    }
    const int row = layout_.RowAt(content);
    const int index = row >= 0 ? order_.ModelIndexAt(row) : -1;
    if (index >= 0 && OnItemMouseDown) GuardedCall([&] { OnItemMouseDown(this, ItemAtIndex(index), CommonButtonOf(event->button())); });
    if (index >= Model().Count()) return;  // the handler changed the listing

    const int group = layout_.GroupHeaderAt(content);
    if (group >= 0 && event->button() == Qt::LeftButton) {
        order_.SetGroupCollapsed(group, !order_.Groups()[static_cast<std::size_t>(group)].collapsed);
        Relayout();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (index < 0) {
        if (event->button() == Qt::LeftButton) {
            if (!ctrl && selectionCount_ > 0) ClearSelection();
            selectionBeforeBand_ = selected_;
            bandOrigin_ = content;
            banding_ = true;
        }
        return;
    }
    pressOnSelectedItem_ = event->button() == Qt::LeftButton && !ctrl && !shift && selectionCount_ == 1 &&
                           IsSelected(index);
    pressPoint_ = point;
    mayDrag_ = event->button() == Qt::LeftButton && !ctrl && !shift;
    focus_ = index;
    if (event->button() == Qt::RightButton) {
        if (!IsSelected(index)) {
            SelectRange(row, row, false);
            anchorRow_ = row;
            NotifySelectionChanged();
        }
    } else if (shift && anchorRow_ >= 0) {
        SelectRange(anchorRow_, row, ctrl);
        NotifySelectionChanged();
    } else if (ctrl) {
        SetSelectedIndex(index, !IsSelected(index));
        anchorRow_ = row;
        NotifySelectionChanged();
    } else if (!IsSelected(index) || selectionCount_ > 1) {
        SelectRange(row, row, false);
        anchorRow_ = row;
        NotifySelectionChanged();
    }
    viewport()->update();
}

void TVirtualExplorerEasyListview::mouseMoveEvent(QMouseEvent* event) {
    if (mayDrag_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        mayDrag_ = false;
        pressOnSelectedItem_ = false;
        StartDrag();
        return;
    }
    if (!banding_) return;
    const QPoint content = ContentPoint(event->position().toPoint());
    const QRect band = QRect(bandOrigin_, content).normalized();
    rubberBand_->setGeometry(band.translated(-ScrollOffset()));
    rubberBand_->show();
    selected_ = selectionBeforeBand_;
    selected_.resize(static_cast<std::size_t>(Model().Count()), 0);
    for (const int row : layout_.RowsIn(band)) selected_[static_cast<std::size_t>(order_.ModelIndexAt(row))] = 1;
    selectionCount_ = static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
    viewport()->update();
}

void TVirtualExplorerEasyListview::mouseReleaseEvent(QMouseEvent* event) {
    mayDrag_ = false;
    // A click on the caption of the one selected item renames it, unless a double click follows.
    if (pressOnSelectedItem_ && layout_.RowAt(ContentPoint(event->position().toPoint())) >= 0) {
        autoEdit_->start(AutoEditDelayTime);
    }
    pressOnSelectedItem_ = false;
    if (banding_) {
        banding_ = false;
        rubberBand_->hide();
        if (selected_ != selectionBeforeBand_) NotifySelectionChanged();
    }
    const QPoint point = event->position().toPoint();
    if (OnMouseUp) {
        GuardedCall([&] {
            OnMouseUp(this, ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), point.x(),
                      point.y() + HeaderHeight());
        });
    }
}

void TVirtualExplorerEasyListview::mouseDoubleClickEvent(QMouseEvent* event) {
    autoEdit_->stop();
    const QPoint point = event->position().toPoint();
    bool cancelled = false;
    if (OnDblClick) {
        try {
            OnDblClick(this, ButtonOf(event->button()), point);
        } catch (const EAbort&) {
            cancelled = true;
        } catch (...) {
            cancelled = true;
            HandleException(std::current_exception());
        }
    }
    if (cancelled || event->button() != Qt::LeftButton) return;
    const int row = layout_.RowAt(ContentPoint(point));
    if (row >= 0) OpenItem(ItemAtIndex(order_.ModelIndexAt(row)));
}

void TVirtualExplorerEasyListview::wheelEvent(QWheelEvent* event) {
    // Styles that only scroll sideways turn the wheel sideways.
    if (layout_.ScrollsSideways() && event->angleDelta().x() == 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - event->angleDelta().y());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Over a selected item (a right press selects the item under it), or from the keyboard with a
// selection, the items' menu; elsewhere the pane's own menu.
void TVirtualExplorerEasyListview::contextMenuEvent(QContextMenuEvent* event) {
    bool handled = false;
    if (OnContextMenu) GuardedCall([&] { OnContextMenu(this, event->pos(), handled); });
    event->accept();
    if (handled) return;
    const TEasyItem item = ItemAtViewportPoint(event->pos());  // the viewport passes its events on
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // The Menu key's event carries the pointer's place, which may be anywhere on the screen; the
    // menu belongs where the keyboard works.
    const QPoint screenPoint = fromKeyboard ? KeyboardMenuPoint() : event->globalPos();
    if ((item && item.Selected()) || (fromKeyboard && selectionCount_ > 0)) {
        fileActions_->ShowItemMenu(screenPoint);
    } else if (PopupMenu != nullptr) {
        ShowPopupMenu(*PopupMenu, screenPoint, this);
    }
}

// The middle of the focused item's cell (the first selected item's without a focused one), scrolled
// into view; the pane's top left corner when there is no such item.
QPoint TVirtualExplorerEasyListview::KeyboardMenuPoint() {
    const int index = focus_ >= 0 ? focus_ : FirstSelectedItem().Index();
    if (index >= 0) {
        const int row = order_.RowOf(index);
        EnsureRowVisible(row);
        const QRect cell = layout_.RowRect(row).translated(-ScrollOffset()).intersected(viewport()->rect());
        if (!cell.isEmpty()) return viewport()->mapToGlobal(cell.center());
    }
    return viewport()->mapToGlobal(QPoint(kMargin, kMargin));
}

// ---- keys --------------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::MoveFocus(TPaneLayout::Step step, TShiftState shift) {
    const int fromRow = focus_ >= 0 ? order_.RowOf(focus_) : -1;
    const int pageRows = std::max(1, (layout_.ScrollsSideways() ? viewport()->width() / layout_.Cell().width()
                                                                 : viewport()->height() / layout_.Cell().height())) *
                         (layout_.ScrollsSideways() ? 1 : 1);
    const int row = layout_.RowAfter(fromRow, step, pageRows);
    if (row < 0) return;
    focus_ = order_.ModelIndexAt(row);
    if (shift & ssShift) {
        if (anchorRow_ < 0) anchorRow_ = std::max(0, fromRow);
        SelectRange(anchorRow_, row, false);
        NotifySelectionChanged();
    } else if (!(shift & ssCtrl)) {
        SelectRange(row, row, false);
        anchorRow_ = row;
        NotifySelectionChanged();
    }
    EnsureRowVisible(row);
    viewport()->update();
}

void TVirtualExplorerEasyListview::keyPressEvent(QKeyEvent* event) {
    int key = KeyCodeOf(event);
    const TShiftState shift = ShiftStateOf(event->modifiers());
    if (OnKeyAction) GuardedCall([&] { OnKeyAction(this, key, shift); });
    if (key == 0) return;
    using Step = TPaneLayout::Step;
    switch (event->key()) {
        case Qt::Key_Left: MoveFocus(Step::Left, shift); return;
        case Qt::Key_Right: MoveFocus(Step::Right, shift); return;
        case Qt::Key_Up: MoveFocus(Step::Up, shift); return;
        case Qt::Key_Down: MoveFocus(Step::Down, shift); return;
        case Qt::Key_PageUp: MoveFocus(Step::PageUp, shift); return;
        case Qt::Key_PageDown: MoveFocus(Step::PageDown, shift); return;
        case Qt::Key_Home: MoveFocus(Step::Home, shift); return;
        case Qt::Key_End: MoveFocus(Step::End, shift); return;
        case Qt::Key_Backspace: BrowseUpOneLevel(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focus_ >= 0) OpenItem(ItemAtIndex(focus_));
            return;
        case Qt::Key_Space:
            return;  // what Space does to the focused item is the program's (OnKeyAction)
        case Qt::Key_A:
            if (shift & ssCtrl) {
                SelectAll();
                return;
            }
            break;
        case Qt::Key_F2:
            if (focus_ >= 0) EditItem(ItemAtIndex(focus_));
            return;
        default: break;
    }
    if (FileKey(event, shift)) return;
    if (!(shift & (ssCtrl | ssAlt)) && !event->text().isEmpty() && event->text().front().isPrint() &&
        TypeIncrementalSearch(event->text())) {
        return;
    }
    // Shift and the other modifiers arrive as keys of their own while a name is typed ("_",
    // capitals): only another key starts the typed text anew.
    if (!IsModifierKey(event->key())) search_.Clear();
    QAbstractScrollArea::keyPressEvent(event);
}

// Ctrl+C and Ctrl+X put the selected files on the clipboard; Delete moves them to the trash,
// Shift+Delete deletes them after a question.
bool TVirtualExplorerEasyListview::FileKey(QKeyEvent* event, TShiftState shift) {
    const TShiftState modifiers = shift & (ssShift | ssCtrl | ssAlt);
    if (event->key() == Qt::Key_C && modifiers == ssCtrl) {
        GuardedCall([this] { fileActions_->CopyToClipboard(false); });
    } else if (event->key() == Qt::Key_X && modifiers == ssCtrl) {
        GuardedCall([this] { fileActions_->CopyToClipboard(true); });
    } else if (event->key() == Qt::Key_Delete && modifiers == 0) {
        GuardedCall([this] { fileActions_->TrashSelected(); });
    } else if (event->key() == Qt::Key_Delete && modifiers == ssShift) {
        GuardedCall([this] { fileActions_->DeleteSelected(); });
    } else {
        return false;
    }
    return true;
}

// ---- painting ----------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPoint offset = ScrollOffset();
    const QRect visible(offset, viewport()->size());
    if (order_.RowCount() == 0 && !ListingError().empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         Text(ListingError()));
        return;
    }
    for (int group = 0; group < layout_.GroupCount() && layout_.HasHeaders(); ++group) {
        const QRect header = layout_.GroupHeaderRect(group);
        if (header.intersects(visible)) PaintGroupHeader(painter, group, header.translated(-offset));
    }
    for (const int row : layout_.RowsIn(visible)) PaintRow(painter, row, layout_.RowRect(row).translated(-offset));
}

QString TVirtualExplorerEasyListview::GroupHeaderText(const TGroup& group) const {
    return QStringLiteral("%1 (%2)").arg(Text(group.caption)).arg(group.rowCount);
}

// The arrow, the bold caption and the margins around them, as PaintGroupHeader places them.
int TVirtualExplorerEasyListview::GroupHeaderWidth(const TGroup& group, const QFontMetrics& bold) const {
    return 2 * kMargin + 12 + bold.horizontalAdvance(GroupHeaderText(group)) + kMargin + 2;
}

void TVirtualExplorerEasyListview::PaintGroupHeader(QPainter& painter, int group, const QRect& rect) {
    const TGroup& info = order_.Groups()[static_cast<std::size_t>(group)];
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(rect.left() + kMargin, rect.top() + (rect.height() - 10) / 2, 10, 10);
    style()->drawPrimitive(info.collapsed ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown, &arrow,
                           &painter, this);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::Text));
    const QRect textRect = rect.adjusted(2 * kMargin + 12, 0, -kMargin, -2);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, GroupHeaderText(info));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.left() + kMargin, rect.bottom() - 1, rect.right() - kMargin, rect.bottom() - 1);
    painter.setFont(font());
}

void TVirtualExplorerEasyListview::PaintRow(QPainter& painter, int row, const QRect& rect) {
    const int index = order_.ModelIndexAt(row);
    const TNamespace& item = Model().At(index);
    const bool selected = IsSelected(index);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (selected) painter.fillRect(inner, palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    if (index == focus_ && hasFocus()) {
        QStyleOptionFocusRect focusRect;
        focusRect.initFrom(this);
        focusRect.rect = inner;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusRect, &painter, this);
    }
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (style_ == elsGrid) {
        painter.save();
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    if (style_ == elsReport) {
        PaintDetailsRow(painter, item, rect);
        return;
    }
    const QIcon icon = icons_.IconFor(item);
    const QString name = Text(item.DisplayName());
    const QFontMetrics metrics = fontMetrics();
    switch (style_) {
        case elsSmallIcon:
        case elsList: {
            const QRect iconRect(rect.left() + kMargin, rect.top() + (rect.height() - 16) / 2, 16, 16);
            icon.paint(&painter, iconRect);
            const QRect textRect = rect.adjusted(16 + 2 * kMargin, 0, -kMargin, 0);
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, captions_.Fit(font(), name, Qt::ElideMiddle, textRect.width()));
            break;
        }
        case elsTile: {
            const QRect iconRect(rect.left() + kMargin, rect.top() + (rect.height() - 48) / 2, 48, 48);
            icon.paint(&painter, iconRect);
            const QRect textRect = rect.adjusted(48 + 2 * kMargin, kMargin, -kMargin, -kMargin);
            const int line = metrics.height();
            const QString lines[] = {name, Text(TypeName(item)), Text(ColumnText(ColumnKind::Size, item))};
            for (int i = 0; i < 3; ++i) {
                painter.drawText(QRect(textRect.left(), textRect.top() + i * line, textRect.width(), line),
                                 Qt::AlignLeft | Qt::AlignVCenter, captions_.Fit(font(), lines[i], Qt::ElideRight, textRect.width()));
            }
            break;
        }
        default: {
            const bool thumbnails = style_ == elsThumbnail || style_ == elsFilmStrip;
            const int iconSize = thumbnails ? 96 : (style_ == elsGrid ? 48 : 32);
            const QRect iconRect(rect.left() + (rect.width() - iconSize) / 2, rect.top() + kMargin, iconSize, iconSize);
            const QPixmap* thumbnail = thumbnails && TThumbnails::IsPicture(item) ? thumbnails_.Find(item.ParsingName()) : nullptr;
            if (thumbnail != nullptr && !thumbnail->isNull()) {
                const QSize size = thumbnail->size().scaled(iconRect.size(), Qt::KeepAspectRatio);
                painter.drawPixmap(QRect(QPoint(iconRect.center().x() - size.width() / 2, iconRect.center().y() - size.height() / 2), size),
                                   *thumbnail);
            } else {
                icon.paint(&painter, iconRect);
            }
            const QRect textRect(rect.left() + kMargin, iconRect.bottom() + kMargin, rect.width() - 2 * kMargin,
                                 rect.bottom() - iconRect.bottom() - kMargin);
            painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             captions_.Fit(font(), name, Qt::ElideMiddle, textRect.width() * std::max(1, textRect.height() / metrics.height())));
            break;
        }
    }
}

void TVirtualExplorerEasyListview::PaintDetailsRow(QPainter& painter, const TNamespace& item, const QRect& rect) {
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (header_->isSectionHidden(logical)) continue;
        const int left = rect.left() + header_->sectionPosition(logical);
        QRect cell(left, rect.top(), header_->sectionSize(logical), rect.height());
        const TPaneColumn& column = order_.Columns()[static_cast<std::size_t>(logical)];
        if (column.kind == ColumnKind::Name) {
            icons_.IconFor(item).paint(&painter, QRect(cell.left() + kMargin, cell.top() + (cell.height() - 16) / 2, 16, 16));
            cell.setLeft(cell.left() + 16 + kMargin);
        }
        const QRect textRect = cell.adjusted(kMargin, 0, -kMargin, 0);
        const QString text = Text(ColumnText(column.kind, item));
        painter.drawText(textRect, (column.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         captions_.Fit(font(), text, Qt::ElideRight, textRect.width()));
    }
}

// ---- in-place rename ---------------------------------------------------------------------------

void TVirtualExplorerEasyListview::EditItem(TEasyItem item) {
    const TNamespace* target = ItemNamespace(item);
    if (target == nullptr || target->Kind() != ItemKind::File) return;
    CancelEdit();
    const int row = order_.RowOf(item.Index());
    EnsureRowVisible(row);
    QRect rect = layout_.RowRect(row).translated(-ScrollOffset());
    if (style_ == elsReport) rect.setWidth(header_->sectionSize(0));
    editedIndex_ = item.Index();
    editor_ = new TInPlaceEditor(viewport());
    editor_->setText(Text(target->DisplayName()));
    editor_->setGeometry(rect.left(), rect.bottom() - editor_->sizeHint().height() + 1, std::max(rect.width(), 120),
                         editor_->sizeHint().height());
    const QString name = editor_->text();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    editor_->setSelection(0, target->IsFolder() || dot <= 0 ? name.size() : dot);
    connect(editor_, &QLineEdit::editingFinished, this, [this] { CommitEdit(); });
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus();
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
    editedIndex_ = -1;
    editor->hide();
    editor->deleteLater();
    setFocus();
}

// Renames on disk; an existing name is never replaced. The listing follows through the change
// tracking (and at once here, for a pane without it).
void TVirtualExplorerEasyListview::CommitEdit() {
    if (editor_ == nullptr || editedIndex_ < 0 || editedIndex_ >= Model().Count()) return CancelEdit();
    const TNamespace item = Model().At(editedIndex_);
    const std::string newName = editor_->text().toStdString();
    CancelEdit();
    if (newName == item.DisplayName()) return;
    const std::string folder = CurrentFolder().FileSystemFolder();
    if (const std::string problem = ValidateNewName(folder, newName); !problem.empty()) {
        MessageDlg(problem, mtError, mbOK);
        return;
    }
    const std::string oldName = item.NameInFolder();
    if (::renameat2(AT_FDCWD, item.ParsingName().c_str(), AT_FDCWD, (folder + "/" + newName).c_str(), RENAME_NOREPLACE) != 0) {
        MessageDlg(Format("Cannot rename \"%s\" to \"%s\": %s", {item.DisplayName(), newName, std::strerror(errno)}),
                   mtError, mbOK);
        return;
    }
    FolderChanged({CurrentFolder().ParsingName(), false, {oldName, newName}});
}

// ---- incremental search ------------------------------------------------------------------------

// The first item, from the start point on and round again, whose caption begins with the text
// typed so far and that the program's comparator (when set) also matches is selected alone and
// focused. The time the search takes is not the user's: the reset time runs from the end of the
// previous key's search, so a key typed meanwhile continues the text.
bool TVirtualExplorerEasyListview::TypeIncrementalSearch(const QString& text) {
    if (order_.RowCount() == 0) return false;
    if (IncrementalSearchResetTime > 0 && sinceTyped_.isValid() && sinceTyped_.elapsed() > IncrementalSearchResetTime) {
        search_.Clear();
    }
    const std::vector<int>& matches = search_.Type(text, Model());
    const int row = FirstSearchMatch(matches);
    if (row >= 0) SelectOnlyRow(row);
    sinceTyped_.restart();
    return true;
}

// Candidates are tried in display order from the start row, round again, nearest first. The
// comparator seldom refuses more than one (the program's refuses the item selected so far), so
// the nearest is found by a pass over the candidates without sorting them all; after a few
// refusals the rest are ordered at once.
int TVirtualExplorerEasyListview::FirstSearchMatch(const std::vector<int>& matches) {
    const int rows = order_.RowCount();
    const int start = IncrementalSearchFromFocus && focus_ >= 0 ? order_.RowOf(focus_) : 0;
    const auto ahead = [&](int index) { return (order_.RowOf(index) - start + rows) % rows; };
    const std::string typed = search_.Text().toStdString();
    const auto accepted = [&](int index) {
        if (!OnIncrementalSearch) return true;
        int result = -1;
        GuardedCall([&] { result = OnIncrementalSearch(ItemAtIndex(index), typed); });
        return result == 0;
    };
    constexpr int kPassesBeforeSorting = 8;
    int tried = -1;  // rows after the start of the last candidate refused
    for (int pass = 0; pass < kPassesBeforeSorting; ++pass) {
        int nearest = -1;
        int nearestAhead = rows;
        for (const int index : matches) {
            const int distance = ahead(index);
            if (distance > tried && distance < nearestAhead) {
                nearest = index;
                nearestAhead = distance;
            }
        }
        if (nearest < 0) return -1;
        if (accepted(nearest)) return order_.RowOf(nearest);
        tried = nearestAhead;
    }
    std::vector<std::pair<int, int>> rest;  // (rows after the start, model index)
    for (const int index : matches) {
        if (const int distance = ahead(index); distance > tried) rest.emplace_back(distance, index);
    }
    std::sort(rest.begin(), rest.end());
    for (const auto& [distance, index] : rest) {
        if (accepted(index)) return order_.RowOf(index);
    }
    return -1;
}

// ---- dragging ----------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::StartDrag() {
    const std::vector<std::string> files = fileActions_->SelectedFiles();
    if (files.empty()) return;
    QDrag drag(this);
    drag.setMimeData(MakeFilesMimeData(files, false));
    // The drop target carries the operation out; a move leaves nothing for the source to do.
    drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    if (OnOLEDragEnd) GuardedCall([this] { OnOLEDragEnd(this); });
}

void TVirtualExplorerEasyListview::dragEnterEvent(QDragEnterEvent* event) {
    if (OnOLEDragEnter) GuardedCall([this] { OnOLEDragEnter(this); });
    fileActions_->DragEnter(event);
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TVirtualExplorerEasyListview::dragMoveEvent(QDragMoveEvent* event) {
    fileActions_->DragMove(event);
}

void TVirtualExplorerEasyListview::dropEvent(QDropEvent* event) {
    GuardedCall([&] { fileActions_->Drop(event); });
    SetCursor(crDefault);
}

void TVirtualExplorerEasyListview::focusOutEvent(QFocusEvent* event) {
    search_.Clear();
    QAbstractScrollArea::focusOutEvent(event);
}

// ---- header menu -------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::ShowHeaderMenu(QPoint position) {
    QMenu menu(this);
    for (int i = 0; i < HeaderColumnCount(); ++i) {
        QAction* action = menu.addAction(Text(order_.Columns()[static_cast<std::size_t>(i)].caption));
        action->setCheckable(true);
        action->setChecked(!header_->isSectionHidden(i));
        action->setEnabled(i != 0);  // the name always shows
        connect(action, &QAction::toggled, this, [this, i](bool shown) {
            header_->setSectionHidden(i, !shown);
            Relayout();
        });
    }
    menu.exec(header_->mapToGlobal(position));
}

// ---- browsing with a target to select ------------------------------------------------------------

void TVirtualExplorerEasyListview::BrowseToPath(const std::string& path, bool select) {
    pendingSelect_.clear();
    const std::optional<ItemId> id = ItemListFromPath(path);
    if (!id) return;
    const std::optional<TNamespace> item = TNamespace::FromId(*id);
    if (select && item && item->Kind() == ItemKind::File && item->ParsingName() != "/") {
        pendingSelect_ = item->ParsingName();
    }
    FolderBrowser::BrowseToPath(path, select);
    if (!pendingSelect_.empty() && item && item->IsFolder()) {
        pendingSelect_.clear();  // a folder is shown, not selected in its parent
    }
}

TEasyItem TVirtualExplorerEasyListview::ItemAtViewportPoint(QPoint point) {
    const int row = layout_.RowAt(ContentPoint(point));
    return row >= 0 ? ItemAtIndex(order_.ModelIndexAt(row)) : TEasyItem();
}

void TVirtualExplorerEasyListview::NewFolderInPath(const std::string& path) {
    if (!IsFileSystemPath(path)) return;  // virtual folders hold no folders of their own
    const std::string made = MakeNewFolder(path);
    if (CurrentFolder().FileSystemFolder() != path) return;
    EditWhenListed(made);
    // Brought in now rather than when the change notifier reports it.
    FolderChanged({CurrentFolder().ParsingName(), false, {made.substr(made.find_last_of('/') + 1)}});
}

void TVirtualExplorerEasyListview::PasteIntoCurrentFolder() {
    if (CurrentFolder().CopyAllowed()) fileActions_->PasteInto(CurrentFolder().FileSystemFolder());
}

void TVirtualExplorerEasyListview::EditWhenListed(const std::string& parsingName) {
    pendingEdit_ = parsingName;
    EditPendingTarget();
}

void TVirtualExplorerEasyListview::EditPendingTarget() {
    if (pendingEdit_.empty()) return;
    const TEasyItem target = ItemForPath(pendingEdit_);
    if (!target) return;  // still on its way
    pendingEdit_.clear();
    SelectOnlyRow(order_.RowOf(target.Index()));
    EditItem(target);
}

void TVirtualExplorerEasyListview::SelectPendingTarget() {
    if (pendingSelect_.empty()) return;
    const TEasyItem target = ItemForPath(pendingSelect_);
    pendingSelect_.clear();
    if (!target) return;
    SelectOnlyRow(order_.RowOf(target.Index()));
}
