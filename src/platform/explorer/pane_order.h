#pragma once

// The order in which a pane shows its model: sorted by one column in one direction (or in listing
// order), folders first, optionally grouped by a column. Kept up to date as the model changes:
// appended items are merged in, changed items move only when their sort values changed, removed
// items drop out. Rows are positions in display order; each row names a model index.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/explorer/folder_model.h"
#include "platform/explorer/pane_columns.h"
#include "platform/explorer/shown_places.h"

enum TEasySortDirection { esdNone, esdAscending, esdDescending };

struct TGroup {
    int firstRow = 0;
    int rowCount = 0;
    std::string caption;
    bool collapsed = false;
};

class TPaneOrder {
public:
    void SetColumns(std::vector<TPaneColumn> columns);
    const std::vector<TPaneColumn>& Columns() const { return columns_; }

    int SortColumn() const { return sortColumn_; }
    TEasySortDirection SortDirection() const { return direction_; }
    // One sort column at a time; esdNone shows the listing order.
    void SetSort(int column, TEasySortDirection direction);

    int GroupingColumn() const { return groupingColumn_; }
    // A column index that names no column is refused: the grouping column stays as it was.
    bool SetGroupingColumn(int column);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool grouped);

    // Orders the whole model again, or only its first `count` items: those the order was told of
    // while the others still wait for their Appended change, which would list them a second time
    // had they been ordered already. `nowNs` dates the age groups.
    void Rebuild(const TFolderModel& model, std::int64_t nowNs) { Rebuild(model, nowNs, model.Count()); }
    void Rebuild(const TFolderModel& model, std::int64_t nowNs, int count);
    void ApplyChange(const TFolderModel& model, const FolderModelChange& change, std::int64_t nowNs);
    // Items changed together, as after a change on disk: those whose sort values changed are
    // taken out and merged back in, one pass over the order for all of them. Items not in the
    // order yet are left to their own Appended change.
    void ApplyChanged(const TFolderModel& model, const std::vector<int>& indices, std::int64_t nowNs);

    int RowCount() const { return static_cast<int>(records_.size()); }
    int ModelIndexAt(int row) const { return records_[static_cast<std::size_t>(row)].model; }
    int RowOf(int modelIndex) const { return rowOf_[static_cast<std::size_t>(modelIndex)]; }

    // Groups in display order (empty when not grouped); only groups that hold items.
    const std::vector<TGroup>& Groups() const { return groups_; }
    void SetGroupCollapsed(int group, bool collapsed);
    void SetAllGroupsCollapsed(bool collapsed);

private:
    struct Record {
        int model;
        int group;                    // position of the item's group, 0 when not grouped
        std::int64_t number;          // the sort column's numeric value
        const std::string* typeKey;   // the type's key when sorting by type (shared, stable)
        std::uint64_t namePrefix[2];  // the first 16 bytes of the name key: most ties end here
        std::uint64_t nameHash;       // tells whether a changed item's name key changed
        std::uint8_t folderRank;      // folders 0, the rest 1
    };

    Record MakeRecord(const TFolderModel& model, int index, int group) const;
    bool Less(const TFolderModel& model, const Record& a, const Record& b) const;
    static int CompareNames(const TFolderModel& model, const Record& a, const Record& b);
    bool SameOrderValues(const Record& a, const Record& b) const;
    void SortRecords(const TFolderModel& model, std::vector<Record>& records) const;
    // Sorts records that lie in a few ascending runs by merging the runs; false, leaving them as
    // they were, when there are more.
    bool MergeRuns(const TFolderModel& model, std::vector<Record>& records) const;
    // Puts records of items that were taken out before in the order they were shown then; the
    // others follow, as they were.
    void ArrangeAsShownBefore(std::vector<Record>& records);
    void RememberPlacesOfRemoved(int removedCount, const std::vector<int>& newIndex);
    // Merges sorted records into the rows.
    void MergeAdded(const TFolderModel& model, const std::vector<Record>& added);
    void Reindex();
    void RebuildGroups();
    ColumnKind SortKind() const { return columns_[static_cast<std::size_t>(sortColumn_)].kind; }
    bool SortsByValue() const { return direction_ != esdNone && sortColumn_ >= 0; }
    // The position of the item's group; -1 when its group is not known yet.
    int KnownGroupOf(const std::string& caption) const;
    // Finds the groups of the first `count` items and each one's group position (in groupOfItem).
    void CollectGroups(const TFolderModel& model, int count, std::int64_t nowNs, std::vector<int>& groupOfItem);
    int GroupOfItem(const TFolderModel& model, int index, std::int64_t nowNs) const;
    bool IsGrouping() const { return grouped_ && groupingColumn_ >= 0; }

    std::vector<TPaneColumn> columns_;
    int sortColumn_ = 0;
    TEasySortDirection direction_ = esdAscending;
    int groupingColumn_ = 0;
    bool grouped_ = false;

    std::vector<Record> records_;  // in display order
    std::vector<Record> addedBuffer_;  // kept: fresh large arrays cost page faults
    std::vector<int> arrangePlaces_, arrangeOrder_, arrangeSlots_;
    std::vector<int> rowOf_;       // model index → row
    std::vector<TGroup> groups_;
    TShownPlaces shownPlaces_;  // of items taken out since the order was last built

    // Groups by caption: their rank and caption, in group order.
    struct GroupInfo {
        std::int64_t rank;
        std::string captionKey;
        std::string caption;
    };
    std::vector<GroupInfo> groupInfos_;  // ordered
    std::unordered_map<std::string, int> groupByCaption_;
    std::vector<std::string> collapsedCaptions_;
};
