/*
 * Lists a file-system folder in two stages: readdir collects every name on the calling thread,
 * then the names are judged in fixed-size batches by one or more threads, and each batch goes to
 * the sink from whichever thread built it. Between the stages, a stat of the first name tells a
 * folder that can be listed apart from one whose entries can be reached. Judging looks at each
 * name relative to the open folder descriptor, marks it hidden by a leading dot or the folder's
 * ".hidden" list, and applies the filter. ReadListing sends virtual items to fixed lists first,
 * and ReadNamedEntries rechecks a few names with the same judge.
 */
#include "platform/shell/folder_reader.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

#include "platform/framework/data_file_reader.h"
#include "platform/shell/volumes.h"
#include "platform/text/split.h"

namespace {

// Names per batch, and also the unit of work a thread takes: 1025 names make two batches.
constexpr std::size_t kBatchSize = 1024;
constexpr unsigned kMostReadingThreads = 8;

// A slash is added only when the folder does not already end in one: ("/", "a") gives "/a",
// ("/home", "a") gives "/home/a", and an empty folder gives "/a".
std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size() + 1);
    path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// Names the folder's ".hidden" file lists, one per line, as other Linux file managers read it.
// Read only when it is a regular file of sane size: anyone who may write the folder could put a
// pipe or a device under that name, and a blocking read would hold the listing for good.
std::unordered_set<std::string> HiddenNames(const std::string& folder) {
    // Any outcome other than Read leaves the set empty, so entries are then hidden by their
    // leading dot alone.
    std::unordered_set<std::string> names;
    const TDataFileRead hidden = ReadDataFile(JoinPath(folder, ".hidden"));
    if (hidden.outcome != TDataFileRead::Outcome::Read) return names;
    for (const std::string_view name : SplitNonEmpty(hidden.bytes, '\n')) names.emplace(name);
    return names;
}

// Built once per read. The ".hidden" list is read in the constructor, and all judging threads then
// share the judge through its const Judge.
class EntryJudge {
public:
    EntryJudge(const std::string& folder, const ListingFilter& filter)
        : folder_(folder), filter_(filter), hiddenNames_(HiddenNames(folder)) {}

    // The entry as an item when it exists and passes the filter.
    std::optional<TNamespace> Judge(int folderFd, const std::string& name) const {
        std::optional<FileFacts> facts = FileFactsAt(folderFd, name.c_str());
        // An entry with no facts is dropped without an error and without reaching the sink.
        if (!facts) return std::nullopt;
        // Set here on every call, so isHidden holds the dot and ".hidden" rule whatever
        // FileFactsAt put in it.
        facts->isHidden = name.starts_with('.') || hiddenNames_.contains(name);
        if (facts->isHidden && !filter_.hidden) return std::nullopt;
        // A folder needs filter_.folders; anything else needs filter_.nonFolders.
        if (facts->isFolder ? !filter_.folders : !filter_.nonFolders) return std::nullopt;
        TNamespace item = TNamespace::File(JoinPath(folder_, name), *facts);
        item.SortKey();
        return item;
    }

private:
    std::string folder_;
    ListingFilter filter_;
    std::unordered_set<std::string> hiddenNames_;
};

int ReadNames(int folderFd, std::vector<std::string>& names, const std::atomic<bool>& cancelled) {
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // handed over and folderFd stays open for the fstatat calls that follow.
    const int listing = ::dup(folderFd);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (dir == nullptr) {
        const int error = errno;
        if (listing >= 0) ::close(listing);
        return error;
    }
    // readdir returns null both at the end and on failure; errno, cleared here, is the only way to
    // tell them apart, and it is still 0 after a clean end.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        // Cancellation is looked at each time the kept names reach a multiple of 4096. A cancelled
        // read returns 0 with a partial list; ReadFolder checks cancelled again before judging.
        if ((names.size() & 4095) == 0 && cancelled.load(std::memory_order_relaxed)) break;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

// Judges the names in batches; several threads take batches in turn.
void JudgeNames(int folderFd, const std::vector<std::string>& names, const EntryJudge& judge,
                const std::atomic<bool>& cancelled, const BatchSink& sink) {
    // Each fetch-add hands out a different batch index, so every batch is judged by exactly one
    // thread.
    std::atomic<std::size_t> nextBatch{0};
    // Ceiling division: 2500 names give 3 batches, and 0 names give 0.
    const std::size_t batchCount = (names.size() + kBatchSize - 1) / kBatchSize;
    const auto work = [&] {
        for (std::size_t batch = nextBatch++; batch < batchCount; batch = nextBatch++) {
            // Checked before each batch, so a thread finishes at most the batch it is in after
            // cancellation.
            if (cancelled.load(std::memory_order_relaxed)) return;
            std::vector<TNamespace> items;
            items.reserve(kBatchSize);
            // The last batch is shorter: with 2500 names, batch 2 covers 2048 to 2499.
            const std::size_t end = std::min(names.size(), (batch + 1) * kBatchSize);
            for (std::size_t i = batch * kBatchSize; i < end; ++i) {
                if (auto item = judge.Judge(folderFd, names[i])) items.push_back(std::move(*item));
            }
            if (!items.empty()) sink(std::move(items));
        }
    };
    // One core stays free for the window, which admits and shows the items meanwhile.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    // With 16 cores and 3 batches this gives min(15, 8, 3) = 3. With 0 batches it gives 0, so no
    // helper starts and work() returns at once. When hardware_concurrency reports 0, cores is 2
    // and one thread runs.
    const unsigned threadCount = std::min<unsigned>({cores - 1, kMostReadingThreads, static_cast<unsigned>(batchCount)});
    std::vector<std::thread> helpers;
    // Counting starts at 1 because the calling thread runs work() itself below.
    for (unsigned i = 1; i < threadCount; ++i) helpers.emplace_back(work);
    work();
    for (auto& helper : helpers) helper.join();
}

std::vector<TNamespace> ComputerItems() {
    std::vector<TNamespace> items;
    for (const MountedVolume& volume : UserVolumes()) {
        // The root mount is labelled "/"; every other mount point is labelled by VolumeName.
        std::string label = volume.mountPoint == "/" ? std::string("/") : VolumeName(volume.mountPoint);
        items.push_back(TNamespace::Volume(volume.mountPoint, std::move(label)));
    }
    return items;
}

}  // namespace

// Every judgement is made with fstatat relative to folderFd, not by path.
int ReadFolder(const std::string& folder, const ListingFilter& filter, const std::atomic<bool>& cancelled,
               const BatchSink& sink, const CountSink& count) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return errno;
    std::vector<std::string> names;
    int error = ReadNames(folderFd, names, cancelled);
    // Read permission without search permission gives the names, but no entry can be looked at:
    // the folder cannot be shown, though reading it went well.
    if (error == 0 && !names.empty()) {
        struct stat entry {};
        // Only the first name is probed. EACCES there means the folder cannot be searched, and it
        // is negated to keep it apart from errors in opening or listing. Any other failure, such
        // as a vanished entry, leaves error at 0.
        if (::fstatat(folderFd, names.front().c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 && errno == EACCES) {
            error = -EACCES;
        }
    }
    // Called only after a successful read, and before any batch.
    if (error == 0 && count) count(names.size());
    // JudgeNames joins every helper before it returns, so closing folderFd below cannot happen
    // while a thread still uses it.
    if (error == 0 && !cancelled) JudgeNames(folderFd, names, EntryJudge(folder, filter), cancelled, sink);
    ::close(folderFd);
    return error;
}

int ReadListing(const TNamespace& folder, const ListingFilter& filter, const std::atomic<bool>& cancelled,
                const BatchSink& sink, const CountSink& count) {
    switch (folder.Kind()) {
        case ItemKind::Computer:
            // A single batch; count is not called, and the result is always 0.
            sink(ComputerItems());
            return 0;
        case ItemKind::Desktop: {
            std::vector<TNamespace> fixed{TNamespace::Computer()};
            // The home item is added only when FromId resolves it. The Computer item always leads.
            if (const auto home = TNamespace::FromId({ItemKind::File, HomePath()})) fixed.push_back(*home);
            sink(std::move(fixed));
            if (!folder.ListsFileSystemFolder()) return 0;
            return ReadFolder(folder.FileSystemFolder(), filter, cancelled, sink, count);
        }
        case ItemKind::Volume:
        case ItemKind::File: break;
    }
    return ReadFolder(folder.FileSystemFolder(), filter, cancelled, sink, count);
}

// Runs on the calling thread and reports no error: when the folder cannot be opened, every name
// goes to missing.
NamedEntries ReadNamedEntries(const std::string& folder, const std::vector<std::string>& names,
                              const ListingFilter& filter) {
    NamedEntries result;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const EntryJudge judge(folder, filter);
    for (const std::string& name : names) {
        std::optional<TNamespace> item = folderFd < 0 ? std::nullopt : judge.Judge(folderFd, name);
        if (item) {
            result.present.push_back(std::move(*item));
        } else {
            result.missing.push_back(name);
        }
    }
    if (folderFd >= 0) ::close(folderFd);
    return result;
}
