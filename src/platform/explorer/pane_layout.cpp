/*
 * Works out block geometry once in Arrange, then answers cell rectangles, hit tests, rectangle
 * queries and keyboard moves from it by arithmetic. Arrange must run first, and again whenever the
 * style, cell size, viewport, row count or groups change, since every query reads the blocks,
 * perLine_ and header_ it stores. Each block holds its group's start offset and line count along
 * the scrolling axis. BlockOf and BlockAtOffset find a block by binary search, which needs groups
 * in ascending first-row order.
 */
#include "platform/explorer/pane_layout.h"

#include <algorithm>

void TPaneLayout::Arrange(TEasyListStyle style, QSize cell, int headerHeight, QSize viewport, int rowCount,
                          const std::vector<TLayoutGroup>& groups) {
    style_ = style;
    // Cells are at least 1x1, so the divisions below never divide by zero.
    cell_ = QSize(std::max(1, cell.width()), std::max(1, cell.height()));
    rowCount_ = rowCount;
    hasHeaders_ = !groups.empty();
    // Without groups there is no header band, and the single block's header width stays 0.
    header_ = hasHeaders_ ? headerHeight : 0;
    blocks_.clear();
    if (hasHeaders_) {
        for (const TLayoutGroup& group : groups) {
            blocks_.push_back({group.firstRow, group.rowCount, group.collapsed, group.headerWidth, 0, 0});
        }
    } else {
        blocks_.push_back({0, rowCount, false, 0, 0, 0});
    }

    if (style == elsReport) {
        perLine_ = 1;
    } else if (style == elsFilmStrip) {
        perLine_ = 1;
    } else if (ScrollsSideways()) {
        // Example: List in a 400-high viewport with a 20 header and 24-high cells fits (400-20)/24
        // = 15 cells per column.
        perLine_ = std::max(1, (viewport.height() - header_) / cell_.height());
    } else {
        // Example: Icons 500 wide with 96-wide cells gives 5 per row; a viewport narrower than one
        // cell still gives 1.
        perLine_ = std::max(1, viewport.width() / cell_.width());
    }
    int offset = 0;
    for (Block& block : blocks_) {
        block.start = offset;
        // Ceiling division: 12 rows at 5 per line take 3 lines. A collapsed group takes none but
        // keeps its header.
        block.lines = block.collapsed ? 0 : (block.rowCount + perLine_ - 1) / perLine_;
        offset += BlockExtent(block);
    }
    if (ScrollsSideways()) {
        content_ = QSize(offset, header_ + perLine_ * cell_.height());
    } else {
        // Details has one cell per line, so its content is a single cell wide.
        content_ = QSize(style == elsReport ? cell_.width() : perLine_ * cell_.width(), offset);
    }
}

int TPaneLayout::BlockExtent(const Block& block) const {
    const int cells = block.lines * (ScrollsSideways() ? cell_.width() : cell_.height());
    // With headers, a sideways group is at least one cell and its caption wide, so an empty or
    // collapsed group still shows its header; down-scrolling groups always add the header band.
    if (ScrollsSideways()) return hasHeaders_ ? std::max({cells, cell_.width(), block.headerWidth}) : cells;
    return header_ + cells;
}

int TPaneLayout::BlockOf(int row) const {
    // Last block whose firstRow is at most the row; -1 when the row comes before the first block.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), row,
                                        [](int r, const Block& block) { return r < block.firstRow; });
    return static_cast<int>(after - blocks_.begin()) - 1;
}

int TPaneLayout::BlockAtOffset(int offset) const {
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                        [](int o, const Block& block) { return o < block.start; });
    // Offsets before the first block count as the first block.
    return std::max(0, static_cast<int>(after - blocks_.begin()) - 1);
}

QRect TPaneLayout::RowRect(int row) const {
    if (row < 0 || row >= rowCount_) return {};
    const int index = BlockOf(row);
    if (index < 0) return {};
    const Block& block = blocks_[static_cast<std::size_t>(index)];
    if (block.collapsed) return {};
    const int k = row - block.firstRow;
    if (ScrollsSideways()) {
        return QRect(block.start + (k / perLine_) * cell_.width(), header_ + (k % perLine_) * cell_.height(),
                     cell_.width(), cell_.height());
    }
    return QRect((k % perLine_) * cell_.width(), block.start + header_ + (k / perLine_) * cell_.height(),
                 cell_.width(), cell_.height());
}

QRect TPaneLayout::GroupHeaderRect(int group) const {
    if (!hasHeaders_ || group < 0 || group >= GroupCount()) return {};
    const Block& block = blocks_[static_cast<std::size_t>(group)];
    if (ScrollsSideways()) return QRect(block.start, 0, BlockExtent(block), header_);
    // A down-scrolling header spans the whole content width.
    return QRect(0, block.start, content_.width(), header_);
}

int TPaneLayout::GroupHeaderAt(QPoint point) const {
    if (!hasHeaders_ || blocks_.empty()) return -1;
    // Only the block at that offset can hold the header, so one rectangle test settles it.
    const int group = BlockAtOffset(ScrollsSideways() ? point.x() : point.y());
    return GroupHeaderRect(group).contains(point) ? group : -1;
}

int TPaneLayout::RowAt(QPoint point) const {
    if (blocks_.empty() || point.x() < 0 || point.y() < 0) return -1;
    const int index = BlockAtOffset(ScrollsSideways() ? point.x() : point.y());
    const Block& block = blocks_[static_cast<std::size_t>(index)];
    if (block.collapsed) return -1;
    int line = 0;
    int across = 0;
    if (ScrollsSideways()) {
        // A point in the header band is on no row.
        if (point.y() < header_) return -1;
        line = (point.x() - block.start) / cell_.width();
        across = (point.y() - header_) / cell_.height();
    } else {
        if (point.y() < block.start + header_) return -1;
        line = (point.y() - block.start - header_) / cell_.height();
        across = point.x() / cell_.width();
        // A Details row is one cell wide: a point right of it gives perLine_, which the check
        // below rejects.
        if (style_ == elsReport) across = point.x() < cell_.width() ? 0 : perLine_;
    }
    // This also rejects a point past the last line, a point beyond the cells across, and through
    // k, a place past the end of a short last line.
    if (line >= block.lines || across >= perLine_) return -1;
    const int k = line * perLine_ + across;
    return k < block.rowCount ? block.firstRow + k : -1;
}

std::vector<int> TPaneLayout::RowsIn(const QRect& rect) const {
    std::vector<int> rows;
    if (blocks_.empty() || rect.isEmpty()) return rows;
    const bool sideways = ScrollsSideways();
    const int from = sideways ? rect.left() : rect.top();
    // QRect's right and bottom are inclusive, so to is the last pixel inside.
    const int to = sideways ? rect.right() : rect.bottom();
    for (int index = BlockAtOffset(std::max(0, from)); index < GroupCount(); ++index) {
        const Block& block = blocks_[static_cast<std::size_t>(index)];
        // Blocks lie in offset order, so the first one starting past the rectangle ends the
        // search.
        if (block.start > to) break;
        if (block.collapsed) continue;
        const int lineSize = sideways ? cell_.width() : cell_.height();
        const int cellsStart = block.start + (sideways ? 0 : header_);
        // Only the lines along the scrolling axis are narrowed by arithmetic; each cell across a
        // line is tested against the rectangle.
        const int firstLine = std::max(0, (from - cellsStart) / lineSize);
        const int lastLine = std::min(block.lines - 1, (to - cellsStart) / lineSize);
        for (int line = firstLine; line <= lastLine; ++line) {
            for (int across = 0; across < perLine_; ++across) {
                const int k = line * perLine_ + across;
                if (k >= block.rowCount) break;
                if (RowRect(block.firstRow + k).intersects(rect)) rows.push_back(block.firstRow + k);
            }
        }
    }
    return rows;
}

int TPaneLayout::RowAfter(int row, Step step, int pageRows) const {
    if (rowCount_ == 0) return -1;
    // With no current row, any step lands on the first row.
    if (row < 0) return 0;
    // Moving along a line steps one row; moving across lines steps a line's worth of rows.
    const int alongLine = ScrollsSideways() ? perLine_ : 1;
    const int acrossLines = ScrollsSideways() ? 1 : perLine_;
    int target = row;
    switch (step) {
        case Step::Left: target = row - (ScrollsSideways() ? alongLine : 1); break;
        case Step::Right: target = row + (ScrollsSideways() ? alongLine : 1); break;
        case Step::Up: target = row - (ScrollsSideways() ? 1 : acrossLines); break;
        case Step::Down: target = row + (ScrollsSideways() ? 1 : acrossLines); break;
        case Step::PageUp: target = row - std::max(1, pageRows); break;
        case Step::PageDown: target = row + std::max(1, pageRows); break;
        case Step::Home: target = 0; break;
        case Step::End: target = rowCount_ - 1; break;
    }
    // Example: Icons at 5 per line, Down from row 7 gives 12; in a 12-row listing, Down from 10
    // gives 15, clamped to 11. Steps count rows of the whole listing, not places within a group.
    return std::clamp(target, 0, rowCount_ - 1);
}
