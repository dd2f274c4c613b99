/*
 * Walks trees without following links and adds up what they hold, directly through CountSizes or
 * on a worker thread through SizeCountJob. TreeCounter keeps running totals across all items given
 * and an explicit stack of folders still to list, so nesting depth never deepens the call stack;
 * it checks the cancel flag between folders and between entries. SizeCountJob runs CountSizes on
 * its own thread and posts each report as a queued call to Deliver on the job's thread, which
 * stores the totals and calls the handler.
 */
#include "platform/shell/size_count.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/framework/application.h"

namespace {

using Clock = std::chrono::steady_clock;

class TreeCounter {
public:
    // cancel and report are kept by reference and must outlive the counter; lastReport_ starts
    // now, so the first report comes one interval after construction.
    TreeCounter(const std::atomic<bool>& cancel, const std::function<void(const SizeTotals&)>& report,
                std::chrono::milliseconds interval)
        : cancel_(cancel), report_(report), interval_(interval), lastReport_(Clock::now()) {}

    void CountItem(const std::string& path) {
        struct stat info {};
        // lstat does not follow links: a link to a folder counts as one file, and a missing item
        // counts nothing.
        if (::lstat(path.c_str(), &info) != 0) return;
        if (!S_ISDIR(info.st_mode)) {
            CountNonFolder(info);
            return;
        }
        // Folders are listed one at a time from a list of paths, so a deep tree holds no more
        // than one folder open.
        std::vector<std::string> pending{path};
        // The starting folder's device bounds the walk; folders on other devices are counted but
        // never listed.
        while (!pending.empty() && !cancel_.load(std::memory_order_relaxed)) {
            const std::string folder = std::move(pending.back());
            pending.pop_back();
            // Taking from the back makes the walk depth first.
            ListFolder(folder, info.st_dev, pending);
        }
    }

    const SizeTotals& Totals() const { return totals_; }

private:
    void CountNonFolder(const struct stat& info) {
        ++totals_.files;
        // Only regular files add bytes; links, devices and pipes add only to the count.
        if (S_ISREG(info.st_mode)) totals_.bytes += info.st_size;
    }

    void ListFolder(const std::string& folder, dev_t device, std::vector<std::string>& pending) {
        // O_NOFOLLOW refuses a folder that was replaced by a link since it was queued.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (dir == nullptr) {
            if (fd >= 0) ::close(fd);
            ++totals_.unreadableFolders;
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info {};
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                ++totals_.folders;
                // Under "/" no second slash is added, giving "/etc" and not "//etc".
                if (info.st_dev == device) pending.push_back(folder + (folder == "/" ? "" : "/") + std::string(name));
            } else {
                CountNonFolder(info);
            }
            // Reports come between entries, so even one huge folder keeps reporting.
            ReportNowAndThen();
            if (cancel_.load(std::memory_order_relaxed)) break;
        }
        ::closedir(dir);
    }

    void ReportNowAndThen() {
        if (!report_) return;
        const auto now = Clock::now();
        // With 100 ms: entries at 30 ms and 90 ms report nothing, one at 120 ms reports and
        // restarts the interval from there.
        if (now - lastReport_ < interval_) return;
        lastReport_ = now;
        report_(totals_);
    }

    const std::atomic<bool>& cancel_;
    const std::function<void(const SizeTotals&)>& report_;
    const std::chrono::milliseconds interval_;
    Clock::time_point lastReport_;
    SizeTotals totals_;
};

}  // namespace

SizeTotals CountSizes(const std::vector<std::string>& items, const std::atomic<bool>& cancel,
                      const std::function<void(const SizeTotals&)>& report,
                      std::chrono::milliseconds reportInterval) {
    TreeCounter counter(cancel, report, reportInterval);
    for (const std::string& item : items) {
        if (cancel.load(std::memory_order_relaxed)) break;
        counter.CountItem(item);
    }
    return counter.Totals();
}

SizeCountJob::SizeCountJob(std::vector<std::string> items, QObject* parent)
    : QObject(parent), items_(std::move(items)) {}

SizeCountJob::~SizeCountJob() {
    // Cancel first so the worker stops soon and the join does not wait out the whole count; queued
    // calls tied to this object are dropped once it is gone.
    Cancel();
    if (worker_.joinable()) worker_.join();
}

void SizeCountJob::Start() {
    // A job runs once: a second Start while running or after finishing does nothing.
    if (worker_.joinable() || finished_) return;
    worker_ = std::thread([this] {
        const auto post = [this](const SizeTotals& totals, bool last) {
            // Totals are captured by value because the worker keeps changing its own.
            QMetaObject::invokeMethod(this, [this, totals, last] { Deliver(totals, last); }, Qt::QueuedConnection);
        };
        const SizeTotals totals =
            CountSizes(items_, cancel_, [&post](const SizeTotals& running) { post(running, false); });
        // A cancelled count sends no final total.
        if (!cancel_.load()) post(totals, true);
    });
}

void SizeCountJob::Cancel() { cancel_.store(true); }

void SizeCountJob::Deliver(const SizeTotals& totals, bool last) {
    // Progress posted before Cancel but arriving after it is dropped, as is anything after the
    // final report.
    if (cancel_.load() || finished_) return;
    totals_ = totals;
    finished_ = last;
    // A copy: the handler may end the job's owner, and with it the job.
    const std::function<void(const SizeTotals&)> handler = last ? OnFinished : OnProgress;
    if (handler) GuardedCall([&] { handler(totals); });
}
