// The status bar's update after a selection change on a pane showing 100,000 entries: after
// Ctrl+A (every item selected) and after single clicks at the top, the middle and the end, and a
// full update (objects, path, free space). The free space is asked on a worker thread, so the
// times are the main thread's alone. Not a test: run by hand on a Release build.
//
//   status_bench [--root DIR] [--runs N]   (the folder is made by listing_bench under the same root)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pane.h"
#include "bench_options.h"
#include "platform/explorer/explorer_pane.h"
#include "platform/framework/label_item.h"
#include "window/main_form.h"
#include "window/status_info.h"

namespace {

template <typename Work>
double Timed(Work work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return Milliseconds(timer);
}

struct Figures {
    std::vector<double> ms;
    void Print(const char* what) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-44s %9.3f %9.3f\n", what, ms[ms.size() / 2], ms.back());
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int runs = CountOption(argc, argv, "runs", 21);
    const std::string folder = LargeBenchFolder(BenchRoot(argc, argv));
    if (folder.empty()) return 1;

    QStatusBar bar;
    auto* diskFree = new TSpTBXLabelItem(&bar);
    auto* path = new TSpTBXLabelItem(&bar);
    auto* totals = new TSpTBXLabelItem(&bar);
    bar.addWidget(diskFree);
    bar.addWidget(path);
    bar.addWidget(totals, 1);
    bar.show();
    TStatusInfo status(&bar, diskFree, path, totals);
    StatusInfo = &status;

    TVirtualExplorerEasyListview pane;
    pane.Tag = 1;
    Browsers[1] = &pane;
    ActiveBrowserIdx = 1;
    QEventLoop loop;
    ShowBenchPane(pane, loop);
    ListAndWait(pane, loop, folder);
    std::printf("%d entries listed; %s\n\n", pane.ItemCount(), totals->Caption().toStdString().c_str());
    // As the window binds it: every selection change updates the selection text.
    pane.OnItemSelectionsChanged = [&status](TVirtualExplorerEasyListview*) { status.UpdateStatus(true, -1); };

    std::printf("%-44s %9s %9s\n", "main thread, ms", "median", "slowest");
    Figures selectAllKey, selectAllUpdate, fullAll, clicks, clickUpdates, fullOne;
    const int rows = pane.RowCount();
    for (int run = 0; run < runs; ++run) {
        pane.ClearSelection();
        QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        selectAllKey.ms.push_back(Timed([&] { QApplication::sendEvent(&pane, &ctrlA); }));
        selectAllUpdate.ms.push_back(Timed([&] { status.UpdateStatus(true, -1); }));
        fullAll.ms.push_back(Timed([&] { status.UpdateStatus(false, -1); }));
        for (const int row : {0, rows / 2, rows - 1}) {
            pane.ClearSelection();
            // A single selected item that is not the focused one: the walk starts at the top.
            clicks.ms.push_back(Timed([&] { pane.ItemAtRow(row).SetSelected(true); }));
            clickUpdates.ms.push_back(Timed([&] { status.UpdateStatus(true, -1); }));
        }
        fullOne.ms.push_back(Timed([&] { status.UpdateStatus(false, -1); }));
    }
    selectAllKey.Print("Ctrl+A, with its status update");
    selectAllUpdate.Print("status update, all selected");
    fullAll.Print("full update, all selected");
    clicks.Print("single selection, with its status update");
    clickUpdates.Print("status update, one selected (top/mid/end)");
    fullOne.Print("full update, one selected");
    std::printf("\n%s\n(limit: 5 ms a status update)\n", totals->Caption().toStdString().c_str());
    return 0;
}
