#pragma once

// What a pane does with folders, without drawing anything: which folder it shows, reading it on
// worker threads, letting the program admit each item, and keeping the listing up to date when
// the folder changes on disk. The pane widget draws the model this keeps.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/explorer/folder_model.h"
#include "platform/framework/observer_list.h"
#include "platform/shell/change_notifier.h"
#include "platform/shell/shell_item.h"

using TFileObjects = unsigned;
constexpr TFileObjects foFolders = 1u << 0;
constexpr TFileObjects foNonFolders = 1u << 1;
constexpr TFileObjects foHidden = 1u << 2;

class FolderBrowser : public ChangeWatcher {
public:
    using TEnumFolderEvent = std::function<void(FolderBrowser* sender, const TNamespace& item, bool& allowAsChild)>;
    using TBrowserEvent = std::function<void(FolderBrowser* sender)>;

    FolderBrowser();
    virtual ~FolderBrowser();
    FolderBrowser(const FolderBrowser&) = delete;
    FolderBrowser& operator=(const FolderBrowser&) = delete;

    int Tag = 0;

    // Asked on the main thread for every item of every listing, also after changes on disk; an
    // item is listed only when allowed. An error it raises is reported once and the remaining
    // items of that listing are admitted without asking.
    TEnumFolderEvent OnEnumFolder;
    // After a listing (browse or refresh) has been admitted and shown, also when it failed.
    TBrowserEvent OnEnumFinished;
    // After the pane shows another folder.
    TBrowserEvent OnRootRebuild;
    // After a change on disk has been applied to the listing.
    TBrowserEvent OnShellNotify;

    bool Active() const { return active_; }
    // Switching on lists the current folder (My Computer unless one was chosen).
    void SetActive(bool active);

    TFileObjects FileObjects() const { return fileObjects_; }
    // A change while active lists the folder again.
    void SetFileObjects(TFileObjects objects);

    const TNamespace& CurrentFolder() const { return currentFolder_; }

    // Shows the folder the text names; a file's own folder for a file; nothing happens when the
    // text does not name an existing item. `select` asks that the named item be selected once
    // the views exist.
    void BrowseToPath(const std::string& path, bool select = false);
    void BrowseTo(const TNamespace& folder);
    // The folder above (the nearest still there, when folders above are gone); nothing on the desktop.
    void BrowseUpOneLevel();
    // Lists the folder again; items that stay keep their place.
    void RefreshFolder();
    // Asks OnEnumFolder again about every item read, listed or held back, without reading the
    // disk, in time slices; items now refused leave the listing, items now admitted join it, and
    // OnEnumFinished follows as after a refresh. Asked while a listing or a change comes in, the
    // folder is listed again instead, since part of what came in was judged by the old answers.
    void ReadmitItems();

    int ItemCount() const { return model_.Count(); }
    // The sizes of the entries directly in the folder (folders count 0, as in the Size column),
    // taken from the items read, listed or held back: nothing is read from the disk. 0 outside
    // the file system.
    std::int64_t FolderSize() const;
    // The items read that OnEnumFolder refused, as up to date with the folder as the listing.
    const std::vector<TNamespace>& HeldBack() const { return heldBack_.Items(); }
    const TFolderModel& Model() const { return model_; }
    TFolderModel& Model() { return model_; }

    // Why the folder shows empty ("Cannot read the folder …", or "Cannot reach the items of the
    // folder …" when its names could be read but not its entries), or empty when it was read.
    const std::string& ListingError() const { return listingError_; }
    // Whether a listing is being read or admitted.
    bool Enumerating() const { return job_ != nullptr; }

    void FolderChanged(const FolderChanges& changes) override;

    // A folder as the file system knows it, whatever path leads to it, and the mount it was
    // reached through (when the kernel tells).
    struct FolderIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::optional<std::uint64_t> mount;
        bool operator==(const FolderIdentity&) const = default;
    };
    // What a path leads to after a change of the mounts, and which mounts are there then.
    struct FolderCheck {
        std::optional<FolderIdentity> identity;
        std::vector<std::uint64_t> mounts;
    };

    // Controls of the layer that follow the pane (the path box, the history) observe the folders
    // it shows without taking the program's events. Told after OnRootRebuild, before the listing.
    using FolderObserver = std::function<void(FolderBrowser& pane, const TNamespace& folder)>;
    int AddFolderObserver(FolderObserver observer) { return folderObservers_.Add(std::move(observer)); }
    void RemoveFolderObserver(int id) { folderObservers_.Remove(id); }

protected:
    // Called once a listing or a change has been applied, before its event: views bring
    // themselves up to date here, so that the program's handler sees them complete. A view that
    // needs more turns of the event loop answers false and is asked again on the next turn.
    virtual bool ListingSettled() { return true; }
    // Called once the items have been admitted again (ReadmitItems), after ListingSettled and
    // before OnEnumFinished.
    virtual void ItemsReadmitted() {}

private:
    enum class JobPurpose { Browse, Refresh, ChangeAll, ChangeNamed, Readmit };
    struct Job;

    void StartListing(JobPurpose purpose);
    void StartChange(const FolderChanges& changes);
    void ReceiveBatch(const std::shared_ptr<Job>& job, std::vector<TNamespace>&& batch);
    void ReceiveCount(const std::shared_ptr<Job>& job, std::size_t entries);
    void ReceiveEnd(const std::shared_ptr<Job>& job, int error, std::vector<std::string> missing);
    void SchedulePump();
    void Pump();
    void PumpReadmission();
    void ApplyReadmission(Job& job);
    bool Admit(const TNamespace& item);
    void HoldBack(TNamespace&& item, JobPurpose purpose);
    void SettleHeldBack(const Job& job);
    void FinishJob();
    std::vector<int> ItemsToTakeOut(const Job& job) const;
    void CancelJob();
    void MountsChanged();
    void RememberIdentity(const Job& job);
    void StartFolderCheck();
    void ReceiveFolderCheck(const std::string& path, const FolderCheck& check);
    bool StillMounted(const FolderCheck& check) const;
    void ShowFolderGone();

    TFolderModel model_;
    TNamespace currentFolder_;
    TFileObjects fileObjects_ = foFolders | foNonFolders;
    bool active_ = false;
    std::string listingError_;

    std::shared_ptr<Job> job_;
    std::deque<std::vector<TNamespace>> pendingBatches_;
    std::vector<bool> seen_;    // items of the model found again while updating
    std::vector<int> refused_;  // items of the model the program no longer admits
    TFolderModel heldBack_;     // items read that the program refused
    std::vector<TNamespace> nextHeldBack_;  // refused by a whole listing, held back once it ends
    std::vector<int> heldBackOut_;          // held back, but admitted or gone since: out when a change ends
    bool pumpScheduled_ = false;
    bool admissionFailed_ = false;
    bool readmissionAsked_ = false;  // until the listing that answers it is in
    TPendingChanges deferredChanges_;
    std::optional<FolderIdentity> folderIdentity_;  // of the folder shown, as last listed whole
    bool folderGone_ = false;                       // its volume went away: until listed anew
    bool checkAfterListing_ = false;                // a mount change came while it was listed
    std::optional<std::string> checkingPath_;  // whose lookup runs
    bool folderCheckAgain_ = false;            // the mounts changed again meanwhile

    TObserverList<FolderBrowser&, const TNamespace&> folderObservers_;

    std::unique_ptr<QObject> context_;  // target of the queued calls; going away drops them
    std::shared_ptr<FolderBrowser*> self_;
};
