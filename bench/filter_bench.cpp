// Filtering a listed folder of 100,000 entries in a pane, against the time it took to list it:
// applying a filter that keeps 1 % of the items, then clearing it, each until the pane has shown
// the result, with the longest stall of the main thread meanwhile (a 5 ms ticker's longest gap).
// Not a test: run by hand on a Release build.
//
//   filter_bench [--root DIR] [--rounds N]   (the folder is made by listing_bench under the same root)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_pane.h"
#include "bench_options.h"
#include "platform/explorer/explorer_pane.h"
#include "window/mask.h"

namespace {

struct Timing {
    double ms = 0;
    double longestStall = 0;
};

// Runs the step with the ticker going and waits for the pane's OnEnumFinished and its paint.
template <typename Step>
Timing TimeUntilShown(TVirtualExplorerEasyListview& pane, QEventLoop& loop, Step step) {
    Timing timing;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        timing.longestStall = std::max(timing.longestStall, Milliseconds(sinceTick));
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    step();
    loop.exec();
    pane.viewport()->repaint();
    timing.ms = Milliseconds(timer);
    timing.longestStall = std::max(timing.longestStall, Milliseconds(sinceTick));
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string root = BenchRoot(argc, argv);
    const int rounds = CountOption(argc, argv, "rounds", 3);
    const std::string folder = LargeBenchFolder(root);
    if (folder.empty()) return 1;

    // The program's admission: the pane's mask against the item's own name.
    std::unique_ptr<TMask> mask;
    TVirtualExplorerEasyListview pane;
    pane.OnEnumFolder = [&mask](FolderBrowser*, const TNamespace& item, bool& allow) {
        allow = mask == nullptr || mask->Matches(TFolderModel::KeyOf(item));
    };
    QEventLoop loop;
    ShowBenchPane(pane, loop);
    ListAndWait(pane, loop, folder);  // a first listing warms the caches
    ListAndWait(pane, loop, root + "/empty");
    const Timing listing = TimeUntilShown(pane, loop, [&] { pane.BrowseToPath(folder); });
    const int all = pane.ItemCount();
    std::printf("listing %d entries in the pane: %.1f ms, longest stall %.1f ms\n", all, listing.ms,
                listing.longestStall);
    std::printf("(limits: apply and clear 0.2 of the listing, stall 30 ms)\n\n");
    std::printf("%-6s %-7s %7s %9s %6s %9s\n", "round", "step", "items", "ms", "ratio", "stall ms");
    for (int round = 1; round <= rounds; ++round) {
        const Timing apply = TimeUntilShown(pane, loop, [&] {
            mask = std::make_unique<TMask>("*00.*");  // file_000100.txt: one name in a hundred
            pane.ReadmitItems();
        });
        std::printf("%-6d %-7s %7d %9.1f %6.3f %9.1f\n", round, "apply", pane.ItemCount(), apply.ms,
                    apply.ms / listing.ms, apply.longestStall);
        const Timing clear = TimeUntilShown(pane, loop, [&] {
            mask.reset();
            pane.ReadmitItems();
        });
        std::printf("%-6d %-7s %7d %9.1f %6.3f %9.1f\n", round, "clear", pane.ItemCount(), clear.ms,
                    clear.ms / listing.ms, clear.longestStall);
        if (pane.ItemCount() != all) std::printf("the pane lost items: %d of %d\n", pane.ItemCount(), all);
    }
    return 0;
}
