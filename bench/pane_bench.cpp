// A pane's work on a listed folder of 100,000 entries, against the time it took to list it:
// sorting by every column in both directions, switching between view styles, switching grouping
// on, scrolling from top to bottom in Details (the longest frame), and typing a name for the
// incremental search (the slowest key). Not a test: run by hand on a Release build.
//
//   pane_bench [--root DIR]   (the folder is made by listing_bench under the same root)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pane.h"
#include "bench_options.h"
#include "platform/explorer/explorer_pane.h"

namespace {

// Runs the change and paints the pane once, as the user would see it.
template <typename Change>
double TimeShown(TVirtualExplorerEasyListview& pane, Change change) {
    QElapsedTimer timer;
    timer.start();
    change();
    pane.viewport()->repaint();
    return Milliseconds(timer);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string root = BenchRoot(argc, argv);
    const std::string folder = LargeBenchFolder(root);
    if (folder.empty()) return 1;

    TVirtualExplorerEasyListview pane;
    QEventLoop loop;
    ShowBenchPane(pane, loop);
    ListAndWait(pane, loop, folder);  // a first listing warms the caches
    ListAndWait(pane, loop, root + "/empty");
    // The listing is timed with a 5 ms ticker running, whose longest gap is the longest stall.
    double longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, Milliseconds(sinceTick));
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    pane.BrowseToPath(folder);
    loop.exec();
    const double listing = Milliseconds(timer);
    ticker.stop();
    std::printf("listing %d entries in the pane: %.1f ms, longest stall %.1f ms\n", pane.ItemCount(), listing, longestStall);
    std::printf("(limits: sort and grouping 0.5, view 0.1 of the listing, frame 30 ms)\n\n");

    std::printf("%-12s %-11s %9s %6s\n", "sorted by", "direction", "ms", "ratio");
    for (int column = 0; column < pane.HeaderColumnCount(); ++column) {
        for (const TEasySortDirection direction : {esdAscending, esdDescending}) {
            const double ms = TimeShown(pane, [&] { pane.Column(column).SetSortDirection(direction); });
            std::printf("%-12s %-11s %9.1f %6.2f\n", pane.Column(column).Caption().c_str(),
                        direction == esdAscending ? "ascending" : "descending", ms, ms / listing);
        }
    }
    pane.Column(0).SetSortDirection(esdAscending);

    double slowestView = 0;
    int slowFrom = 0;
    int slowTo = 0;
    for (int from = 0; from < 8; ++from) {
        for (int to = 0; to < 8; ++to) {
            if (from == to) continue;
            pane.SetView(from);
            const double ms = TimeShown(pane, [&] { pane.SetView(to); });
            if (ms > slowestView) {
                slowestView = ms;
                slowFrom = from;
                slowTo = to;
            }
        }
    }
    std::printf("\nslowest view switch: %d to %d, %.1f ms, ratio %.3f\n", slowFrom, slowTo, slowestView,
                slowestView / listing);

    std::printf("\n%-12s %9s %6s %7s\n", "grouped by", "ms", "ratio", "groups");
    for (int column = 0; column < pane.HeaderColumnCount(); ++column) {
        pane.SetGrouped(false);
        pane.SetGroupingColumn(column);
        const double ms = TimeShown(pane, [&] { pane.SetGrouped(true); });
        std::printf("%-12s %9.1f %6.2f %7d\n", pane.Column(column).Caption().c_str(), ms, ms / listing, pane.GroupCount());
    }
    pane.SetGrouped(false);

    pane.SetView(elsReport);
    QScrollBar* bar = pane.verticalScrollBar();
    double longestFrame = 0;
    int frames = 0;
    for (bar->setValue(0); bar->value() < bar->maximum(); ++frames) {
        longestFrame = std::max(longestFrame, TimeShown(pane, [&] { bar->setValue(bar->value() + bar->pageStep()); }));
    }
    std::printf("\nscrolling Details top to bottom: %d frames, longest %.1f ms\n", frames, longestFrame);

    // Typing, with a comparator like the program's: the item selected so far never matches.
    pane.OnIncrementalSearch = [&pane](TEasyItem item, const std::string& text) {
        const std::string caption = item.Caption();
        for (const std::string& selected : {pane.FirstSelectedParsingName(), pane.FirstSelectedNameInFolder()}) {
            if (!selected.empty() && caption.find(selected) != std::string::npos) return -1;
        }
        return QString::fromStdString(text).compare(QString::fromStdString(caption).left(static_cast<int>(text.size())),
                                                    Qt::CaseInsensitive);
    };
    std::printf("\n%-16s %-24s %9s %9s   (limit 5 ms a key)\n", "typed", "selected", "slowest", "median");
    for (const char* typed : {"file_054321", "FILE_099990.JPG", "file_00000", "q"}) {
        pane.ClearSelection();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&pane, &escape);  // a new text
        std::vector<double> keys;
        for (const char* c = typed; *c != '\0'; ++c) {
            const QChar character = QLatin1Char(*c);
            QKeyEvent key(QEvent::KeyPress, character.toUpper().unicode(), Qt::NoModifier, QString(character));
            QElapsedTimer keyTimer;
            keyTimer.start();
            QApplication::sendEvent(&pane, &key);
            keys.push_back(Milliseconds(keyTimer));
        }
        std::sort(keys.begin(), keys.end());
        std::printf("%-16s %-24s %9.2f %9.2f\n", typed, pane.FirstSelectedNameInFolder().c_str(), keys.back(),
                    keys[keys.size() / 2]);
    }
    return 0;
}
