// A pane's work on a listed folder of 100,000 entries, against the time it took to list it:
// sorting by every column in both directions and switching grouping on by every column. Not a
// test: run by hand on a Release build.
//
//   pane_bench [--root DIR]   (the folder is made by listing_bench under the same root)

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/explorer/folder_browser.h"
#include "platform/explorer/pane_order.h"

namespace {

double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp != nullptr ? tmp : "/tmp") + "/kivro-listing-bench";
    if (argc == 3 && std::string(argv[1]) == "--root") root = argv[2];
    const std::string folder = root + "/entries-100000";
    if (!std::filesystem::exists(folder)) {
        std::fprintf(stderr, "%s is missing: run listing_bench first\n", folder.c_str());
        return 1;
    }

    FolderBrowser browser;
    QEventLoop loop;
    browser.OnEnumFinished = [&loop](FolderBrowser*) { loop.quit(); };
    browser.BrowseToPath(folder);  // a first listing warms the caches
    loop.exec();
    browser.BrowseToPath(root + "/empty");
    loop.exec();
    QElapsedTimer timer;
    timer.start();
    browser.BrowseToPath(folder);
    loop.exec();
    const double listing = Milliseconds(timer);
    std::printf("listing %d entries: %.1f ms\n\n", browser.ItemCount(), listing);

    const std::int64_t now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    TPaneOrder order;
    order.SetColumns(ColumnsFor(browser.CurrentFolder()));
    std::printf("%-12s %-11s %9s %6s\n", "column", "direction", "ms", "ratio");
    for (int column = 0; column < static_cast<int>(order.Columns().size()); ++column) {
        for (const TSortDirection direction : {esdAscending, esdDescending}) {
            order.SetSort(column, direction);
            timer.restart();
            order.Rebuild(browser.Model(), now);
            const double sorting = Milliseconds(timer);
            std::printf("%-12s %-11s %9.1f %6.2f\n", order.Columns()[static_cast<std::size_t>(column)].caption.c_str(),
                        direction == esdAscending ? "ascending" : "descending", sorting, sorting / listing);
        }
    }
    std::printf("\n%-12s %9s %6s %7s\n", "grouped by", "ms", "ratio", "groups");
    order.SetSort(0, esdAscending);
    for (int column = 0; column < static_cast<int>(order.Columns().size()); ++column) {
        order.SetGrouped(false);
        order.Rebuild(browser.Model(), now);
        order.SetGroupingColumn(column);
        order.SetGrouped(true);
        timer.restart();
        order.Rebuild(browser.Model(), now);
        const double grouping = Milliseconds(timer);
        std::printf("%-12s %9.1f %6.2f %7zu\n", order.Columns()[static_cast<std::size_t>(column)].caption.c_str(),
                    grouping, grouping / listing, order.Groups().size());
    }
    return 0;
}
