#include "platform/explorer/folder_model.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

// The name is the tail of the parsing name, so no second copy of it is kept.
std::string_view TFolderModel::KeyOf(const TNamespace& item) {
    std::string_view path = item.ParsingName();
    if (item.Kind() == ItemKind::Volume && path.size() > 1) path.remove_suffix(1);  // the mount point
    if (item.Kind() != ItemKind::File) return path;
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

int TFolderModel::IndexOf(std::string_view nameInFolder) const {
    if (indexStale_) BuildIndex();
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = HashOf(nameInFolder) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t entry = slots_[slot];
        if (entry == 0) return -1;
        if (KeyOf(items_[static_cast<std::size_t>(entry - 1)]) == nameInFolder) return entry - 1;
    }
}

void TFolderModel::AddToIndex(int index) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = HashOf(KeyOf(items_[static_cast<std::size_t>(index)])) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = index + 1;
}

// At most half full, so probes stay short.
void TFolderModel::BuildIndex() const {
    indexStale_ = false;
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, items_.size() * 2));
    slots_.assign(size, 0);
    for (int i = 0; i < Count(); ++i) AddToIndex(i);
}

void TFolderModel::Reserve(int count) {
    if (count <= Count()) return;
    items_.reserve(static_cast<std::size_t>(count));
    if (!indexStale_ && slots_.size() < static_cast<std::size_t>(count) * 2) {
        slots_.assign(std::bit_ceil(static_cast<std::size_t>(count) * 2), 0);
        for (int i = 0; i < Count(); ++i) AddToIndex(i);
    }
}

// Fresh memory costs a page fault per page on first use, which for a large batch outweighs the
// moves: when the batch's own array has room for everything and this one has not, the items
// listed so far move into the front of the batch's array instead.
void TFolderModel::Append(std::vector<TNamespace>&& items) {
    if (items.empty()) return;
    const int first = Count();
    const std::size_t total = items_.size() + items.size();
    if (items_.capacity() < total && items.capacity() >= total) {
        items.insert(items.begin(), std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
        items_ = std::move(items);
    } else {
        items_.insert(items_.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    if (indexStale_ || slots_.size() < items_.size() * 2) {
        ForgetIndex();
    } else {
        for (int i = first; i < Count(); ++i) AddToIndex(i);
    }
    Notify({.kind = FolderModelChange::Kind::Appended, .first = first, .count = Count() - first});
}

void TFolderModel::Replace(int index, TNamespace item) {
    items_[static_cast<std::size_t>(index)] = std::move(item);
    Notify({.kind = FolderModelChange::Kind::Changed, .first = index});
}

void TFolderModel::Remove(std::vector<int> indices) { Take(std::move(indices)); }

// The larger part keeps the array it lies in: when most items go, they are gathered at its front
// and handed over in it, and the few that stay move to a new one.
std::vector<TNamespace> TFolderModel::Take(std::vector<int> indices) {
    std::vector<TNamespace> taken;
    if (indices.empty()) return taken;
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const bool handOver = indices.size() * 2 > items_.size();
    std::vector<TNamespace> staying;
    (handOver ? staying : taken).reserve(handOver ? items_.size() - indices.size() : indices.size());
    std::size_t next = 0;
    std::size_t front = 0;  // where the next item of the part that keeps the array goes
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const bool goes = next < indices.size() && static_cast<std::size_t>(indices[next]) == i;
        if (goes) ++next;
        if (goes == handOver) {
            if (front != i) items_[front] = std::move(items_[i]);
            ++front;
        } else {
            (handOver ? staying : taken).push_back(std::move(items_[i]));
        }
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(front), items_.end());
    if (handOver) {
        taken = std::exchange(items_, std::move(staying));
    }
    ForgetIndex();
    Notify({.kind = FolderModelChange::Kind::Removed, .removed = std::move(indices)});
    return taken;
}

void TFolderModel::Clear() {
    std::vector<TNamespace>().swap(items_);
    std::vector<std::int32_t>().swap(slots_);
    indexStale_ = false;
    Notify({.kind = FolderModelChange::Kind::Cleared});
}

void TFolderModel::Notify(const FolderModelChange& change) const {
    if (OnChange) OnChange(change);
}
