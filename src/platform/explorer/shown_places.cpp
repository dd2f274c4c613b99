/*
 * Records where items were shown, keyed by the low 32 bits of their name hash, and answers lookups
 * in the order they were recorded. Find first tries the entry after the one found last and only on
 * a miss probes an open-addressing table over the entries. AddEntries marks that table stale, and
 * the next miss rebuilds it, so the caller fills the returned entries before calling Find again.
 */
#include "platform/explorer/shown_places.h"

#include <algorithm>
#include <bit>

namespace {

// The hashes come from std::hash of the name keys and are spread already: their low bits do.
std::uint32_t Short(std::uint64_t nameHash) { return static_cast<std::uint32_t>(nameHash); }

}  // namespace

void TShownPlaces::Clear() {
    entries_.clear();
    table_.clear();
    tableStale_ = false;
    next_ = 0;
}

TShownPlaces::Entry* TShownPlaces::AddEntries(int count) {
    const auto adding = static_cast<std::size_t>(count);
    // Only a batch that does not fit the reserved room drops what was recorded. The room is then
    // reused, and grows (to twice the batch) only when the batch alone is larger.
    if (entries_.size() + adding > entries_.capacity()) {
        Clear();
        if (entries_.capacity() < adding) entries_.reserve(2 * adding);
    }
    entries_.resize(entries_.size() + adding);
    tableStale_ = true;
    return entries_.data() + entries_.size() - adding;
}

// Built in the order recorded, so that an item recorded again is found at its latest place.
void TShownPlaces::BuildTable() {
    tableStale_ = false;
    // A power of two of at least twice the entries, so the mask works and every probe reaches an
    // empty slot; for example, 20 entries give 64 slots.
    table_.assign(std::bit_ceil(std::max<std::size_t>(16, entries_.size() * 2)), 0);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t at = entries_[i].hash & mask;
        // A later entry with an equal hash stops here and takes the earlier one's slot.
        while (table_[at] != 0 && entries_[static_cast<std::size_t>(table_[at] - 1)].hash != entries_[i].hash) {
            at = (at + 1) & mask;
        }
        table_[at] = static_cast<std::int32_t>(i + 1);
    }
}

int TShownPlaces::Find(std::uint64_t nameHash) {
    const std::uint32_t hash = Short(nameHash);
    if (next_ < entries_.size() && entries_[next_].hash == hash) return entries_[next_++].place;
    if (entries_.empty()) return -1;
    if (tableStale_) BuildTable();
    const std::size_t mask = table_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::int32_t entry = table_[at];
        if (entry == 0) return -1;
        const Entry& found = entries_[static_cast<std::size_t>(entry - 1)];
        if (found.hash == hash) {
            next_ = static_cast<std::size_t>(entry);
            return found.place;
        }
    }
}
