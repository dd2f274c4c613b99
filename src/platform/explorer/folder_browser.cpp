#include "platform/explorer/folder_browser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/framework/application.h"
#include "platform/shell/folder_reader.h"
#include "platform/shell/mount_watcher.h"
#include "platform/shell/volumes.h"
#include "platform/text/format.h"

namespace {

// Admission work done on the main thread per turn of the event loop, so that the window keeps
// painting and taking input while a large folder comes in.
constexpr qint64 kSliceNanoseconds = 5'000'000;
// Admitted items go to the model in chunks, so that the time check sees the cost of adding them.
constexpr std::size_t kAppendChunk = 2048;

// A negative error is one of the entries, not of the folder itself (see ReadFolder).
std::string ListingErrorText(const TNamespace& folder, int error) {
    if (error == 0) return {};
    if (error < 0) {
        return Format("Cannot reach the items of the folder \"%s\": %s", {folder.DisplayName(), std::strerror(-error)});
    }
    return Format("Cannot read the folder \"%s\": %s", {folder.DisplayName(), std::strerror(error)});
}

bool IsFileSystemFolder(const TNamespace& folder) {
    return folder.Kind() == ItemKind::File || folder.Kind() == ItemKind::Volume;
}

// Which folder of which file system the path leads to now; nothing when it leads nowhere.
std::optional<FolderBrowser::FolderIdentity> IdentityOf(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) != 0 ||
        !S_ISDIR(info.stx_mode)) {
        return std::nullopt;
    }
    FolderBrowser::FolderIdentity identity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, {}};
    if ((info.stx_mask & STATX_MNT_ID) != 0) identity.mount = info.stx_mnt_id;
    return identity;
}

}  // namespace

struct FolderBrowser::Job {
    Job(JobPurpose jobPurpose, TNamespace listedFolder) : purpose(jobPurpose), folder(std::move(listedFolder)) {}

    JobPurpose purpose;
    TNamespace folder;
    std::atomic<bool> cancelled{false};
    bool ended = false;
    int error = 0;
    std::vector<std::string> missing;  // Change: entries to take out
    std::optional<FolderIdentity> identity;  // of the folder listed, taken as the listing began
    // Readmit: the next item to ask about (listed ones first, then held-back ones), the answers
    // that differ from before, and how far it got.
    std::size_t next = 0;
    std::vector<int> refusedListed;
    std::vector<int> admittedHeldBack;
    bool judged = false;
    bool applied = false;
};

FolderBrowser::FolderBrowser()
    : currentFolder_(TNamespace::Computer()), context_(std::make_unique<QObject>()),
      self_(std::make_shared<FolderBrowser*>(this)) {
    QObject::connect(&GlobalMountWatcher(), &TMountWatcher::MountsChanged, context_.get(),
                     [this] { MountsChanged(); });
}

FolderBrowser::~FolderBrowser() {
    if (TChangeNotifier* notifier = ExistingChangeNotifier()) notifier->UnregisterControlWatch(this);
    CancelJob();
    self_.reset();
}

void FolderBrowser::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active_) StartListing(JobPurpose::Browse);
}

void FolderBrowser::SetFileObjects(TFileObjects objects) {
    if (objects == fileObjects_) return;
    fileObjects_ = objects;
    if (active_) RefreshFolder();
}

void FolderBrowser::BrowseToPath(const std::string& path, bool /*select*/) {
    const std::optional<ItemId> id = ItemListFromPath(path);
    if (!id) return;
    std::optional<TNamespace> item = TNamespace::FromId(*id);
    if (item && !item->IsFolder()) item = ParentFolder(*item);
    if (item) BrowseTo(*item);
}

void FolderBrowser::BrowseTo(const TNamespace& folder) {
    currentFolder_ = folder;
    active_ = true;
    readmissionAsked_ = false;
    if (OnRootRebuild) GuardedCall([this] { OnRootRebuild(this); });
    folderObservers_.Notify(*this, currentFolder_);
    StartListing(JobPurpose::Browse);
}

void FolderBrowser::BrowseUpOneLevel() {
    if (const std::optional<TNamespace> parent = ParentFolder(currentFolder_)) BrowseTo(*parent);
}

// While the folder is still coming in for the first time there is no listing to keep in place:
// reading it afresh costs far less than matching every item against what came in so far (the
// program's settings change the listed kinds of items just after start-up, while the start-up
// folder comes in).
void FolderBrowser::RefreshFolder() {
    if (!active_) return;
    StartListing(job_ && job_->purpose == JobPurpose::Browse ? JobPurpose::Browse : JobPurpose::Refresh);
}

std::int64_t FolderBrowser::FolderSize() const {
    if (!IsFileSystemPath(currentFolder_.ParsingName())) return 0;
    std::int64_t total = 0;
    for (int i = 0; i < model_.Count(); ++i) total += model_.At(i).FileSize();
    for (const TNamespace& item : heldBack_.Items()) total += item.FileSize();
    return total;
}

void FolderBrowser::ReadmitItems() {
    if (!active_) return;
    readmissionAsked_ = true;
    if (job_ && job_->purpose != JobPurpose::Readmit) {
        RefreshFolder();
        return;
    }
    CancelJob();
    admissionFailed_ = false;
    job_ = std::make_shared<Job>(JobPurpose::Readmit, currentFolder_);
    job_->ended = true;  // nothing to read: every item is here already
    SchedulePump();
}

void FolderBrowser::CancelJob() {
    if (job_) job_->cancelled = true;
    job_.reset();
    pendingBatches_.clear();
    seen_.clear();
    refused_.clear();
    nextHeldBack_.clear();
    heldBackOut_.clear();
}

// The reader posts to the application object, which outlives every pane; a result whose pane
// is gone, or whose job was replaced, is dropped on arrival.
void FolderBrowser::StartListing(JobPurpose purpose) {
    CancelJob();
    deferredChanges_.Clear();
    admissionFailed_ = false;
    if (purpose == JobPurpose::Browse || purpose == JobPurpose::Refresh) folderGone_ = false;
    if (purpose == JobPurpose::Browse) {
        model_.Clear();
        heldBack_.Clear();
        listingError_.clear();
    }
    // Before the folder is read, so that no change after the reading goes unseen.
    if (TChangeNotifier* notifier = ExistingChangeNotifier()) {
        notifier->RenewControlWatch(this, currentFolder_.ParsingName());
    }
    seen_.assign(static_cast<std::size_t>(model_.Count()), false);
    auto job = std::make_shared<Job>(purpose, currentFolder_);
    job_ = job;
    const ListingFilter filter{(fileObjects_ & foFolders) != 0, (fileObjects_ & foNonFolders) != 0,
                               (fileObjects_ & foHidden) != 0};
    std::weak_ptr<FolderBrowser*> weakSelf = self_;
    QThreadPool::globalInstance()->start([job, filter, weakSelf] {
        const auto post = [&](auto deliver) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
        };
        const auto sink = [&](std::vector<TNamespace>&& batch) {
            post([job, weakSelf, batch = std::move(batch)]() mutable {
                if (const auto self = weakSelf.lock()) (*self)->ReceiveBatch(job, std::move(batch));
            });
        };
        const auto count = [&](std::size_t entries) {
            post([job, weakSelf, entries] {
                if (const auto self = weakSelf.lock()) (*self)->ReceiveCount(job, entries);
            });
        };
        if (IsFileSystemFolder(job->folder)) job->identity = IdentityOf(job->folder.FileSystemFolder());
        const int error = ReadListing(job->folder, filter, job->cancelled, sink, count);
        post([job, weakSelf, error] {
            if (const auto self = weakSelf.lock()) (*self)->ReceiveEnd(job, error, {});
        });
    });
}

void FolderBrowser::StartChange(const FolderChanges& changes) {
    admissionFailed_ = false;
    seen_.assign(static_cast<std::size_t>(model_.Count()), false);
    auto job = std::make_shared<Job>(JobPurpose::ChangeNamed, currentFolder_);
    job_ = job;
    const ListingFilter filter{(fileObjects_ & foFolders) != 0, (fileObjects_ & foNonFolders) != 0,
                               (fileObjects_ & foHidden) != 0};
    std::weak_ptr<FolderBrowser*> weakSelf = self_;
    QThreadPool::globalInstance()->start([job, filter, weakSelf, names = changes.names] {
        NamedEntries entries = ReadNamedEntries(job->folder.FileSystemFolder(), names, filter);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, weakSelf, entries = std::move(entries)]() mutable {
                const auto self = weakSelf.lock();
                if (!self) return;
                (*self)->ReceiveBatch(job, std::move(entries.present));
                (*self)->ReceiveEnd(job, 0, std::move(entries.missing));
            },
            Qt::QueuedConnection);
    });
}

void FolderBrowser::FolderChanged(const FolderChanges& changes) {
    // A change of a folder this pane no longer shows (its watch was not moved yet) is old news,
    // and so is one of a folder gone with its volume (a lazily unmounted one lives on unseen).
    if (!active_ || folderGone_) return;
    if (!changes.folder.empty() && changes.folder != currentFolder_.ParsingName()) return;
    // Changes seen while a listing is still coming in are applied once it is done.
    if (job_) {
        deferredChanges_.Add(changes);
        return;
    }
    if (changes.everything || !IsFileSystemPath(currentFolder_.ParsingName()) ||
        currentFolder_.Kind() == ItemKind::Desktop) {
        StartListing(JobPurpose::ChangeAll);
    } else {
        StartChange(changes);
    }
}

void FolderBrowser::ReceiveBatch(const std::shared_ptr<Job>& job, std::vector<TNamespace>&& batch) {
    if (job != job_) return;
    pendingBatches_.push_back(std::move(batch));
    SchedulePump();
}

// A fresh listing reserves its room at once: growing a large array step by step moves it each
// time, on the main thread.
void FolderBrowser::ReceiveCount(const std::shared_ptr<Job>& job, std::size_t entries) {
    if (job != job_ || job->purpose != JobPurpose::Browse) return;
    model_.Reserve(static_cast<int>(std::min<std::size_t>(entries, std::numeric_limits<int>::max() / 2)));
}

void FolderBrowser::ReceiveEnd(const std::shared_ptr<Job>& job, int error, std::vector<std::string> missing) {
    if (job != job_) return;
    job->ended = true;
    job->error = error;
    job->missing = std::move(missing);
    SchedulePump();
}

// Not a zero timer: those run back to back and keep the window's other timers waiting.
void FolderBrowser::SchedulePump() {
    if (pumpScheduled_) return;
    pumpScheduled_ = true;
    QTimer::singleShot(1, context_.get(), [this] {
        pumpScheduled_ = false;
        Pump();
    });
}

bool FolderBrowser::Admit(const TNamespace& item) {
    if (!OnEnumFolder || admissionFailed_) return true;
    bool allow = true;
    try {
        OnEnumFolder(this, item, allow);
    } catch (...) {
        admissionFailed_ = true;
        HandleException(std::current_exception());
        return true;
    }
    return allow;
}

// A refused item is kept aside, so that a later change of the program's mind can list it without
// reading the disk. A whole listing collects them anew; a change updates those kept.
void FolderBrowser::HoldBack(TNamespace&& item, JobPurpose purpose) {
    if (purpose != JobPurpose::ChangeNamed) {
        nextHeldBack_.push_back(std::move(item));
        return;
    }
    const int index = heldBack_.IndexOf(TFolderModel::KeyOf(item));
    if (index >= 0) {
        heldBack_.Replace(index, std::move(item));
    } else {
        std::vector<TNamespace> one;
        one.push_back(std::move(item));
        heldBack_.Append(std::move(one));
    }
}

// Admits as many items as fit in one time slice, then lets the event loop run. Items already
// listed keep their place: they are replaced in place when admitted again, and taken out when the
// job ends if they were refused or not found again.
void FolderBrowser::Pump() {
    if (!job_) return;
    if (job_->purpose == JobPurpose::Readmit) {
        PumpReadmission();
        return;
    }
    const std::shared_ptr<Job> job = job_;
    QElapsedTimer slice;
    slice.start();
    std::vector<TNamespace> accepted;
    const bool updating = job->purpose != JobPurpose::Browse;
    const bool named = job->purpose == JobPurpose::ChangeNamed;
    while (!pendingBatches_.empty() && slice.nsecsElapsed() < kSliceNanoseconds) {
        // Held here, not in the queue: a handler that lists again clears the queue while it still
        // looks at the item it was given.
        std::vector<TNamespace> batch = std::move(pendingBatches_.front());
        pendingBatches_.pop_front();
        std::size_t done = 0;
        for (; done < batch.size(); ++done) {
            if ((done & 63) == 63 && slice.nsecsElapsed() >= kSliceNanoseconds) break;
            TNamespace& item = batch[done];
            const bool allowed = Admit(item);
            // The handler browsed elsewhere or listed again: the batches went with the old job.
            if (job_ != job) return;
            const int existing = updating ? model_.IndexOf(TFolderModel::KeyOf(item)) : -1;
            if (!allowed) {
                if (existing >= 0) refused_.push_back(existing);
                HoldBack(std::move(item), job->purpose);
                continue;
            }
            if (named) {
                if (const int held = heldBack_.IndexOf(TFolderModel::KeyOf(item)); held >= 0) {
                    heldBackOut_.push_back(held);
                }
            }
            if (existing < 0) {
                accepted.push_back(std::move(item));
                if (accepted.size() == kAppendChunk) model_.Append(std::exchange(accepted, {}));
            } else {
                if (static_cast<std::size_t>(existing) < seen_.size()) seen_[static_cast<std::size_t>(existing)] = true;
                model_.Replace(existing, std::move(item));
            }
        }
        if (done < batch.size()) {
            batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(done));
            pendingBatches_.push_front(std::move(batch));
        }
    }
    model_.Append(std::move(accepted));
    if (!pendingBatches_.empty()) {
        SchedulePump();
    } else if (job_->ended) {
        FinishJob();
    }
}

// Asks about the items in time slices, as a listing is admitted; the answers are applied
// together once all are in, so the pane changes once.
void FolderBrowser::PumpReadmission() {
    const std::shared_ptr<Job> job = job_;
    QElapsedTimer slice;
    slice.start();
    if (!job->judged) {
        const std::size_t listed = static_cast<std::size_t>(model_.Count());
        const std::size_t total = listed + static_cast<std::size_t>(heldBack_.Count());
        while (job->next < total) {
            if ((job->next & 63) == 63 && slice.nsecsElapsed() >= kSliceNanoseconds) {
                SchedulePump();
                return;
            }
            const std::size_t index = job->next++;
            const bool wasListed = index < listed;
            const int at = static_cast<int>(wasListed ? index : index - listed);
            const bool allowed = Admit(wasListed ? model_.At(at) : heldBack_.At(at));
            if (job_ != job) return;  // the handler browsed elsewhere or listed again
            if (wasListed && !allowed) job->refusedListed.push_back(at);
            if (!wasListed && allowed) job->admittedHeldBack.push_back(at);
        }
        job->judged = true;
    }
    // Applying the answers and settling the views each wait for a turn of their own once this one
    // has had its slice: all together they would hold the window up for longer than a frame on a
    // large folder. Quick ones (a filter cleared) go on at once and show a few turns sooner.
    if (!job->applied) {
        if (slice.nsecsElapsed() >= kSliceNanoseconds) return SchedulePump();
        ApplyReadmission(*job);
        if (job_ != job) return;  // a handler told of the change browsed elsewhere or listed again
    }
    if (slice.nsecsElapsed() >= kSliceNanoseconds) return SchedulePump();
    FinishJob();
}

void FolderBrowser::ApplyReadmission(Job& job) {
    job.applied = true;
    std::vector<TNamespace> nowRefused = model_.Take(std::exchange(job.refusedListed, {}));
    std::vector<TNamespace> nowAdmitted = heldBack_.Take(std::exchange(job.admittedHeldBack, {}));
    heldBack_.Append(std::move(nowRefused));
    model_.Append(std::move(nowAdmitted));
}

std::vector<int> FolderBrowser::ItemsToTakeOut(const Job& job) const {
    std::vector<int> out = refused_;
    if (job.purpose == JobPurpose::ChangeNamed) {
        for (const std::string& name : job.missing) {
            if (const int index = model_.IndexOf(name); index >= 0) out.push_back(index);
        }
    } else if (job.purpose != JobPurpose::Browse && job.purpose != JobPurpose::Readmit) {
        for (std::size_t i = 0; i < seen_.size(); ++i) {
            if (!seen_[i]) out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

// A whole listing's refused items replace those held back; a change takes out the ones it
// admitted and the ones gone from disk.
void FolderBrowser::SettleHeldBack(const Job& job) {
    if (job.purpose == JobPurpose::ChangeNamed) {
        for (const std::string& name : job.missing) {
            if (const int index = heldBack_.IndexOf(name); index >= 0) heldBackOut_.push_back(index);
        }
        heldBack_.Remove(std::exchange(heldBackOut_, {}));
    } else if (job.purpose != JobPurpose::Readmit) {
        heldBack_.Clear();
        heldBack_.Append(std::exchange(nextHeldBack_, {}));
    }
}

void FolderBrowser::FinishJob() {
    if (!ListingSettled()) {
        SchedulePump();  // comes back here once the views caught up
        return;
    }
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    if (job->purpose != JobPurpose::Readmit) {
        listingError_ = ListingErrorText(job->folder, job->error);
    }
    RememberIdentity(*job);
    if (job->error != 0 && job->purpose != JobPurpose::Browse) {
        seen_.assign(seen_.size(), false);  // the folder is gone or closed: nothing of it stays
        nextHeldBack_.clear();
    }
    model_.Remove(ItemsToTakeOut(*job));
    SettleHeldBack(*job);
    seen_.clear();
    refused_.clear();

    const bool listed = job->purpose == JobPurpose::Browse || job->purpose == JobPurpose::Refresh ||
                        job->purpose == JobPurpose::Readmit;
    const TBrowserEvent& event = listed ? OnEnumFinished : OnShellNotify;
    ListingSettled();  // after the removals above
    if (listed && std::exchange(readmissionAsked_, false)) ItemsReadmitted();
    if (event) GuardedCall([&] { event(this); });
    if (!deferredChanges_.Empty() && !job_) FolderChanged(deferredChanges_.Take());
    if (!job_ && std::exchange(checkAfterListing_, false)) StartFolderCheck();
}

// My Computer lists the mounts; any other folder of the file system may have been on a volume
// that went away.
void FolderBrowser::MountsChanged() {
    if (!active_) return;
    if (currentFolder_.Kind() == ItemKind::Computer) {
        FolderChanged({currentFolder_.ParsingName(), true, {}});
    } else if (IsFileSystemFolder(currentFolder_)) {
        StartFolderCheck();
    }
}

// A folder listed whole is the one shown from then on; a change that listed it whole again found
// it made anew when it is on the same volume still (removed and made again under the same name).
void FolderBrowser::RememberIdentity(const Job& job) {
    if (job.purpose == JobPurpose::Browse || job.purpose == JobPurpose::Refresh) {
        folderIdentity_ = job.identity;
    } else if (job.purpose == JobPurpose::ChangeAll && job.identity && folderIdentity_ &&
               job.identity->device == folderIdentity_->device) {
        folderIdentity_ = job.identity;
    }
}

// The path is looked up on a thread of its own, as the free space is: a dead network volume can
// hold the lookup for minutes, and must not hold a thread the listings need. One lookup at a time
// for a folder; one that hangs is left behind when the pane moves on.
void FolderBrowser::StartFolderCheck() {
    const std::string path = currentFolder_.FileSystemFolder();
    if (checkingPath_ == path) {
        folderCheckAgain_ = true;
        return;
    }
    std::weak_ptr<FolderBrowser*> weakSelf = self_;
    try {
        std::thread([path, weakSelf] {
            FolderCheck check{IdentityOf(path), MountIds()};
            QCoreApplication* application = QCoreApplication::instance();
            if (application == nullptr) return;
            QMetaObject::invokeMethod(
                application,
                [path, check = std::move(check), weakSelf] {
                    if (const auto self = weakSelf.lock()) (*self)->ReceiveFolderCheck(path, check);
                },
                Qt::QueuedConnection);
        }).detach();
        checkingPath_ = path;
        folderCheckAgain_ = false;
    } catch (const std::system_error&) {
        // No thread to be had: the next change of the mounts asks again.
    }
}

// The folder shown went with its file system when the path leads nowhere now, or elsewhere while
// the mount it was reached through is gone (to the folder the volume was mounted on). A path that
// leads elsewhere while that mount is still there was covered by a mount, or uncovered: the pane
// lists what it leads to, as a refresh would. A listing under way may have looked before the
// mounts changed: it is checked again once that listing is in.
void FolderBrowser::ReceiveFolderCheck(const std::string& path, const FolderCheck& check) {
    if (checkingPath_ != path) return;  // a lookup left behind
    checkingPath_.reset();
    if (std::exchange(folderCheckAgain_, false)) {
        StartFolderCheck();
        return;
    }
    if (!active_ || folderGone_ || path != currentFolder_.FileSystemFolder()) return;
    if (job_ && (job_->purpose == JobPurpose::Browse || job_->purpose == JobPurpose::Refresh)) {
        checkAfterListing_ = true;
        return;
    }
    if (!folderIdentity_ || check.identity == folderIdentity_) return;
    if (check.identity && StillMounted(check)) {
        RefreshFolder();
    } else {
        ShowFolderGone();
    }
}

// Without the kernel's number of the mount, a folder found elsewhere is taken as gone.
bool FolderBrowser::StillMounted(const FolderCheck& check) const {
    const std::optional<std::uint64_t>& mount = folderIdentity_->mount;
    return mount && std::find(check.mounts.begin(), check.mounts.end(), *mount) != check.mounts.end();
}

// As a change that finds the folder removed: the items go, the message shows, OnShellNotify follows.
void FolderBrowser::ShowFolderGone() {
    CancelJob();
    deferredChanges_.Clear();
    folderGone_ = true;
    folderIdentity_.reset();
    seen_.assign(static_cast<std::size_t>(model_.Count()), false);
    job_ = std::make_shared<Job>(JobPurpose::ChangeAll, currentFolder_);
    job_->ended = true;
    job_->error = ENOENT;
    SchedulePump();
}
