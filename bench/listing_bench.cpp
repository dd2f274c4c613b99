// Listing a large folder: the time from browsing to OnEnumFinished against find(1) on the same
// folder (warm cache), the longest stall of the main thread meanwhile, and the memory the listing
// takes per entry. Not a test: run by hand on a Release build.
//
//   listing_bench [--root DIR] [--runs N]
//
// The generated folders are kept under the root (default: $TMPDIR/kivro-listing-bench) and
// reused by later runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_options.h"
#include "fresh_process.h"
#include "platform/explorer/folder_browser.h"
#include "window/mask.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string root;
    int runs = 5;
};

// An existing folder with exactly the wanted entry count is reused as it stands. Any other count
// rebuilds it from scratch.
void MakeFolder(const std::string& folder, int entries) {
    if (fs::exists(folder) &&
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == entries) {
        return;
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < entries; ++i) {
        char name[64];
        // Numbers are zero-padded to six digits, e.g. file_000070.txt, and every tenth name (i %
        // 10 == 0) ends in .jpg.
        std::snprintf(name, sizeof name, "%s/file_%06d.%s", folder.c_str(), i, i % 10 == 0 ? "jpg" : "txt");
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Each file gets i % 64 bytes, so sizes cycle from 0 to 63; file 70 holds 6 bytes.
            if (::write(fd, name, static_cast<std::size_t>(i % 64)) < 0) std::perror("write");
            ::close(fd);
        }
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times fork, exec and a single-level find that prints each entry's size, modification time, type
// and name to /dev/null. The exit status is not checked.
double FindMilliseconds(const std::string& folder) {
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execlp("find", "find", folder.c_str(), "-maxdepth", "1", "-printf", "%s %T@ %y %f\n", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One timed listing: its duration, the longest gap between 5 ms ticks, and the item count the
// browser reports at the end.
struct ListingRun {
    double milliseconds = 0;
    double longestStall = 0;
    int listed = 0;
};

// Browses to the folder with an admission by the name filter's mask, and waits for the end.
ListingRun ListOnce(FolderBrowser& browser, const std::string& folder, const std::string& pattern) {
    const TMask mask(pattern);
    // Each call replaces the browser's admission and end handlers, so only the current pattern
    // decides which items are kept.
    browser.OnEnumFolder = [&mask](FolderBrowser*, const TNamespace& item, bool& allow) {
        allow = mask.Matches(item.NameInFolder());
    };
    QEventLoop loop;
    browser.OnEnumFinished = [&loop](FolderBrowser*) { loop.quit(); };

    ListingRun run;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestStall = std::max(run.longestStall, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    browser.BrowseToPath(folder);
    loop.exec();
    run.milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ticker.stop();
    run.listed = browser.ItemCount();
    return run;
}

// VmHWM is the peak resident size in kB. atol skips the spaces after the six-character label, so
// "VmHWM:   51200 kB" gives 52,428,800 bytes. Returns 0 when the line is absent.
long PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) * 1024;
    }
    return 0;
}

// In a fresh process: peak resident size after listing the folder, less the peak after listing
// an empty one.
long MemoryAboveEmpty(const std::string& self, const std::string& empty, const std::string& folder) {
    const std::string output = OutputOfFreshProcess(self, {"--memory", empty, folder});
    return output.empty() ? -1 : std::atol(output.c_str());
}

int MeasureMemory(const std::string& empty, const std::string& folder) {
    FolderBrowser browser;
    // Listing the empty folder first puts the browser's fixed costs into the baseline. Because
    // VmHWM only rises, the difference is how far the large listing lifted the peak beyond that
    // baseline.
    ListOnce(browser, empty, "*");
    const long before = PeakResidentBytes();
    ListOnce(browser, folder, "*");
    std::printf("%ld\n", PeakResidentBytes() - before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Child mode for MemoryAboveEmpty takes exactly three arguments: --memory, the empty folder
    // and the folder to list.
    if (argc == 4 && std::string(argv[1]) == "--memory") return MeasureMemory(argv[2], argv[3]);

    Options options;
    options.root = BenchRoot(argc, argv);
    options.runs = CountOption(argc, argv, "runs", options.runs);
    const std::string empty = options.root + "/empty";
    // The empty folder is the target browsed between timed listings, the memory baseline, and one
    // of the two folders LargeBenchFolder requires.
    fs::create_directories(empty);

    std::printf("%9s %10s %10s %6s %10s %6s %10s %12s\n", "entries", "find ms", "all ms", "ratio", "1% ms", "ratio",
                "stall ms", "bytes/entry");
    for (const int entries : {10'000, 100'000}) {
        const std::string folder = options.root + "/entries-" + std::to_string(entries);
        MakeFolder(folder, entries);
        // Both warm-ups are untimed. find loads the folder into the cache, and the browser lists
        // it once before any measurement.
        FindMilliseconds(folder);  // warms the cache
        FolderBrowser browser;
        ListOnce(browser, folder, "*");

        std::vector<double> find, all, few;
        double stall = 0;
        for (int run = 0; run < options.runs; ++run) {
            find.push_back(FindMilliseconds(folder));
            // Browsing to the empty folder before each timed listing makes every timed browse a
            // move from another folder to this one.
            ListOnce(browser, empty, "*");
            const ListingRun every = ListOnce(browser, folder, "*");
            ListOnce(browser, empty, "*");
            // "*00.*" keeps names whose number ends in 00, e.g. file_000100.txt but not
            // file_000101.txt. That is 100 of 10,000 entries, or 1,000 of 100,000.
            const ListingRun onePercent = ListOnce(browser, folder, "*00.*");
            all.push_back(every.milliseconds);
            few.push_back(onePercent.milliseconds);
            // The stall figure is the worst over every run and both patterns, not a median.
            stall = std::max({stall, every.longestStall, onePercent.longestStall});
            if (every.listed != entries) std::fprintf(stderr, "listed %d of %d\n", every.listed, entries);
        }
        const long memory = MemoryAboveEmpty(argv[0], empty, folder);
        // Both ratios divide by find's median. bytes/entry divides the peak growth, measured once
        // per size, by the entry count.
        std::printf("%9d %10.1f %10.1f %6.2f %10.1f %6.2f %10.1f %12.0f\n", entries, Median(find), Median(all),
                    Median(all) / Median(find), Median(few), Median(few) / Median(find), stall,
                    static_cast<double>(memory) / entries);
    }
    return 0;
}
