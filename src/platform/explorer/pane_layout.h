#pragma once

// Where a pane draws each row, for all eight view styles. Every style has one cell size, so a
// row's place is arithmetic on its position within its group; nothing is stored per item, and
// finding the rows in a rectangle costs time only for what is visible.
//
// Styles that scroll down (Icons, Small Icons, Details, Thumbnails, Tile, Grid) stack groups from
// top to bottom, each a header band over rows of cells. Styles that scroll sideways (List, Film
// Strip) put groups side by side, each a header over columns of cells filled top to bottom.

#include <QRect>
#include <QSize>
#include <vector>

enum TEasyListStyle { elsIcon, elsSmallIcon, elsList, elsReport, elsThumbnail, elsTile, elsFilmStrip, elsGrid };

struct TLayoutGroup {
    int firstRow = 0;
    int rowCount = 0;
    bool collapsed = false;
    // What the header's caption needs across; styles that scroll sideways make the group as wide.
    int headerWidth = 0;
};

class TPaneLayout {
public:
    // `groups` empty means one group without a header holding `rowCount` rows.
    void Arrange(TEasyListStyle style, QSize cell, int headerHeight, QSize viewport, int rowCount,
                 const std::vector<TLayoutGroup>& groups);

    bool ScrollsSideways() const { return style_ == elsList || style_ == elsFilmStrip; }
    QSize ContentSize() const { return content_; }
    QSize Cell() const { return cell_; }

    // The cell of a row in content coordinates; empty for a row in a collapsed group.
    QRect RowRect(int row) const;
    // The header band of a group (empty without groups).
    QRect GroupHeaderRect(int group) const;
    int GroupCount() const { return static_cast<int>(blocks_.size()); }
    bool HasHeaders() const { return hasHeaders_; }

    // The row at a point, or -1; the group whose header is at the point, or -1.
    int RowAt(QPoint contentPoint) const;
    int GroupHeaderAt(QPoint contentPoint) const;
    // The rows whose cells meet the rectangle, in row order.
    std::vector<int> RowsIn(const QRect& contentRect) const;

    // Moving the focus by keys: the row in the given direction, or the same row at an edge.
    enum class Step { Left, Right, Up, Down, PageUp, PageDown, Home, End };
    int RowAfter(int row, Step step, int pageRows) const;

private:
    struct Block {
        int firstRow;
        int rowCount;
        bool collapsed;
        int headerWidth;
        int start;  // top (down-scrolling) or left (sideways) of the block
        int lines;  // rows of cells (down-scrolling) or columns of cells (sideways)
    };
    int BlockOf(int row) const;
    int BlockAtOffset(int offset) const;
    int BlockExtent(const Block& block) const;

    TEasyListStyle style_ = elsList;
    QSize cell_;
    int header_ = 0;
    bool hasHeaders_ = false;
    int perLine_ = 1;  // cells across a line: per row (down-scrolling) or per column (sideways)
    int rowCount_ = 0;
    QSize content_;
    std::vector<Block> blocks_;
};
