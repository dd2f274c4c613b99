// The pane's order kept in step with its folder model: items appended while a folder comes in
// join in batches, items changed meanwhile take their places once it is in, removals and
// clearings carry the selection along. Apart from the view, because this is the path every
// change of a large folder takes and its pacing is its own concern.

#include "platform/explorer/explorer_pane.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kFlushInterval = 40;  // milliseconds
constexpr int kFlushChunk = 12288;     // items joining the order per turn
constexpr qint64 kSettleTurn = 15;     // milliseconds of merging per turn once a listing is in

std::int64_t NowNs() { return QDateTime::currentMSecsSinceEpoch() * 1'000'000; }

}  // namespace

// ---- the order following the model -------------------------------------------------------------

void TVirtualExplorerEasyListview::ModelChanged(const FolderModelChange& change) {
    using Kind = FolderModelChange::Kind;
    search_.Forget();
    if (change.kind == Kind::Appended) {
        selection_.Grow(Model().Count());
        if (pendingAppendFirst_ < 0) {
            pendingAppendFirst_ = change.first;
            // At most one merge every so often while a large folder comes in: each is a pass over
            // everything listed, and the window must keep answering meanwhile.
            const qint64 sinceFlush = lastFlush_.isValid() ? lastFlush_.elapsed() : kFlushInterval;
            flushScheduled_ = true;
            QTimer::singleShot(static_cast<int>(std::max<qint64>(0, kFlushInterval - sinceFlush)), this, [this] {
                flushScheduled_ = false;
                FlushAppends(kFlushChunk);
            });
        }
        pendingAppendEnd_ = change.first + change.count;
        return;
    }
    if (change.kind == Kind::Changed && Enumerating()) {
        changedWhileListing_.push_back(change.first);
        return;
    }
    // The model has already changed, so rows still waiting to join can only be ordered anew.
    const bool rebuild = (pendingAppendFirst_ >= 0 || !changedWhileListing_.empty()) && change.kind != Kind::Cleared;
    changedWhileListing_.clear();
    pendingAppendFirst_ = -1;
    pendingAppendEnd_ = -1;
    const bool hadSelection = selection_.Count() > 0;
    switch (change.kind) {
        case Kind::Cleared:
            selection_.RemoveAll();
            break;
        case Kind::Removed: selection_.Remove(change.removed, Model().Count()); break;
        case Kind::Appended:
        case Kind::Changed: break;
    }
    if (rebuild) {
        order_.Rebuild(Model(), NowNs());
    } else {
        order_.ApplyChange(Model(), change, NowNs());
    }
    if (change.kind != Kind::Changed) listColumnWidth_ = 0;
    Relayout();
    if (hadSelection && change.kind == Kind::Removed) NotifySelectionChanged();
}

bool TVirtualExplorerEasyListview::FlushAppends(int most, bool measure) {
    if (pendingAppendFirst_ < 0) return true;
    const int count = std::min(pendingAppendEnd_ - pendingAppendFirst_, most);
    const FolderModelChange appended{.kind = FolderModelChange::Kind::Appended, .first = pendingAppendFirst_,
                                     .count = count};
    pendingAppendFirst_ += count;
    const bool done = pendingAppendFirst_ >= pendingAppendEnd_;
    if (done) {
        pendingAppendFirst_ = -1;
        pendingAppendEnd_ = -1;
    } else if (!flushScheduled_) {
        // Not at once: zero timers run back to back and would keep other timers waiting.
        flushScheduled_ = true;
        QTimer::singleShot(1, this, [this] {
            flushScheduled_ = false;
            FlushAppends(kFlushChunk);
        });
    }
    lastFlush_.start();
    order_.ApplyChange(Model(), appended, NowNs());
    if (measure && listColumnWidth_ > 0) {
        listColumnWidth_ = std::max(listColumnWidth_, WidestCaption(appended.first, appended.first + appended.count));
    }
    Relayout();
    if (done && keepFocusInView_) KeepFocusInView();
    return done;
}

// Once the listing is in, the rows still waiting join without the pause that spaces the merges
// while a folder comes in: chunk after chunk for a bounded time per turn (each merge is a pass
// over all rows), and the result is painted at once rather than after the pause between paints.
// Their captions are measured together: each chunk's longest ones would be many more to measure.
bool TVirtualExplorerEasyListview::ListingSettled() {
    if (pendingAppendFirst_ >= 0) {
        QElapsedTimer turn;
        turn.start();
        if (listColumnWidth_ > 0) {
            listColumnWidth_ = std::max(listColumnWidth_, WidestCaption(pendingAppendFirst_, pendingAppendEnd_));
        }
        while (!FlushAppends(kFlushChunk, false)) {
            if (turn.elapsed() >= kSettleTurn) return false;
        }
        repaintLater_->stop();
        viewport()->update();
    }
    ReorderChanged();
    SelectPendingTarget();
    EditPendingTarget();
    // A folder found gone while it listed nothing changes no row, only the message in its place.
    if (order_.RowCount() == 0) viewport()->update();
    return true;
}

void TVirtualExplorerEasyListview::ReorderChanged() {
    if (changedWhileListing_.empty()) return;
    order_.ApplyChanged(Model(), std::exchange(changedWhileListing_, {}), NowNs());
    Relayout();
}

// Rows still waiting to join stay out: they join with their own change, and would join twice.
void TVirtualExplorerEasyListview::ResortAll() {
    order_.Rebuild(Model(), NowNs(), pendingAppendFirst_ >= 0 ? pendingAppendFirst_ : Model().Count());
    UpdateHeader();
    Relayout();
}

// A filter applied or cleared changes which rows there are, not where the user was; the scroll
// position alone would now point at some other rows.
void TVirtualExplorerEasyListview::ItemsReadmitted() {
    keepFocusInView_ = true;
    if (pendingAppendFirst_ < 0) KeepFocusInView();
}
