#include "platform/explorer/folder_history.h"

TVirtualShellHistory::~TVirtualShellHistory() { SetPathBox(nullptr); }

void TVirtualShellHistory::SetPathBox(TVirtualExplorerCombobox* box) {
    if (box == box_) return;
    if (box_) box_->RemovePathObserver(observerId_);
    box_ = box;
    observerId_ = 0;
    if (box == nullptr) return;
    observerId_ = box->AddPathObserver([this](TVirtualExplorerCombobox&, const TNamespace* previous,
                                              const TNamespace& folder) { Record(previous, folder); });
}

// A step moves the position before the box moves, so the folder it then reports is the current
// entry and is not recorded again.
void TVirtualShellHistory::Record(const TNamespace* previous, const TNamespace& folder) {
    // Where browsing started belongs to the history too, so Back can return there.
    if (entries_.empty() && previous != nullptr && !SameFolder(*previous, folder)) {
        entries_.push_back(*previous);
        index_ = 0;
    }
    if (index_ >= 0 && SameFolder(entries_[static_cast<std::size_t>(index_)], folder)) return;
    entries_.erase(entries_.begin() + (index_ + 1), entries_.end());
    entries_.push_back(folder);
    index_ = static_cast<int>(entries_.size()) - 1;
}

void TVirtualShellHistory::Step(int direction) {
    TVirtualExplorerCombobox* box = box_;
    if (box == nullptr) return;
    for (;;) {
        const int target = index_ + direction;
        if (target < 0 || target >= static_cast<int>(entries_.size())) return;
        const int from = index_;
        index_ = target;
        const TNamespace folder = entries_[static_cast<std::size_t>(target)];
        if (box->SelectFolder(folder)) return;
        index_ = from;
        entries_.erase(entries_.begin() + target);
        if (target < index_) --index_;
        DropRepeats();
    }
}

// Dropping a gone folder can bring two entries of one folder together; a step between them would
// seem to do nothing.
void TVirtualShellHistory::DropRepeats() {
    for (std::size_t i = 1; i < entries_.size();) {
        if (!SameFolder(entries_[i - 1], entries_[i])) {
            ++i;
            continue;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        if (index_ >= static_cast<int>(i)) --index_;
    }
}
