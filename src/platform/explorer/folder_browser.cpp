#include "platform/explorer/folder_browser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <cstring>
#include <utility>

#include "platform/framework/application.h"
#include "platform/shell/folder_reader.h"
#include "platform/shell/volumes.h"
#include "platform/text/format.h"

namespace {

// Admission work done on the main thread per turn of the event loop, so that the window keeps
// painting and taking input while a large folder comes in.
constexpr qint64 kSliceNanoseconds = 5'000'000;
// Admitted items go to the model in chunks, so that the time check sees the cost of adding them.
constexpr std::size_t kAppendChunk = 2048;

}  // namespace

struct FolderBrowser::Job {
    Job(JobPurpose jobPurpose, TNamespace listedFolder) : purpose(jobPurpose), folder(std::move(listedFolder)) {}

    JobPurpose purpose;
    TNamespace folder;
    std::atomic<bool> cancelled{false};
    bool ended = false;
    int error = 0;
    std::vector<std::string> missing;  // Change: entries to take out
};

FolderBrowser::FolderBrowser()
    : currentFolder_(TNamespace::Computer()), context_(std::make_unique<QObject>()),
      self_(std::make_shared<FolderBrowser*>(this)) {}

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
    return total;
}

void FolderBrowser::CancelJob() {
    if (job_) job_->cancelled = true;
    job_.reset();
    pendingBatches_.clear();
    seen_.clear();
    refused_.clear();
}

// The reader posts to the application object, which outlives every pane; a result whose pane
// is gone, or whose job was replaced, is dropped on arrival.
void FolderBrowser::StartListing(JobPurpose purpose) {
    CancelJob();
    deferredChanges_.Clear();
    admissionFailed_ = false;
    if (purpose == JobPurpose::Browse) {
        model_.Clear();
        listingError_.clear();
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
    // A change of a folder this pane no longer shows (its watch was not moved yet) is old news.
    if (!active_ || (!changes.folder.empty() && changes.folder != currentFolder_.ParsingName())) return;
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

// Admits as many items as fit in one time slice, then lets the event loop run. Items already
// listed keep their place: they are replaced in place when admitted again, and taken out when the
// job ends if they were refused or not found again.
void FolderBrowser::Pump() {
    if (!job_) return;
    const std::shared_ptr<Job> job = job_;
    QElapsedTimer slice;
    slice.start();
    std::vector<TNamespace> accepted;
    const bool updating = job->purpose != JobPurpose::Browse;
    while (!pendingBatches_.empty() && slice.nsecsElapsed() < kSliceNanoseconds) {
        std::vector<TNamespace>& batch = pendingBatches_.front();
        std::size_t done = 0;
        for (; done < batch.size(); ++done) {
            if ((done & 63) == 63 && slice.nsecsElapsed() >= kSliceNanoseconds) break;
            TNamespace& item = batch[done];
            const bool allowed = Admit(item);
            // The handler browsed elsewhere or listed again: the batches went with the old job.
            if (job_ != job) return;
            const int existing = updating ? model_.IndexOf(TFolderModel::KeyOf(item)) : -1;
            if (existing < 0) {
                if (allowed) accepted.push_back(std::move(item));
                if (accepted.size() == kAppendChunk) model_.Append(std::exchange(accepted, {}));
            } else if (allowed) {
                if (static_cast<std::size_t>(existing) < seen_.size()) seen_[static_cast<std::size_t>(existing)] = true;
                model_.Replace(existing, std::move(item));
            } else {
                refused_.push_back(existing);
            }
        }
        if (done == batch.size()) {
            pendingBatches_.pop_front();
        } else {
            batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(done));
        }
    }
    model_.Append(std::move(accepted));
    if (!pendingBatches_.empty()) {
        SchedulePump();
    } else if (job_->ended) {
        FinishJob();
    }
}

std::vector<int> FolderBrowser::ItemsToTakeOut(const Job& job) const {
    std::vector<int> out = refused_;
    if (job.purpose == JobPurpose::ChangeNamed) {
        for (const std::string& name : job.missing) {
            if (const int index = model_.IndexOf(name); index >= 0) out.push_back(index);
        }
    } else if (job.purpose != JobPurpose::Browse) {
        for (std::size_t i = 0; i < seen_.size(); ++i) {
            if (!seen_[i]) out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

void FolderBrowser::FinishJob() {
    if (!ListingSettled()) {
        SchedulePump();  // comes back here once the views caught up
        return;
    }
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    listingError_ = job->error == 0 ? std::string()
                                    : Format("Cannot read the folder \"%s\": %s",
                                             {job->folder.DisplayName(), std::strerror(job->error)});
    if (job->error != 0 && job->purpose != JobPurpose::Browse) {
        seen_.assign(seen_.size(), false);  // the folder is gone or closed: nothing of it stays
    }
    model_.Remove(ItemsToTakeOut(*job));
    seen_.clear();
    refused_.clear();

    const TBrowserEvent& event = job->purpose == JobPurpose::Browse || job->purpose == JobPurpose::Refresh
                                     ? OnEnumFinished
                                     : OnShellNotify;
    ListingSettled();  // after the removals above
    if (event) GuardedCall([&] { event(this); });
    if (!deferredChanges_.Empty() && !job_) FolderChanged(deferredChanges_.Take());
}
