/*
 * Keeps one selection flag per model index with a running count, plus the focused and anchor items
 * as model indices. Set, Clear, SelectAll and SetFlags each keep the count in step with the flags.
 * SelectRows turns display rows into model indices through TPaneOrder. Remove closes up the flags
 * and moves the focus and anchor with Follow.
 */
#include "platform/explorer/pane_selection.h"

#include <algorithm>
#include <utility>

#include "platform/explorer/pane_order.h"

namespace {

// Where a model index lands once the items `removed` (ascending) left: earlier by as many as went
// before it, or -1 when it went itself.
int Follow(int index, const std::vector<int>& removed) {
    if (index < 0) return -1;
    // The distance from the start counts the removed indices below `index`: with removed {2, 5},
    // index 7 becomes 5 and index 5 becomes -1.
    const auto place = std::lower_bound(removed.begin(), removed.end(), index);
    if (place != removed.end() && *place == index) return -1;
    return index - static_cast<int>(place - removed.begin());
}

}  // namespace

bool TPaneSelection::Set(int index, bool selected) {
    if (index < 0 || index >= static_cast<int>(selected_.size())) return false;
    char& flag = selected_[static_cast<std::size_t>(index)];
    // An unchanged flag returns false before touching the count, so count_ never counts an item
    // twice.
    if ((flag != 0) == selected) return false;
    flag = selected ? 1 : 0;
    count_ += selected ? 1 : -1;
    return true;
}

void TPaneSelection::Clear() {
    std::fill(selected_.begin(), selected_.end(), 0);
    count_ = 0;
}

void TPaneSelection::SelectAll() {
    std::fill(selected_.begin(), selected_.end(), 1);
    count_ = static_cast<int>(selected_.size());
}

void TPaneSelection::SelectRows(int fromRow, int toRow, bool keepOthers, const TPaneOrder& order) {
    if (!keepOthers) Clear();
    if (fromRow > toRow) std::swap(fromRow, toRow);
    // Rows are clamped to 0..RowCount()-1, so a range reaching past either end selects only the
    // rows that exist.
    for (int row = std::max(0, fromRow); row <= toRow && row < order.RowCount(); ++row) {
        Set(order.ModelIndexAt(row), true);
    }
}

void TPaneSelection::SetFlags(std::vector<char> flags) {
    selected_ = std::move(flags);
    count_ = static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

void TPaneSelection::Grow(int itemCount) { selected_.resize(static_cast<std::size_t>(itemCount), 0); }

void TPaneSelection::Remove(const std::vector<int>& removed, int itemCount) {
    std::vector<char> kept;
    kept.reserve(static_cast<std::size_t>(itemCount));
    std::size_t next = 0;
    for (std::size_t i = 0; i < selected_.size(); ++i) {
        // Walks `removed` and the flags in step, which needs `removed` ascending and without
        // duplicates.
        if (next < removed.size() && static_cast<std::size_t>(removed[next]) == i) {
            ++next;
            continue;
        }
        kept.push_back(selected_[i]);
    }
    focus_ = Follow(focus_, removed);
    anchor_ = Follow(anchor_, removed);
    selected_ = std::move(kept);
    // Counted again because the dropped flags may have been selected.
    count_ = static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

void TPaneSelection::RemoveAll() {
    selected_.clear();
    count_ = 0;
    focus_ = -1;
    anchor_ = -1;
}

void TPaneSelection::Reset() { RemoveAll(); }
