// A pane showing a folder while another process creates, renames and deletes entries in it as
// fast as a build or a log rotation gone wild (30,000 a second by default): the longest stall of
// the pane's main thread during the storm, how long the process stays busy after it ends, and
// whether the pane then lists exactly what the folder holds. Not a test: run by hand on a
// Release build.
//
//   storm_bench [--seconds N] [--rate CHANGES_PER_SECOND] [--root DIR]

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_pane.h"
#include "bench_options.h"
#include "platform/explorer/explorer_pane.h"
#include "platform/shell/change_notifier.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string root;
    double seconds = 30;
    int rate = 30000;
};

constexpr int kKeptEntries = 1000;  // present from the start to the end
constexpr int kLag = 500;           // steps between creating an entry, renaming it and deleting it

void Touch(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

void StormName(char* out, std::size_t size, const std::string& folder, const char* prefix, long step) {
    std::snprintf(out, size, "%s/%s%08ld", folder.c_str(), prefix, step);
}

struct StormReport {
    long changes = 0;
    long long endNs = 0;  // CLOCK_MONOTONIC
};

long long MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The child process: after a byte on `start`, creates, renames and deletes entries at the given
// rate (one of each per step, so about 2 * kLag storm entries exist at any time), then reports
// the number of changes made and when it stopped on `done`, and exits.
[[noreturn]] void RunStorm(const Options& options, const std::string& folder, int start, int done) {
    char byte = 0;
    if (::read(start, &byte, 1) != 1) ::_exit(1);
    const long stepsPerMs = std::max(1L, static_cast<long>(options.rate) / 3 / 1000);
    const long ticks = static_cast<long>(options.seconds * 1000);
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    long step = 0;
    StormReport report;
    char from[4096];
    char to[4096];
    for (long tick = 0; tick < ticks; ++tick) {
        for (long i = 0; i < stepsPerMs; ++i, ++step) {
            StormName(from, sizeof from, folder, "new-", step);
            Touch(from);
            ++report.changes;
            if (step >= kLag) {
                StormName(from, sizeof from, folder, "new-", step - kLag);
                StormName(to, sizeof to, folder, "old-", step - kLag);
                if (::rename(from, to) == 0) ++report.changes;
            }
            if (step >= 2 * kLag) {
                StormName(to, sizeof to, folder, "old-", step - 2 * kLag);
                if (::unlink(to) == 0) ++report.changes;
            }
        }
        deadline.tv_nsec += 1'000'000;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
        }
    }
    report.endNs = MonotonicNs();
    if (::write(done, &report, sizeof report) != sizeof report) ::_exit(1);
    ::_exit(0);
}

double ThreadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double CpuMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> PaneNames(const TVirtualExplorerEasyListview& pane) {
    std::set<std::string> names;
    for (int i = 0; i < pane.ItemCount(); ++i) names.insert(pane.Model().At(i).NameInFolder());
    return names;
}

// One delivery of many changed entries in a large folder sorted by date, where every one of
// them moves: the main thread's time to apply it, which should grow with the batch, not with
// the batch times the folder.
void TimeLargeBatch(const std::string& root) {
    constexpr int kEntries = 20000;
    constexpr int kChanged = 4000;
    const std::string folder = root + "/batch";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < kEntries; ++i) Touch((folder + "/entry-" + std::to_string(i)).c_str());

    TVirtualExplorerEasyListview pane;
    QEventLoop loop;
    ShowBenchPane(pane, loop);
    ListAndWait(pane, loop, folder);
    pane.Column(2).SetSortDirection(esdAscending);  // Modified

    FolderChanges changes{folder, false, {}};
    for (int i = 0; i < kChanged; ++i) {
        changes.names.push_back("entry-" + std::to_string(i * (kEntries / kChanged)));
        const timespec times[2] = {{0, UTIME_OMIT}, {2'000'000'000 - i, 0}};  // newest first, all moved
        ::utimensat(AT_FDCWD, (folder + "/" + changes.names.back()).c_str(), times, 0);
    }
    pane.OnShellNotify = [&loop](FolderBrowser*) { loop.quit(); };
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuMilliseconds();
    pane.FolderChanged(changes);
    loop.exec();
    std::printf("%d changed entries of %d sorted by date: applied in %.0f ms, %.0f ms of it on the main thread\n",
                kChanged, kEntries, Milliseconds(wall), ThreadCpuMilliseconds() - cpu);
    fs::remove_all(folder);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    options.root = BenchRoot(argc, argv, "kivro-storm-bench");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds") options.seconds = std::atof(argv[i + 1]);
        if (flag == "--rate") options.rate = std::atoi(argv[i + 1]);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    const std::string folder = options.root + "/storm";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < kKeptEntries; ++i) Touch((folder + "/kept-" + std::to_string(i)).c_str());

    // The storm comes from a process of its own, forked while this one has no threads yet.
    int start[2];
    int done[2];
    if (::pipe2(start, O_CLOEXEC) != 0 || ::pipe2(done, O_CLOEXEC) != 0) return 1;
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) RunStorm(options, folder, start[0], done[1]);
    ::close(start[0]);
    ::close(done[1]);

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // As the program sets it up.
    GlobalChangeNotifier().ChangeDispatchDelay = 250;
    TVirtualExplorerEasyListview pane;
    GlobalChangeNotifier().RegisterControlWatch(&pane);
    pane.resize(1000, 700);
    pane.show();
    QEventLoop loop;
    pane.OnEnumFinished = [&loop](FolderBrowser*) { loop.quit(); };
    pane.BrowseToPath(folder);
    GlobalChangeNotifier().SetControlWatchFolder(&pane, folder);
    loop.exec();
    pane.OnEnumFinished = nullptr;

    // A 1 ms ticker on the main thread: its longest gap is the longest stall. The main thread's
    // own CPU time in that gap tells work on it from waiting for a core.
    double longestStall = 0;
    double longestStallCpu = 0;
    double longestWork = 0;  // the most CPU time the main thread used between two ticks
    int stallsOver50 = 0;
    QElapsedTimer sinceTick;
    double cpuAtTick = ThreadCpuMilliseconds();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = Milliseconds(sinceTick);
        const double cpu = ThreadCpuMilliseconds();
        if (gap > longestStall) {
            longestStall = gap;
            longestStallCpu = cpu - cpuAtTick;
        }
        longestWork = std::max(longestWork, cpu - cpuAtTick);
        if (gap > 50) ++stallsOver50;
        sinceTick.restart();
        cpuAtTick = cpu;
    });

    StormReport report;
    double answeredAfterMs = 0;  // when the event loop took the storm's end
    QSocketNotifier stormEnd(done[0], QSocketNotifier::Read);
    QObject::connect(&stormEnd, &QSocketNotifier::activated, [&] {
        stormEnd.setEnabled(false);
        ticker.stop();
        if (::read(done[0], &report, sizeof report) != sizeof report) report = {-1, MonotonicNs()};
        answeredAfterMs = static_cast<double>(MonotonicNs() - report.endNs) / 1e6;
        loop.quit();
    });
    sinceTick.start();
    ticker.start();
    if (::write(start[1], "x", 1) != 1) return 1;
    loop.exec();
    ::waitpid(child, nullptr, 0);

    // CPU time sampled every 100 ms after the storm, until 3 s have passed and the last 2 s were
    // idle (at most 5 minutes): the process is busy in a sample that used more than a tenth of a
    // core, and idle from the end of the last such sample. What it used from 1 s to 3 s after the
    // storm should be next to nothing.
    const auto sinceEnd = [&] { return static_cast<double>(MonotonicNs() - report.endNs) / 1e6; };
    constexpr int kSampleMs = 100;
    double lastBusyEnd = 0;
    double previousCpu = CpuMilliseconds();
    double cpuAtOneSecond = -1;
    double cpuAtThreeSeconds = -1;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(kSampleMs);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double cpu = CpuMilliseconds();
        if (cpu - previousCpu > kSampleMs / 10.0) lastBusyEnd = sinceEnd();
        previousCpu = cpu;
        if (cpuAtOneSecond < 0 && sinceEnd() >= 1000) cpuAtOneSecond = cpu;
        if (sinceEnd() >= 3000 && cpuAtThreeSeconds < 0) cpuAtThreeSeconds = cpu;
        if ((cpuAtThreeSeconds >= 0 && sinceEnd() > lastBusyEnd + 2000) || sinceEnd() > 300'000) loop.quit();
    });
    sampler.start();
    loop.exec();

    const std::set<std::string> onDisk = FolderNames(folder);
    const std::set<std::string> shown = PaneNames(pane);
    std::size_t missing = 0;
    for (const std::string& name : onDisk) missing += shown.count(name) == 0 ? 1 : 0;
    const std::size_t extra = shown.size() + missing - onDisk.size();

    std::printf("storm: %ld changes in %.0f s (%.0f a second)\n", report.changes, options.seconds,
                static_cast<double>(report.changes) / options.seconds);
    std::printf("longest main-thread stall during the storm: %.1f ms, %.1f ms of it working (%d stalls over 50 ms);"
                " longest work between two ticks: %.1f ms\n",
                longestStall, longestStallCpu, stallsOver50, longestWork);
    std::printf("event loop took the end of the storm after %.0f ms; busy until %.0f ms after the storm ended;"
                " CPU time from 1 s to 3 s after it: %.1f ms\n",
                answeredAfterMs, lastBusyEnd, cpuAtThreeSeconds - cpuAtOneSecond);
    std::printf("pane after the storm: %zu entries, folder %zu; %zu missing, %zu extra: %s\n", shown.size(),
                onDisk.size(), missing, extra, missing == 0 && extra == 0 ? "exact" : "DIFFERENT");
    fs::remove_all(folder);
    TimeLargeBatch(options.root);
    return 0;
}
