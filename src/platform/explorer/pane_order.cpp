#include "platform/explorer/pane_order.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

namespace {

int Compare(const std::string& a, const std::string& b) { return a.compare(b); }

}  // namespace

void TPaneOrder::SetColumns(std::vector<TPaneColumn> columns) {
    columns_ = std::move(columns);
    const int count = static_cast<int>(columns_.size());
    if (sortColumn_ >= count) sortColumn_ = 0;
    if (groupingColumn_ >= count) groupingColumn_ = 0;
}

void TPaneOrder::SetSort(int column, TEasySortDirection direction) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    sortColumn_ = column;
    direction_ = direction;
}

bool TPaneOrder::SetGroupingColumn(int column) {
    if (column == -1) {
        groupingColumn_ = -1;
        return true;
    }
    if (column < 0 || column >= static_cast<int>(columns_.size())) return false;
    groupingColumn_ = column;
    return true;
}

void TPaneOrder::SetGrouped(bool grouped) { grouped_ = grouped; }


int TPaneOrder::KnownGroupOf(const std::string& caption) const {
    const auto found = groupByCaption_.find(caption);
    return found == groupByCaption_.end() ? -1 : found->second;
}

// The groups present, ordered by rank, then by caption in collation order.
void TPaneOrder::CollectGroups(const TFolderModel& model, int count, std::int64_t nowNs,
                               std::vector<int>& groupOfItem) {
    groupInfos_.clear();
    groupByCaption_.clear();
    groupOfItem.assign(static_cast<std::size_t>(count), 0);
    if (!IsGrouping()) return;
    const ColumnKind kind = columns_[static_cast<std::size_t>(groupingColumn_)].kind;
    for (int i = 0; i < count; ++i) {
        TGroupKey key = GroupKey(kind, model.At(i), nowNs);
        auto [found, added] = groupByCaption_.try_emplace(key.caption, static_cast<int>(groupInfos_.size()));
        if (added) groupInfos_.push_back({key.rank, std::move(key.captionKey), std::move(key.caption)});
        groupOfItem[static_cast<std::size_t>(i)] = found->second;
    }
    std::vector<int> position(groupInfos_.size());
    std::vector<int> byOrder(groupInfos_.size());
    for (std::size_t i = 0; i < byOrder.size(); ++i) byOrder[i] = static_cast<int>(i);
    std::sort(byOrder.begin(), byOrder.end(), [&](int a, int b) {
        const GroupInfo& x = groupInfos_[static_cast<std::size_t>(a)];
        const GroupInfo& y = groupInfos_[static_cast<std::size_t>(b)];
        return x.rank != y.rank ? x.rank < y.rank : x.captionKey < y.captionKey;
    });
    std::vector<GroupInfo> ordered;
    ordered.reserve(groupInfos_.size());
    for (std::size_t i = 0; i < byOrder.size(); ++i) {
        position[static_cast<std::size_t>(byOrder[i])] = static_cast<int>(i);
        ordered.push_back(std::move(groupInfos_[static_cast<std::size_t>(byOrder[i])]));
    }
    groupInfos_ = std::move(ordered);
    for (auto& [caption, index] : groupByCaption_) index = position[static_cast<std::size_t>(index)];
    for (int& group : groupOfItem) group = position[static_cast<std::size_t>(group)];
}

int TPaneOrder::GroupOfItem(const TFolderModel& model, int index, std::int64_t nowNs) const {
    if (!IsGrouping()) return 0;
    const ColumnKind kind = columns_[static_cast<std::size_t>(groupingColumn_)].kind;
    return KnownGroupOf(GroupKey(kind, model.At(index), nowNs).caption);
}

TPaneOrder::Record TPaneOrder::MakeRecord(const TFolderModel& model, int index, int group) const {
    const TNamespace& item = model.At(index);
    const std::string& key = item.SortKey();
    Record record{index, group, 0, nullptr, {0, 0}, std::hash<std::string>{}(key),
                  static_cast<std::uint8_t>(item.IsFolder() ? 0 : 1)};
    // Big-endian, so that comparing the numbers compares the bytes.
    for (std::size_t i = 0; i < 16 && i < key.size(); ++i) {
        record.namePrefix[i / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (56 - 8 * (i % 8));
    }
    if (SortsByValue()) {
        const ColumnKind kind = SortKind();
        if (kind == ColumnKind::Type) {
            record.typeKey = &TypeSortKey(item);
        } else if (kind != ColumnKind::Name) {
            record.number = SortValue(kind, item).number;
        }
    }
    return record;
}

int TPaneOrder::CompareNames(const TFolderModel& model, const Record& a, const Record& b) {
    for (int i = 0; i < 2; ++i) {
        if (a.namePrefix[i] != b.namePrefix[i]) return a.namePrefix[i] < b.namePrefix[i] ? -1 : 1;
    }
    return Compare(model.At(a.model).SortKey(), model.At(b.model).SortKey());
}

bool TPaneOrder::Less(const TFolderModel& model, const Record& a, const Record& b) const {
    if (a.group != b.group) return a.group < b.group;
    if (!SortsByValue()) return a.model < b.model;
    if (a.folderRank != b.folderRank) return a.folderRank < b.folderRank;
    const ColumnKind kind = SortKind();
    int order = 0;
    if (kind == ColumnKind::Name) {
        order = CompareNames(model, a, b);
    } else if (kind == ColumnKind::Type) {
        order = Compare(*a.typeKey, *b.typeKey);
    } else {
        order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }
    if (order != 0) return direction_ == esdAscending ? order < 0 : order > 0;
    if (kind != ColumnKind::Name) {
        order = CompareNames(model, a, b);
        if (order != 0) return order < 0;
    }
    // Names equal but for case or accents: by their bytes, so the order never depends on arrival.
    order = model.At(a.model).ParsingName().compare(model.At(b.model).ParsingName());
    if (order != 0) return order < 0;
    return a.model < b.model;
}

bool TPaneOrder::SameOrderValues(const Record& a, const Record& b) const {
    return a.group == b.group && a.number == b.number && a.typeKey == b.typeKey && a.nameHash == b.nameHash &&
           a.folderRank == b.folderRank;
}

// Items that come back in the order they were shown (a name filter cleared) lie in one run or a
// few: merging them is a pass or a few over the records, where sorting is many. Finding out costs
// a pass at most, and only a few comparisons for records in no order.
bool TPaneOrder::MergeRuns(const TFolderModel& model, std::vector<Record>& records) const {
    constexpr std::size_t kMostRuns = 8;
    const auto less = [&](const Record& a, const Record& b) { return Less(model, a, b); };
    std::vector<std::size_t> runStarts{0};
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (!less(records[i], records[i - 1])) continue;
        if (runStarts.size() == kMostRuns) return false;
        runStarts.push_back(i);
    }
    runStarts.push_back(records.size());
    while (runStarts.size() > 2) {
        std::vector<std::size_t> merged;
        for (std::size_t i = 0; i + 2 < runStarts.size(); i += 2) {
            std::inplace_merge(records.begin() + static_cast<std::ptrdiff_t>(runStarts[i]),
                               records.begin() + static_cast<std::ptrdiff_t>(runStarts[i + 1]),
                               records.begin() + static_cast<std::ptrdiff_t>(runStarts[i + 2]), less);
            merged.push_back(runStarts[i]);
        }
        if (runStarts.size() % 2 == 0) merged.push_back(runStarts[runStarts.size() - 2]);
        merged.push_back(records.size());
        runStarts = std::move(merged);
    }
    return true;
}

// Large arrays are sorted in parts on several threads, then merged pairwise; the comparison only
// reads the items, whose keys exist by now.
void TPaneOrder::SortRecords(const TFolderModel& model, std::vector<Record>& records) const {
    if (MergeRuns(model, records)) return;
    const auto less = [&](const Record& a, const Record& b) { return Less(model, a, b); };
    constexpr std::size_t kParallelFrom = 16384;
    const std::size_t threads = std::min<std::size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    if (records.size() < kParallelFrom || threads < 2) {
        std::sort(records.begin(), records.end(), less);
        return;
    }
    const std::size_t size = records.size();
    const std::size_t part = (size + threads - 1) / threads;
    const auto runAll = [](std::vector<std::function<void()>>& work) {
        std::vector<std::thread> running;
        for (std::size_t i = 1; i < work.size(); ++i) running.emplace_back(work[i]);
        if (!work.empty()) work[0]();
        for (auto& thread : running) thread.join();
    };
    std::vector<std::function<void()>> work;
    for (std::size_t begin = 0; begin < size; begin += part) {
        work.emplace_back([&, begin] {
            std::sort(records.begin() + static_cast<std::ptrdiff_t>(begin),
                      records.begin() + static_cast<std::ptrdiff_t>(std::min(size, begin + part)), less);
        });
    }
    runAll(work);
    for (std::size_t width = part; width < size; width *= 2) {
        work.clear();
        for (std::size_t begin = 0; begin + width < size; begin += 2 * width) {
            work.emplace_back([&, begin, width] {
                std::inplace_merge(records.begin() + static_cast<std::ptrdiff_t>(begin),
                                   records.begin() + static_cast<std::ptrdiff_t>(begin + width),
                                   records.begin() + static_cast<std::ptrdiff_t>(std::min(size, begin + 2 * width)), less);
            });
        }
        runAll(work);
    }
}

void TPaneOrder::Rebuild(const TFolderModel& model, std::int64_t nowNs, int count) {
    count = std::clamp(count, 0, model.Count());
    shownPlaces_.Clear();
    std::vector<int> groupOfItem;
    CollectGroups(model, count, nowNs, groupOfItem);
    records_.clear();
    records_.reserve(static_cast<std::size_t>(model.Count()));
    for (int i = 0; i < count; ++i) records_.push_back(MakeRecord(model, i, groupOfItem[static_cast<std::size_t>(i)]));
    SortRecords(model, records_);
    Reindex();
    RebuildGroups();
}

void TPaneOrder::ApplyChange(const TFolderModel& model, const FolderModelChange& change, std::int64_t nowNs) {
    using Kind = FolderModelChange::Kind;
    switch (change.kind) {
        case Kind::Cleared:
            records_.clear();
            shownPlaces_.Clear();
            rowOf_.clear();
            groups_.clear();
            groupInfos_.clear();
            groupByCaption_.clear();
            return;
        case Kind::Appended: {
            std::vector<Record>& added = addedBuffer_;
            added.clear();
            added.reserve(static_cast<std::size_t>(change.count));
            for (int i = change.first; i < change.first + change.count; ++i) {
                const int group = GroupOfItem(model, i, nowNs);
                // A new group: the items told of so far, these included, are ordered anew.
                if (group < 0) return Rebuild(model, nowNs, change.first + change.count);
                added.push_back(MakeRecord(model, i, group));
            }
            ArrangeAsShownBefore(added);
            SortRecords(model, added);
            MergeAdded(model, added);
            break;
        }
        case Kind::Removed: {
            // Model indices above a removed one move down by the number removed below them. The
            // new index of every ordered item is worked out in one pass, not searched per item:
            // a filter may take most of a large folder out at once. A removed item's is below 0:
            // -1 less its place among the removed.
            const std::vector<int>& removed = change.removed;
            std::vector<int> newIndex(rowOf_.size());
            std::size_t next = 0;
            int kept = 0;
            for (std::size_t i = 0; i < newIndex.size(); ++i) {
                const bool gone = next < removed.size() && static_cast<std::size_t>(removed[next]) == i;
                newIndex[i] = gone ? -1 - static_cast<int>(next++) : kept++;
            }
            RememberPlacesOfRemoved(static_cast<int>(removed.size()), newIndex);
            std::erase_if(records_, [&](const Record& record) { return newIndex[static_cast<std::size_t>(record.model)] < 0; });
            for (Record& record : records_) record.model = newIndex[static_cast<std::size_t>(record.model)];
            break;
        }
        case Kind::Changed: {
            const int row = RowOf(change.first);
            const int group = GroupOfItem(model, change.first, nowNs);
            if (group < 0) return Rebuild(model, nowNs, RowCount());
            Record updated = MakeRecord(model, change.first, group);
            if (SameOrderValues(updated, records_[static_cast<std::size_t>(row)])) return;
            records_.erase(records_.begin() + row);
            const auto place = std::lower_bound(records_.begin(), records_.end(), updated,
                                                [&](const Record& a, const Record& b) { return Less(model, a, b); });
            records_.insert(place, updated);
            break;
        }
    }
    Reindex();
    RebuildGroups();
}

void TPaneOrder::ApplyChanged(const TFolderModel& model, const std::vector<int>& indices, std::int64_t nowNs) {
    std::vector<char> moves(rowOf_.size(), 0);  // by model index
    std::vector<Record>& moved = addedBuffer_;
    moved.clear();
    for (const int index : indices) {
        const auto at = static_cast<std::size_t>(index);
        if (index < 0 || at >= rowOf_.size() || rowOf_[at] < 0 || moves[at]) continue;
        const int group = GroupOfItem(model, index, nowNs);
        if (group < 0) return Rebuild(model, nowNs, RowCount());  // a new group
        const Record updated = MakeRecord(model, index, group);
        if (SameOrderValues(updated, records_[static_cast<std::size_t>(rowOf_[at])])) continue;
        moves[at] = 1;
        moved.push_back(updated);
    }
    if (moved.empty()) return;
    std::erase_if(records_, [&](const Record& record) { return moves[static_cast<std::size_t>(record.model)] != 0; });
    SortRecords(model, moved);
    MergeAdded(model, moved);
    Reindex();
    RebuildGroups();
}

// Recorded in the order the items leave the model, which is the order they come back in when
// they all do.
void TPaneOrder::RememberPlacesOfRemoved(int removedCount, const std::vector<int>& newIndex) {
    TShownPlaces::Entry* const gone = shownPlaces_.AddEntries(removedCount);
    int place = shownPlaces_.Count() - removedCount;
    for (const Record& record : records_) {
        const int index = newIndex[static_cast<std::size_t>(record.model)];
        if (index < 0) gone[-1 - index] = {static_cast<std::uint32_t>(record.nameHash), place++};
    }
}

// Ordered by place through a table as long as the places span, when they lie close together as
// after a filter; by a sort of the places otherwise. The working arrays are kept and the records
// rearranged where they lie: fresh large arrays cost page faults.
void TPaneOrder::ArrangeAsShownBefore(std::vector<Record>& records) {
    if (shownPlaces_.Empty() || records.size() < 2) return;
    std::vector<int>& places = arrangePlaces_;
    places.resize(records.size());
    int lowest = std::numeric_limits<int>::max();
    int highest = -1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        places[i] = shownPlaces_.Find(records[i].nameHash);
        if (places[i] < 0) continue;
        lowest = std::min(lowest, places[i]);
        highest = std::max(highest, places[i]);
    }
    if (highest < 0) return;
    std::vector<int>& order = arrangeOrder_;  // positions in records: placed ones by place, then the others
    order.clear();
    const std::size_t span = static_cast<std::size_t>(highest - lowest) + 1;
    if (span <= 16 * records.size()) {
        std::vector<int>& atPlace = arrangeSlots_;
        atPlace.assign(span, -1);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (places[i] < 0) continue;
            int& slot = atPlace[static_cast<std::size_t>(places[i] - lowest)];
            if (slot >= 0) {
                places[i] = -1;  // two items at one place: the second goes with the others
            } else {
                slot = static_cast<int>(i);
            }
        }
        for (const int at : atPlace) {
            if (at >= 0) order.push_back(at);
        }
    } else {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (places[i] >= 0) order.push_back(static_cast<int>(i));
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return places[static_cast<std::size_t>(a)] < places[static_cast<std::size_t>(b)];
        });
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (places[i] < 0) order.push_back(static_cast<int>(i));
    }
    // Each record moves once, along the cycles of the arrangement, within its own array.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == static_cast<int>(start)) continue;
        const Record first = records[start];
        std::size_t at = start;
        for (;;) {
            const auto source = static_cast<std::size_t>(std::exchange(order[at], static_cast<int>(at)));
            if (source == start) {
                records[at] = first;
                break;
            }
            records[at] = records[source];
            at = source;
        }
    }
}

// Merged in place from the back, into room made at the end of the rows: a second array as large
// as the rows would be fresh memory at each merge, and touching fresh pages costs more than the
// merge itself. The room for the whole listing is taken at once, when the model knows its size.
void TPaneOrder::MergeAdded(const TFolderModel& model, const std::vector<Record>& added) {
    if (records_.capacity() < static_cast<std::size_t>(model.Capacity())) records_.reserve(static_cast<std::size_t>(model.Capacity()));
    const auto oldEnd = static_cast<std::ptrdiff_t>(records_.size());
    records_.resize(records_.size() + added.size());
    auto out = records_.end();
    auto kept = records_.begin() + oldEnd;
    for (auto next = added.end(); next != added.begin();) {
        // The larger of the two last ones goes last; on a tie the listed row stays first.
        if (kept != records_.begin() && Less(model, *(next - 1), *(kept - 1))) {
            *--out = *--kept;
        } else {
            *--out = *--next;
        }
    }
}

void TPaneOrder::Reindex() {
    rowOf_.reserve(records_.capacity());
    rowOf_.assign(records_.size(), -1);
    for (std::size_t row = 0; row < records_.size(); ++row) {
        rowOf_[static_cast<std::size_t>(records_[row].model)] = static_cast<int>(row);
    }
}

void TPaneOrder::RebuildGroups() {
    groups_.clear();
    if (!grouped_ || groupingColumn_ < 0) return;
    for (std::size_t row = 0; row < records_.size(); ++row) {
        const int group = records_[row].group;
        if (groups_.empty() || groupInfos_[static_cast<std::size_t>(group)].caption != groups_.back().caption) {
            const std::string& caption = groupInfos_[static_cast<std::size_t>(group)].caption;
            const bool collapsed = std::find(collapsedCaptions_.begin(), collapsedCaptions_.end(), caption) !=
                                   collapsedCaptions_.end();
            groups_.push_back({static_cast<int>(row), 0, caption, collapsed});
        }
        ++groups_.back().rowCount;
    }
}

void TPaneOrder::SetGroupCollapsed(int group, bool collapsed) {
    if (group < 0 || group >= static_cast<int>(groups_.size())) return;
    TGroup& target = groups_[static_cast<std::size_t>(group)];
    target.collapsed = collapsed;
    std::erase(collapsedCaptions_, target.caption);
    if (collapsed) collapsedCaptions_.push_back(target.caption);
}

void TPaneOrder::SetAllGroupsCollapsed(bool collapsed) {
    collapsedCaptions_.clear();
    for (TGroup& group : groups_) {
        group.collapsed = collapsed;
        if (collapsed) collapsedCaptions_.push_back(group.caption);
    }
}
