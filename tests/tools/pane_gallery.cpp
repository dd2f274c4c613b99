// Shows a folder in a pane in each of the eight view styles and writes a picture of each:
//   pane_gallery FOLDER OUTPUT_DIR [--grouped COLUMN]
//   pane_gallery --make-fixture FOLDER   (a folder of documents, subfolders and JPEG pictures)
// With a real display (Xvfb) the window is shown and grabbed from the screen; on the offscreen
// platform the widget renders itself.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QPixmap>
#include <fstream>
#include <QTimer>
#include <cstdio>
#include <string>

#include "platform/explorer/explorer_pane.h"

namespace {

void MakeFixture(const QString& folder) {
    QDir().mkpath(folder);
    for (const char* sub : {"Projects", "Holiday photos", "music"}) QDir(folder).mkpath(sub);
    for (int i = 1; i <= 24; ++i) {
        std::ofstream(QString("%1/report %2.txt").arg(folder).arg(i).toStdString()) << std::string(static_cast<std::size_t>(i * 700), 'x');
    }
    const struct {
        const char* name;
        QColor sky;
        QColor sun;
        QSize size;
    } pictures[] = {{"sunset.jpg", QColor(250, 120, 40), QColor(255, 230, 80), {1600, 1200}},
                    {"sea.jpg", QColor(30, 90, 200), QColor(240, 240, 255), {1200, 1600}},
                    {"forest.jpg", QColor(20, 120, 50), QColor(200, 250, 120), {2000, 1000}},
                    {"night.jpg", QColor(10, 10, 60), QColor(250, 250, 200), {800, 800}}};
    for (const auto& picture : pictures) {
        QImage image(picture.size, QImage::Format_RGB32);
        image.fill(picture.sky);
        QPainter painter(&image);
        painter.setBrush(picture.sun);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(image.width() / 2, image.height() / 2), image.width() / 5, image.width() / 5);
        painter.end();
        image.save(folder + "/" + picture.name, "JPEG", 85);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--make-fixture") {
        MakeFixture(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: pane_gallery FOLDER OUTPUT_DIR [--grouped COLUMN]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);
    const int groupingColumn = argc >= 5 && std::string(argv[3]) == "--grouped" ? std::atoi(argv[4]) : -1;

    TVirtualExplorerEasyListview pane;
    pane.setWindowTitle(QStringLiteral("pane gallery"));
    pane.setGeometry(40, 40, 900, 560);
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
        pane.grab();  // asks for the thumbnails of what is shown
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        // On a real display the screen is taken, as a user would see it.
        const QPixmap picture = QGuiApplication::platformName() == QLatin1String("xcb")
                                    ? pane.screen()->grabWindow(0)
                                    : pane.grab();
        const QString file = output + "/" + names[view] + ".png";
        if (!picture.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
    return 0;
}
