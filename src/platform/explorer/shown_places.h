#pragma once

// Where items taken out of a pane's order were shown, found by a hash of their name key. When
// they come back (a name filter cleared), putting them in that order first leaves a merge where a
// sort of all of them would be needed. Only a hint: whoever uses it checks the order it gives, so
// two names that share a hash cost time, never the order.

#include <cstdint>
#include <vector>

class TShownPlaces {
public:
    struct Entry {
        std::uint32_t hash;
        std::int32_t place;
    };

    bool Empty() const { return entries_.empty(); }
    // Places recorded since the last Clear; an item recorded again counts again.
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear();
    // Room for the next items to record, in the order they will be looked up; an item recorded
    // before is found at its latest place. When the room taken at first is full, the places start
    // afresh rather than grow: items come and go many times while a filter is typed, and fresh
    // memory costs a page fault per page on first use.
    Entry* AddEntries(int count);
    // The item's place, or -1 when it was not recorded. Items come back in the order they went
    // (the order of the folder's items), so the search starts after the item found last and
    // looks in the table only when that one is not it.
    int Find(std::uint64_t nameHash);

private:
    void BuildTable();

    std::vector<Entry> entries_;       // in the order recorded; its room is kept when cleared
    std::vector<std::int32_t> table_;  // open addressing: entry + 1, 0 = empty; built at need
    bool tableStale_ = false;
    std::size_t next_ = 0;  // the entry after the one found last
};
