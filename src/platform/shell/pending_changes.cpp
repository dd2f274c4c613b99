/*
 * Gathers a folder's changed names in first-seen order, with names_ mirroring changes_.names so
 * that a repeated name is caught by one set lookup; a whole-folder change, or a 4097th distinct
 * name, sets everything and drops both containers.
 */
#include "platform/shell/pending_changes.h"

#include <utility>

void TPendingChanges::AddName(std::string_view name) {
    if (changes_.everything) return;
    if (!names_.emplace(name).second) return;
    if (names_.size() > kMostNames) {
        AddEverything();
        return;
    }
    changes_.names.emplace_back(name);
}

void TPendingChanges::AddEverything() {
    changes_.everything = true;
    // Swapping with empty containers also frees the memory they held.
    std::vector<std::string>().swap(changes_.names);
    std::unordered_set<std::string>().swap(names_);
}

void TPendingChanges::Add(const FolderChanges& changes) {
    changes_.folder = changes.folder;
    if (changes.everything) AddEverything();
    for (const std::string& name : changes.names) {
        if (changes_.everything) break;
        AddName(name);
    }
}

FolderChanges TPendingChanges::Take() {
    names_.clear();
    return std::exchange(changes_, {});
}

void TPendingChanges::Clear() {
    changes_ = {};
    names_.clear();
}
