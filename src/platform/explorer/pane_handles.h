#pragma once

// Handles to what a pane lists and shows: an item and a header column, each a pane and an index.
// Small values passed around freely (to event handlers, to the file actions) without the pane's
// class, which they only name; what they read of the pane is defined beside it (explorer_pane.cpp).

#include <QPoint>
#include <string>

#include "platform/explorer/pane_order.h"

class TVirtualExplorerEasyListview;

// A listed item of a pane; empty when it names none. Valid until the pane's listing changes.
class TEasyItem {
public:
    TEasyItem() = default;
    TEasyItem(TVirtualExplorerEasyListview* pane, int index) : pane_(pane), index_(index) {}
    explicit operator bool() const { return pane_ != nullptr && index_ >= 0; }
    bool operator==(const TEasyItem&) const = default;

    int Index() const { return index_; }  // in the pane's model
    bool Selected() const;
    void SetSelected(bool selected);
    // The focused item is where keyboard moves and Shift ranges start.
    bool Focused() const;
    void SetFocused(bool focused);
    std::string Caption() const;
    // Whether a point in the pane's content coordinates lies on the item.
    bool PointOnItem(QPoint contentPoint) const;
    void ScrollIntoView() const;

private:
    TVirtualExplorerEasyListview* pane_ = nullptr;
    int index_ = -1;
};

// A header column of a pane; `Index` is its place among all columns of the folder.
class TEasyColumn {
public:
    TEasyColumn() = default;
    TEasyColumn(TVirtualExplorerEasyListview* pane, int index) : pane_(pane), index_(index) {}
    explicit operator bool() const { return pane_ != nullptr && index_ >= 0; }

    int Index() const { return index_; }
    std::string Caption() const;
    bool Visible() const;
    int Width() const;
    TEasySortDirection SortDirection() const;
    // Sorts the pane by this column at once; esdNone shows the listing order.
    void SetSortDirection(TEasySortDirection direction);

private:
    TVirtualExplorerEasyListview* pane_ = nullptr;
    int index_ = -1;
};
