#pragma once

// The items a pane lists, in one flat array with a hash from name to index: lookups by name are
// O(1), appending a batch is O(batch), removing is O(items). An index that a change outgrows is
// built again at the next lookup, not at once: a filter moves most of a large folder in and out
// of a model in one step, and nothing may look it up before the next change.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/shell/shell_item.h"

struct FolderModelChange {
    enum class Kind { Appended, Removed, Changed, Cleared };
    Kind kind;
    int first = 0;             // Appended: first new index; Changed: the index
    int count = 0;             // Appended: how many
    std::vector<int> removed = {};  // Removed: the former indices, ascending
};

class TFolderModel {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const TNamespace& At(int index) const { return items_[static_cast<std::size_t>(index)]; }
    const std::vector<TNamespace>& Items() const { return items_; }
    // The index of the item with this name within the folder, or -1. O(1).
    int IndexOf(std::string_view nameInFolder) const;
    // The name an item is found by: its name within its folder (a volume's mount point).
    static std::string_view KeyOf(const TNamespace& item);

    void Append(std::vector<TNamespace>&& items);
    // Makes room for this many items in all, so that appending them moves nothing.
    void Reserve(int count);
    // The items there is room for: what a listing expects, once it knows its size.
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void Replace(int index, TNamespace item);
    void Remove(std::vector<int> indices);
    // Removes the items at these indices and hands them over, in ascending index order.
    std::vector<TNamespace> Take(std::vector<int> indices);
    void Clear();

    // Told of every change after it was made.
    std::function<void(const FolderModelChange&)> OnChange;

private:
    void ForgetIndex() { indexStale_ = true; }
    void BuildIndex() const;
    void AddToIndex(int index) const;
    void Notify(const FolderModelChange& change) const;

    std::vector<TNamespace> items_;
    mutable std::vector<std::int32_t> slots_;  // open addressing: index + 1, 0 = empty
    mutable bool indexStale_ = false;          // slots_ is built again before the next lookup
};
