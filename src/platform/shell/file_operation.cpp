/*
 * Keeps progress and failures of a file operation and drives its run; the per-item work is done by
 * TransferTopLevel, TrashTopLevel and DeleteTopLevel. For copy, move and link, Run first opens and
 * checks the target folder. It then walks every source once to count items and bytes, and reports.
 * Only then does it process each top-level source in order, stopping at cancellation. Progress
 * goes out through the progress callback at most once per interval unless forced. Failures are
 * collected as messages in the outcome instead of stopping the run.
 */
#include "platform/shell/file_operation.h"

#include <algorithm>
#include <cerrno>

#include "platform/shell/file_operation_engine.h"

namespace fileops {

namespace detail {

namespace {

// A function-local static, so the hook exists on first use; it is set and read without a lock.
std::function<void(Step, const std::string&)>& StepHook() {
    static std::function<void(Step, const std::string&)> hook;
    return hook;
}

}  // namespace

void StepDone(Step step, const std::string& source) {
    if (StepHook()) StepHook()(step, source);
}

// ---- progress -------------------------------------------------------------------------------

bool Engine::Cancelled() {
    // Once the shared flag has been seen the outcome stays cancelled, so later checks agree even
    // if the flag is reset.
    if (!outcome_.cancelled && callbacks_.cancel != nullptr && callbacks_.cancel->load()) {
        outcome_.cancelled = true;
    }
    return outcome_.cancelled;
}

void Engine::Report(bool force) {
    if (!callbacks_.progress) return;
    const Clock::time_point now = Clock::now();
    // The first report always goes out; after that reports are throttled to one per
    // progressInterval unless forced.
    if (!force && reported_ && now - lastReport_ < callbacks_.progressInterval) return;
    reported_ = true;
    lastReport_ = now;
    // Totals grow where a move turns out to need a copy, or a conflict becomes a merge.
    progress_.itemsTotal = std::max(progress_.itemsTotal, progress_.itemsDone);
    progress_.bytesTotal = std::max(progress_.bytesTotal, progress_.bytesDone);
    callbacks_.progress(progress_);
}

void Engine::ItemDone(std::uint64_t bytes) {
    ++progress_.itemsDone;
    progress_.bytesDone += bytes;
    Report();
}

// Counts the item and, for a folder, everything under it, iteratively with one Level per open
// folder instead of recursion. Links are not followed, only regular files add bytes, entries that
// cannot be stat'ed are skipped, and a folder for which chain.Holds is true is counted but not
// entered.
void Engine::CountTree(int parent, const char* name, const struct stat& info,
                       std::uint64_t& bytes, std::uint64_t& items) {
    const auto count = [&](const struct stat& item) {
        ++items;
        if (S_ISREG(item.st_mode)) bytes += static_cast<std::uint64_t>(item.st_size);
    };
    count(info);
    FolderChain chain;
    // A folder that cannot be entered still counts as one item.
    if (!IsFolder(info) || chain.Enter(parent, name) != 0) return;
    int error = 0;
    std::vector<Level> levels(1);
    levels.back().entries = ReadEntries(chain.Deepest(), error);
    while (!levels.empty()) {
        if (Cancelled()) return;
        Level& level = levels.back();
        // A finished level closes its folder; if leaving fails, counting stops with the totals
        // reached so far.
        if (level.next == level.entries.size()) {
            levels.pop_back();
            if (!chain.Leave()) return;
            Report();
            continue;
        }
        const std::string child = level.entries[level.next++].name;
        struct stat childInfo {};
        if (::fstatat(chain.Deepest(), child.c_str(), &childInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
        count(childInfo);
        if (!IsFolder(childInfo) || chain.Holds(childInfo, chain.Depth()) ||
            chain.Enter(chain.Deepest(), child.c_str()) != 0) {
            continue;
        }
        levels.emplace_back().entries = ReadEntries(chain.Deepest(), error);
    }
}

// A source that cannot be stat'ed, or that a move can rename in one step, counts as one item with
// no bytes.
void Engine::CountTotals() {
    for (const std::string& raw : request_.sources) {
        if (Cancelled()) return;
        const std::string source = WithoutTrailingSlashes(raw);
        progress_.current = source;
        struct stat info {};
        if (IsItemPath(source) && ::lstat(source.c_str(), &info) == 0 && NeedsWalk(info)) {
            CountTree(AT_FDCWD, source.c_str(), info, progress_.bytesTotal, progress_.itemsTotal);
        } else {
            ++progress_.itemsTotal;
        }
        Report();
    }
    // A delete moves no data, so its byte total is zeroed after counting; Report later raises it
    // to any bytes actually done.
    if (request_.kind == Kind::Delete) progress_.bytesTotal = 0;
}

// Copies and deletes go through every entry; a move within one file system is one rename.
bool Engine::NeedsWalk(const struct stat& info) const {
    // For a move, a source on a device other than the target folder's cannot be renamed and is
    // walked like a copy; targetInfo_ is filled only for transfers, when Run opened the target.
    return request_.kind == Kind::Copy || request_.kind == Kind::Delete ||
           (request_.kind == Kind::Move && info.st_dev != targetInfo_.st_dev);
}

// A skipped item advances the counts by what CountTotals counted for it, so done and total still
// meet at the end.
void Engine::SkipItem(const std::string& source, const struct stat& info) {
    std::uint64_t bytes = 0, items = 0;
    if (NeedsWalk(info)) {
        CountTree(AT_FDCWD, source.c_str(), info, bytes, items);
    } else {
        items = 1;
    }
    progress_.itemsDone += items;
    progress_.bytesDone += bytes;
    ++skipped_;
    Report();
}

// ---- failures -------------------------------------------------------------------------------

const char* Engine::Verb() const {
    switch (request_.kind) {
        case Kind::Copy: return "copy";
        case Kind::Move: return "move";
        case Kind::Link: return "make a link to";
        case Kind::Trash: return "move to the trash";
        case Kind::Delete: return "delete";
    }
    // Reached by no listed kind; keeps every path returning a verb.
    return "copy";
}

void Engine::Fail(const std::string& path, int error) { FailBecause(path, ErrorText(error)); }

void Engine::FailBecause(const std::string& path, const std::string& reason) {
    // Messages take the form Cannot move "<shown path>": <reason>, with the verb of the
    // operation's kind.
    outcome_.failures.push_back("Cannot " + std::string(Verb()) + " \"" + ShownPath(path) + "\": " + reason);
}

// ---- the run --------------------------------------------------------------------------------

Outcome Engine::Run() {
    const bool transfer = request_.kind == Kind::Copy || request_.kind == Kind::Move ||
                          request_.kind == Kind::Link;
    if (transfer) {
        targetPath_ = WithoutTrailingSlashes(request_.targetFolder);
        // The target is opened once as a folder descriptor; its stat gives the device that
        // NeedsWalk compares sources against.
        target_.Reset(::open(targetPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!target_.Valid() || ::fstat(target_.Get(), &targetInfo_) != 0) {
            // Without a usable target nothing is counted or touched, and the outcome holds this
            // single failure.
            outcome_.failures.push_back("Cannot " + std::string(Verb()) + " items to \"" +
                                        ShownPath(targetPath_) + "\": " + ErrorText(errno));
            return outcome_;
        }
    }
    // Totals come first so the first forced report already carries them; a cancellation while
    // counting makes the loop below stop at once.
    CountTotals();
    Report(true);
    for (const std::string& source : request_.sources) {
        if (Cancelled()) break;
        switch (request_.kind) {
            case Kind::Copy:
            case Kind::Move:
            case Kind::Link: TransferTopLevel(source); break;
            case Kind::Trash: TrashTopLevel(source); break;
            case Kind::Delete: DeleteTopLevel(source); break;
        }
    }
    Report(true);
    // The outcome is moved out of the engine, so each Engine runs once, as the free Run below uses
    // it.
    return std::move(outcome_);
}

}  // namespace detail

void SetStepHookForTests(std::function<void(Step, const std::string& source)> hook) {
    detail::StepHook() = std::move(hook);
}

Outcome Run(const Request& request, const Callbacks& callbacks) {
    // Each call builds a fresh Engine, so no counts, failures or cancellation carry over between
    // operations.
    return detail::Engine(request, callbacks).Run();
}

}  // namespace fileops
