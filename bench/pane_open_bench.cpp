// Opening a large folder in a pane, the way a user waits for it: from browsing a shown pane to the
// folder until its listing is complete, sorted, laid out and painted, against the listing engine
// alone (a browser without a view, until the end of its listing) on the same folder in the same
// run. Every figure comes from a fresh process that has shown an empty folder first, as
// in a program just started: what a first folder costs once per session (the MIME database, the
// icons) is counted. Not a test: run by hand on a Release build.
//
//   pane_open_bench [--root DIR] [--runs N]   (the folder is made by listing_bench under the root)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench_options.h"
#include "fresh_process.h"
#include "platform/explorer/explorer_pane.h"

namespace {

constexpr int kEntries = 100'000;  // in listing_bench's folder "entries-100000"

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A pane that tells when it has painted, and how many rows it showed.
class WatchedPane : public TVirtualExplorerEasyListview {
public:
    int paints = 0;
    std::function<void(int rows)> OnPainted;

protected:
    void paintEvent(QPaintEvent* event) override {
        TVirtualExplorerEasyListview::paintEvent(event);
        ++paints;
        if (OnPainted) OnPainted(RowCount());
    }
};

// Browses to the folder and waits until the listing has ended and, for a pane, the whole listing
// has been painted (before the end, when nothing changed since); answers the milliseconds from
// the browse; the folder holds `entries`. A pane that never paints its whole listing is told after ten seconds.
template <typename Browser>
double Open(Browser& browser, const std::string& folder, int entries) {
    constexpr bool kPaints = std::is_base_of_v<QWidget, Browser>;
    QEventLoop loop;
    QElapsedTimer timer;
    double finishedAt = -1;
    double wholeListingPaintedAt = -1;
    const auto quitWhenDone = [&] {
        if (finishedAt >= 0 && (wholeListingPaintedAt >= 0 || !kPaints)) loop.quit();
    };
    browser.OnEnumFinished = [&](FolderBrowser*) {
        finishedAt = Milliseconds(timer);
        quitWhenDone();
    };
    if constexpr (kPaints) {
        browser.OnPainted = [&](int rows) {
            // Rows painted before the end are the whole listing only if the end changes nothing.
            if (rows == browser.ItemCount() && (finishedAt >= 0 || rows == entries)) {
                if (wholeListingPaintedAt < 0) wholeListingPaintedAt = Milliseconds(timer);
            } else {
                wholeListingPaintedAt = -1;
            }
            quitWhenDone();
        };
    }
    QTimer::singleShot(10'000, &loop, [&] {
        std::fprintf(stderr, "the listing of %s was not painted whole\n", folder.c_str());
        loop.quit();
    });
    timer.start();
    browser.BrowseToPath(folder);
    loop.exec();
    return std::max(finishedAt, wholeListingPaintedAt);
}

int MeasureInThisProcess(const std::string& what, const std::string& empty, const std::string& folder) {
    double ms = 0;
    if (what == "engine") {
        FolderBrowser browser;
        Open(browser, empty, 0);
        ms = Open(browser, folder, kEntries);
    } else {
        WatchedPane pane;
        pane.resize(1000, 700);
        pane.show();
        pane.BrowseToPath(empty);  // the window's first paint, as in a program just started
        while (pane.Enumerating() || pane.paints == 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ms = Open(pane, folder, kEntries);
        if (pane.RowCount() != pane.ItemCount()) std::fprintf(stderr, "%d rows for %d items\n", pane.RowCount(), pane.ItemCount());
    }
    std::printf("%.3f\n", ms);
    return 0;
}

double MeasureInFreshProcess(const std::string& self, const std::string& what, const std::string& empty,
                             const std::string& folder) {
    const std::string output = OutputOfFreshProcess(self, {"--measure", what, empty, folder});
    return output.empty() ? -1 : std::atof(output.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--measure") return MeasureInThisProcess(argv[2], argv[3], argv[4]);

    const std::string root = BenchRoot(argc, argv);
    const int runs = CountOption(argc, argv, "runs", 7);
    const std::string empty = root + "/empty";
    const std::string folder = LargeBenchFolder(root);
    if (folder.empty()) return 1;
    MeasureInFreshProcess(argv[0], "engine", empty, folder);  // warms the page cache
    std::vector<double> engine, pane;
    for (int run = 0; run < runs; ++run) {
        engine.push_back(MeasureInFreshProcess(argv[0], "engine", empty, folder));
        pane.push_back(MeasureInFreshProcess(argv[0], "pane", empty, folder));
    }
    std::printf("opening 100,000 entries (median of %d fresh processes each)\n", runs);
    std::printf("%-34s %9.1f ms\n", "listing engine alone", Median(engine));
    std::printf("%-34s %9.1f ms\n", "pane: listed, sorted, laid out, shown", Median(pane));
    std::printf("ratio (pane / engine): %.2f  (limit 2)\n", Median(pane) / Median(engine));
    return 0;
}
