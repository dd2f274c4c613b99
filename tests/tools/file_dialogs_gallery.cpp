// Pictures of the file dialogs as a user sees them: the progress of a long copy and the
// properties of a folder.
//   file_dialogs_gallery WORK_FOLDER OUTPUT_DIR
// Run under Xvfb with a window manager (scripts/dialog-screenshots); the screen is grabbed.

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/explorer/file_operation_runner.h"
#include "platform/explorer/properties_dialog.h"
#include "platform/framework/application.h"
#include "platform/shell/shell_item.h"

namespace {

// Enough small files that copying them takes a few seconds.
void MakeTree(const std::string& root) {
    for (int folder = 0; folder < 200; ++folder) {
        const std::string path = root + "/photos " + std::to_string(folder);
        QDir().mkpath(QString::fromStdString(path));
        for (int file = 0; file < 300; ++file) {
            std::ofstream(path + "/picture " + std::to_string(file) + ".jpg") << std::string(4096, 'x');
        }
    }
}

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void GrabScreen(const std::string& file) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file));
    std::printf("%s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.SetTitle("kivroFile 2");
    if (argc != 3) {
        std::fprintf(stderr, "usage: file_dialogs_gallery WORK_FOLDER OUTPUT_DIR\n");
        return 2;
    }
    const std::string work = argv[1];
    const std::string output = argv[2];
    QDir().mkpath(QString::fromStdString(output));
    MakeTree(work + "/source");
    QDir().mkpath(QString::fromStdString(work + "/target"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("kivroFile 2"));
    window.resize(700, 450);
    window.show();

    bool finished = false;
    TFileOperation* copy = TFileOperation::Start({fileops::Kind::Copy, {work + "/source"}, work + "/target"}, &window);
    copy->OnFinished = [&](const fileops::Outcome&) { finished = true; };
    Wait(1500);
    GrabScreen(output + "/progress.png");
    if (!finished) copy->Cancel();
    while (!finished) Wait(50);

    const std::optional<ItemId> id = ItemListFromPath(work + "/source");
    if (id) {
        if (const std::optional<TNamespace> item = TNamespace::FromId(*id)) ShowPropertiesDialog(*item, &window);
    }
    Wait(2500);  // the count of the folder's contents
    GrabScreen(output + "/properties.png");
    return 0;
}
