#pragma once

// The folder history: one list of the folders the path box reported, shared by both panes since
// the box follows whichever pane is active. Back and Forward send the box (so its pane) along
// the list, as in a web browser.

#include <QPointer>
#include <vector>

#include "platform/explorer/path_box.h"

class TVirtualShellHistory {
public:
    TVirtualShellHistory() = default;
    ~TVirtualShellHistory();
    TVirtualShellHistory(const TVirtualShellHistory&) = delete;
    TVirtualShellHistory& operator=(const TVirtualShellHistory&) = delete;

    // Follows the box from now on; nullptr unbinds. The entries so far are kept.
    TVirtualExplorerCombobox* PathBox() const { return box_; }
    void SetPathBox(TVirtualExplorerCombobox* box);

    bool HistoryCanStepBack() const { return index_ > 0; }
    bool HistoryCanStepForward() const { return index_ + 1 < static_cast<int>(entries_.size()); }
    // One step; nothing at either end. A folder gone since is dropped from the list and the step
    // goes on to the next entry.
    void HistoryStepBack() { Step(-1); }
    void HistoryStepForward() { Step(+1); }

private:
    void Record(const TNamespace* previous, const TNamespace& folder);
    void Step(int direction);
    void DropRepeats();

    QPointer<TVirtualExplorerCombobox> box_;
    int observerId_ = 0;
    std::vector<TNamespace> entries_;
    int index_ = -1;  // the entry shown; -1 while the list is empty
};
