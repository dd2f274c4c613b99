// What the pane shows: the cell size of each view style, the layout and the scroll bars, keeping
// a row in view, and painting the visible group headers and rows. Apart from the input, which
// only decides what changes; this part only shows it.

#include "platform/explorer/explorer_pane.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/text/shown_text.h"

// ---- layout and scrolling ----------------------------------------------------------------------

// As wide as the longest caption. Measuring every caption of a large folder would cost more than
// switching the view may take, so only the names longest in bytes are measured.
int TVirtualExplorerEasyListview::WidestCaption(int first, int end) const {
    // The byte length of each key only picks which captions get measured; the font measures the 64
    // picked ones, so the cost stays fixed however many items the folder holds.
    constexpr std::size_t kMeasured = 64;
    // Ordered with std::greater, so front() is always the shortest name kept so far, the one a
    // longer name pushes out.
    std::vector<std::pair<std::size_t, int>> longest;  // (bytes, model index), a min-heap
    for (int i = first; i < end; ++i) {
        const std::size_t bytes = TFolderModel::KeyOf(Model().At(i)).size();
        if (longest.size() < kMeasured) {
            longest.emplace_back(bytes, i);
            std::push_heap(longest.begin(), longest.end(), std::greater<>());
        } else if (bytes > longest.front().first) {
            // pop_heap moves the shortest kept entry to the back, where the new one overwrites it,
            // and push_heap restores the order, so the heap stays at 64 entries.
            std::pop_heap(longest.begin(), longest.end(), std::greater<>());
            longest.back() = {bytes, i};
            std::push_heap(longest.begin(), longest.end(), std::greater<>());
        }
    }
    // A floor of four wide letters, so an empty range or very short names still give a usable
    // column.
    int widest = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
    // The result adds 16 for the icon, three margins and 6 spare pixels to the widest caption,
    // capped at 60 average characters; with a cap of 420 px, a 900 px name still gives a 442 + 3 *
    // kMargin column.
    for (const auto& [bytes, index] : longest) {
        const QString caption = ShownText(QString::fromStdString(Model().At(index).DisplayName()));
        widest = std::max(widest, fontMetrics().horizontalAdvance(caption));
    }
    // A few pixels more than measured: drawn text may round up by one.
    return 16 + 3 * kMargin + 6 + std::min(widest, 60 * fontMetrics().averageCharWidth());
}

int TVirtualExplorerEasyListview::ListColumnWidth() const {
    // A width at or below zero means not measured yet; the first call measures every item of the
    // model and keeps the result, hence the const_cast in this const accessor.
    if (listColumnWidth_ <= 0) {
        const_cast<TVirtualExplorerEasyListview*>(this)->listColumnWidth_ = WidestCaption(0, Model().Count());
    }
    return listColumnWidth_;
}

// Each style has a fixed cell, except List, whose width follows the captions, and Report, whose
// width is the header's.
QSize TVirtualExplorerEasyListview::CellSize() const {
    const int line = fontMetrics().height();
    switch (style_) {
        case elsIcon: return {96, 32 + 2 * line + 3 * kMargin};
        // Rows are at least 20 px high, more for large fonts: a 16 px line gives 20, an 18 px line
        // gives 22.
        case elsSmallIcon: return {220, std::max(20, line + 4)};
        case elsList: return {ListColumnWidth(), std::max(20, line + 4)};
        // The header's length is the total width of its sections, so a Details row spans every
        // column.
        case elsReport: return {header_->length(), std::max(20, line + 4)};
        case elsThumbnail:
        case elsFilmStrip: return {120, 96 + line + 3 * kMargin};
        case elsTile: return {260, std::max(56, 3 * line + 2 * kMargin)};
        case elsGrid: return {104, 104};
    }
    // Reached only when style_ holds a value outside the listed styles.
    return {96, 96};
}

void TVirtualExplorerEasyListview::Relayout() {
    std::vector<TLayoutGroup> groups;
    // List and FilmStrip lay groups out side by side, so only they need each header's width; every
    // other style passes 0.
    const bool sideways = style_ == elsList || style_ == elsFilmStrip;
    QFont bold = font();
    bold.setBold(true);
    // Measured bold because PaintGroupHeader draws the caption bold; both use GroupHeaderText, so
    // the widths match what is drawn.
    const QFontMetrics boldMetrics(bold);
    for (const TGroup& group : order_.Groups()) {
        groups.push_back(
            {group.firstRow, group.rowCount, group.collapsed, sideways ? GroupHeaderWidth(group, boldMetrics) : 0});
    }
    // The 2 extra pixels hold the rule PaintGroupHeader draws just above the header's bottom.
    const int groupHeader = fontMetrics().height() + 2 * kMargin + 2;
    layout_.Arrange(static_cast<TEasyListStyle>(style_), CellSize(), groupHeader, viewport()->size(),
                    order_.RowCount(), groups);
    // Scroll ranges and the editor's place both come from the new layout, so they follow Arrange.
    UpdateScrollBars();
    PlaceEditor();
    // While a folder comes in the rows change many times a second; painting each change would
    // take the time the window needs to answer.
    if (Enumerating()) {
        // The timer is not restarted while it runs, so a stream of changes still repaints once per
        // interval instead of being put off by each change.
        if (!repaintLater_->isActive()) repaintLater_->start();
    } else {
        viewport()->update();
    }
}

void TVirtualExplorerEasyListview::UpdateHeader() {
    const bool details = style_ == elsReport;
    header_->setVisible(details);
    // Outside Details the header is hidden and the viewport loses its top margin.
    const int height = details ? header_->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    // As wide as the viewport, above it inside the frame; columns wider than that are reached
    // through the header's offset, not by resizing it.
    if (details) header_->setGeometry(frameWidth(), frameWidth(), viewport()->width(), height);
    if (order_.SortDirection() == esdNone) {
        // Section -1 takes the sort arrow off every column.
        header_->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        header_->setSortIndicator(order_.SortColumn(),
                                  order_.SortDirection() == esdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void TVirtualExplorerEasyListview::UpdateScrollBars() {
    const QSize content = layout_.ContentSize();
    const QSize view = viewport()->size();
    // Clamped at zero, so content smaller than the viewport gives no scrolling at all.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    // Half a cell plus one, so the step never drops to zero even for a zero-width cell.
    horizontalScrollBar()->setSingleStep(layout_.Cell().width() / 2 + 1);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(layout_.Cell().height());
    if (style_ == elsReport) header_->setOffset(horizontalScrollBar()->value());
}

// The deltas are not needed: painting reads the offset from the scroll bars, so the whole viewport
// is repainted.
void TVirtualExplorerEasyListview::scrollContentsBy(int, int) {
    if (style_ == elsReport) header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void TVirtualExplorerEasyListview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The header sets the viewport margins before the layout reads the viewport's size.
    UpdateHeader();
    Relayout();
    // Checked against the row count because the rows may have shrunk since the row was asked for.
    if (rowKeptVisible_ >= 0 && rowKeptVisible_ < order_.RowCount()) EnsureRowVisible(rowKeptVisible_);
}

QPoint TVirtualExplorerEasyListview::ScrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The inverse of the translation by -offset used when painting.
QPoint TVirtualExplorerEasyListview::ContentPoint(QPoint viewportPoint) const { return viewportPoint + ScrollOffset(); }

void TVirtualExplorerEasyListview::KeepFocusInView() {
    keepFocusInView_ = false;
    if (selection_.Focus() >= 0) {
        EnsureRowVisible(order_.RowOf(selection_.Focus()));
        return;
    }
    // With no focused item the pane goes back to its top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TVirtualExplorerEasyListview::EnsureRowVisible(int row) {
    const QRect rect = layout_.RowRect(row);
    // An empty rectangle, a row the layout does not place, leaves the scroll position as it is.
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
        // QRect::right() is left + width - 1, hence the +1: a row ending at 299 in a 200 px view
        // sets 100 and shows 100 to 299.
        if (rect.right() > visible.right()) horizontalScrollBar()->setValue(rect.right() - visible.width() + 1);
    }
    if (rect.top() < visible.top()) verticalScrollBar()->setValue(rect.top());
    if (rect.bottom() > visible.bottom()) verticalScrollBar()->setValue(rect.bottom() - visible.height() + 1);
}

// ---- painting ----------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPoint offset = ScrollOffset();
    const QRect visible(offset, viewport()->size());
    if (order_.RowCount() == 0 && !ListingError().empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         ShownText(QString::fromStdString(ListingError())));
        return;
    }
    // Styles without headers paint none, whatever the group count.
    for (int group = 0; group < layout_.GroupCount() && layout_.HasHeaders(); ++group) {
        const QRect header = layout_.GroupHeaderRect(group);
        // Layout rectangles are in content coordinates; translating by -offset gives the
        // viewport's.
        if (header.intersects(visible)) PaintGroupHeader(painter, group, header.translated(-offset));
    }
    // Only rows meeting the visible area are painted, so the cost follows the pane's size rather
    // than the folder's.
    for (const int row : layout_.RowsIn(visible)) PaintRow(painter, row, layout_.RowRect(row).translated(-offset));
}

QString TVirtualExplorerEasyListview::GroupHeaderText(const TGroup& group) const {
    // A caption with its row count, such as "Pictures (12)"; the count includes collapsed rows.
    return QStringLiteral("%1 (%2)").arg(ShownText(QString::fromStdString(group.caption))).arg(group.rowCount);
}

// The arrow, the bold caption and the margins around them, as PaintGroupHeader places them.
int TVirtualExplorerEasyListview::GroupHeaderWidth(const TGroup& group, const QFontMetrics& bold) const {
    // Must stay in step with PaintGroupHeader's text inset of 2 * kMargin + 12 and its right
    // margin of kMargin.
    return 2 * kMargin + 12 + bold.horizontalAdvance(GroupHeaderText(group)) + kMargin + 2;
}

void TVirtualExplorerEasyListview::PaintGroupHeader(QPainter& painter, int group, const QRect& rect) {
    // Layout group indexes match order_'s groups because Relayout builds the layout's groups from
    // that list in order.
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
    // The bottom 2 px stay free for the rule below.
    const QRect textRect = rect.adjusted(2 * kMargin + 12, 0, -kMargin, -2);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, GroupHeaderText(info));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.left() + kMargin, rect.bottom() - 1, rect.right() - kMargin, rect.bottom() - 1);
    // Later rows are painted with the pane's own font again.
    painter.setFont(font());
}

void TVirtualExplorerEasyListview::PaintRow(QPainter& painter, int row, const QRect& rect) {
    // Selection and focus are kept by model index, not by row, so the row is mapped first.
    const int index = order_.ModelIndexAt(row);
    const TNamespace& item = Model().At(index);
    const bool selected = IsSelected(index);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    // An inactive highlight shows the selection while the pane lacks focus.
    if (selected) painter.fillRect(inner, palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    if (index == selection_.Focus() && hasFocus()) {
        QStyleOptionFocusRect focusRect;
        focusRect.initFrom(this);
        focusRect.rect = inner;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusRect, &painter, this);
    }
    // Set before the grid border, whose own pen is saved and restored so the text keeps this one.
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (style_ == elsGrid) {
        painter.save();
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    if (style_ == elsReport) {
        // Details paints its own icon and cells, so it leaves before the shared icon code.
        PaintDetailsRow(painter, item, rect);
        return;
    }
    const QIcon icon = icons_.IconFor(item);
    // Written out: a name must not turn its extension around, nor take the row below.
    const QString name = ShownText(QString::fromStdString(item.DisplayName()));
    const QFontMetrics metrics = fontMetrics();
    switch (style_) {
        case elsSmallIcon:
        case elsList: {
            const QRect iconRect(rect.left() + kMargin, rect.top() + (rect.height() - 16) / 2, 16, 16);
            icon.paint(&painter, iconRect);
            const QRect textRect = rect.adjusted(16 + 2 * kMargin, 0, -kMargin, 0);
            // Elided in the middle so the end of the name, its extension, stays visible.
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, captions_.Fit(font(), name, Qt::ElideMiddle, textRect.width()));
            break;
        }
        case elsTile: {
            const QRect iconRect(rect.left() + kMargin, rect.top() + (rect.height() - 48) / 2, 48, 48);
            icon.paint(&painter, iconRect);
            const QRect textRect = rect.adjusted(48 + 2 * kMargin, kMargin, -kMargin, -kMargin);
            const int line = metrics.height();
            const QString lines[] = {name, ShownText(QString::fromStdString(TypeName(item))),
                                     QString::fromStdString(ColumnText(ColumnKind::Size, item))};
            for (int i = 0; i < 3; ++i) {
                painter.drawText(QRect(textRect.left(), textRect.top() + i * line, textRect.width(), line),
                                 Qt::AlignLeft | Qt::AlignVCenter, captions_.Fit(font(), lines[i], Qt::ElideRight, textRect.width()));
            }
            break;
        }
        default: {
            const bool thumbnails = style_ == elsThumbnail || style_ == elsFilmStrip;
            // Thumbnails 96 px, Grid 48 px, the remaining icon styles 32 px.
            const int iconSize = thumbnails ? 96 : (style_ == elsGrid ? 48 : 32);
            const QRect iconRect(rect.left() + (rect.width() - iconSize) / 2, rect.top() + kMargin, iconSize, iconSize);
            // Only pictures in the two thumbnail styles look up the cache, by parsing name; no
            // entry or a null pixmap falls back to the icon.
            const QPixmap* thumbnail = thumbnails && TThumbnails::IsPicture(item) ? thumbnails_.Find(item.ParsingName()) : nullptr;
            if (thumbnail != nullptr && !thumbnail->isNull()) {
                // Scaled to fit the square keeping its shape, then centred: 200×100 into 96×96
                // gives 96×48, set 24 px below the square's top.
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
    // Visual order paints moved columns where the header shows them; the logical index picks their
    // data.
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (header_->isSectionHidden(logical)) continue;
        // Section positions are unscrolled, and the row rectangle already carries the horizontal
        // offset.
        const int left = rect.left() + header_->sectionPosition(logical);
        QRect cell(left, rect.top(), header_->sectionSize(logical), rect.height());
        const TPaneColumn& column = order_.Columns()[static_cast<std::size_t>(logical)];
        if (column.kind == ColumnKind::Name) {
            // Name cells get a 16 px icon, and their text starts after it.
            icons_.IconFor(item).paint(&painter, QRect(cell.left() + kMargin, cell.top() + (cell.height() - 16) / 2, 16, 16));
            cell.setLeft(cell.left() + 16 + kMargin);
        }
        const QRect textRect = cell.adjusted(kMargin, 0, -kMargin, 0);
        const QString text = ShownText(QString::fromStdString(ColumnText(column.kind, item)));
        painter.drawText(textRect, (column.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         captions_.Fit(font(), text, Qt::ElideRight, textRect.width()));
    }
}
