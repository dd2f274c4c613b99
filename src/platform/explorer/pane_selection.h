#pragma once

// Which items of a pane are selected, which one has the focus, and the one Shift ranges start
// from. Flags by model index, so a selection survives re-sorting and filtering at one byte per
// item; the count is kept beside them because the window asks for it after every change. Held
// apart from the widget so that its rules (what a removal does to the focus, what a range keeps)
// stand on their own; the pane repaints and tells its listeners.

#include <cstddef>
#include <vector>

class TPaneOrder;

class TPaneSelection {
public:
    int Count() const { return count_; }
    bool IsSelected(int index) const {
        return index >= 0 && index < static_cast<int>(selected_.size()) && selected_[static_cast<std::size_t>(index)];
    }
    // By model index: for a pass in listing order, and to see whether a rubber band changed anything.
    const std::vector<char>& Flags() const { return selected_; }

    // The focused item's model index; -1 for none.
    int Focus() const { return focus_; }
    void SetFocus(int index) { focus_ = index; }
    // The model index Shift ranges start from; -1 for none. An item rather than a row, so that a
    // range still starts where the user clicked after entries before it came or went.
    int Anchor() const { return anchor_; }
    void SetAnchor(int index) { anchor_ = index; }

    // True when the item's flag changed.
    bool Set(int index, bool selected);
    void Clear();
    void SelectAll();
    // The rows from one to the other (either way round) join the selection; without
    // `keepOthers` they become the whole selection.
    void SelectRows(int fromRow, int toRow, bool keepOthers, const TPaneOrder& order);
    // All flags at once, as a rubber band sets them.
    void SetFlags(std::vector<char> flags);

    // The model grew to `itemCount` items; the new ones are not selected.
    void Grow(int itemCount);
    // Items left the model (`removed` ascending): their flags go, the others close up, and the
    // focus and the anchor follow their items, or are lost with them.
    void Remove(const std::vector<int>& removed, int itemCount);
    // The model was emptied: nothing selected, focused or anchored.
    void RemoveAll();
    // Another folder is shown: nothing selected, focused or anchored.
    void Reset();

private:
    std::vector<char> selected_;  // by model index
    int count_ = 0;
    int focus_ = -1;   // model index
    int anchor_ = -1;  // model index
};
