#pragma once

// Changes of a folder gathered until they are applied. Each name is kept once, in the order it
// was first seen (the entries are then read and shown in that order). Past a bound the names give
// way to one reading of the whole folder: a folder that changes faster than it can be shown is
// cheaper to read again than to follow name by name, and what is held stays bounded however long
// the changes go on.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct FolderChanges {
    std::string folder;              // the parsing name of the folder watched
    bool everything = false;         // read the whole folder again
    std::vector<std::string> names;  // entries created, deleted, renamed or changed
};

class TPendingChanges {
public:
    // Reading a few thousand named entries one by one costs about as much as reading a folder
    // of that size again, and a folder read is bounded by the folder, not by how fast it changes.
    static constexpr std::size_t kMostNames = 4096;

    void AddName(std::string_view name);
    void AddEverything();
    void Add(const FolderChanges& changes);

    bool Empty() const { return !changes_.everything && changes_.names.empty(); }
    const FolderChanges& Changes() const { return changes_; }
    // Hands over what was gathered and starts empty again.
    FolderChanges Take();
    void Clear();

private:
    FolderChanges changes_;
    std::unordered_set<std::string> names_;  // those of changes_.names
};
