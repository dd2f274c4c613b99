// Shows a folder in a pane in each of the eight view styles and writes a picture of each:
//   pane_gallery FOLDER OUTPUT_DIR [--grouped COLUMN]
// With a real display (Xvfb) the window is shown and grabbed from the screen; on the offscreen
// platform the widget renders itself.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <string>

#include "platform/explorer/explorer_pane.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: pane_gallery FOLDER OUTPUT_DIR [--grouped COLUMN]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);
    const int groupingColumn = argc >= 5 && std::string(argv[3]) == "--grouped" ? std::atoi(argv[4]) : -1;

    TVirtualExplorerEasyListview pane;
    pane.resize(900, 560);
    pane.show();
    QEventLoop loop;
    pane.OnEnumFinished = [&loop](FolderBrowser*) { loop.quit(); };
    pane.BrowseToPath(folder);
    loop.exec();
    if (groupingColumn >= 0) {
        pane.SetGroupingColumn(groupingColumn);
        pane.SetGrouped(true);
    }
    const char* names[] = {"0-icons", "1-small-icons", "2-list", "3-details", "4-thumbnails", "5-tile", "6-film-strip", "7-grid"};
    for (int view = 0; view < 8; ++view) {
        pane.SetView(view);
        if (pane.ItemCount() > 2) {
            pane.ItemAtRow(1).SetSelected(true);
            pane.ItemAtRow(2).SetSelected(true);
        }
        QTimer::singleShot(150, &loop, &QEventLoop::quit);
        loop.exec();
        const QPixmap picture = pane.grab();
        const QString file = output + "/" + names[view] + ".png";
        if (!picture.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
    return 0;
}
