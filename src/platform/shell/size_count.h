#pragma once

// Counting what a tree holds: the bytes of its regular files and the number of its files and
// folders. Symbolic links are counted as items, never followed; the count stays on the file
// system of the item counted, so mounts below it (and pseudo file systems under "/") are not
// walked.

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct SizeTotals {
    std::int64_t bytes = 0;              // of regular files
    std::int64_t files = 0;              // every item that is not a folder: files, links, devices…
    std::int64_t folders = 0;
    std::int64_t unreadableFolders = 0;  // folders whose contents could not be listed (also counted in `folders`)
    bool operator==(const SizeTotals&) const = default;
};

// Counts on the calling thread. A folder given counts what it holds (not itself); any other item
// counts as one file. `report` (may be empty) gets the running totals at most once per interval;
// the count stops early once `cancel` is set.
SizeTotals CountSizes(const std::vector<std::string>& items, const std::atomic<bool>& cancel,
                      const std::function<void(const SizeTotals&)>& report,
                      std::chrono::milliseconds reportInterval = std::chrono::milliseconds(100));

// The count on a worker thread. Totals reach the main thread at most about ten times a second,
// then once more when the count is done. After Cancel nothing more is reported. Destroying the
// job cancels it and waits for the worker.
class SizeCountJob : public QObject {
public:
    explicit SizeCountJob(std::vector<std::string> items, QObject* parent = nullptr);
    ~SizeCountJob() override;
    SizeCountJob(const SizeCountJob&) = delete;
    SizeCountJob& operator=(const SizeCountJob&) = delete;

    std::function<void(const SizeTotals&)> OnProgress;
    std::function<void(const SizeTotals&)> OnFinished;

    void Start();
    void Cancel();
    bool Finished() const { return finished_; }
    // The totals last reported to the main thread.
    const SizeTotals& Totals() const { return totals_; }

private:
    void Deliver(const SizeTotals& totals, bool last);

    std::vector<std::string> items_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    SizeTotals totals_;
    bool finished_ = false;
};
