#include "support/xdg_tree.h"

#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>

XdgTree::XdgTree() {
    // Qt reads its file-type database from the data folders again every few seconds: the tree
    // keeps the machine's, or files would lose their types whenever that happens inside a test.
    const QString types = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime", QStandardPaths::LocateDirectory);
    env_.Set("HOME", root_.Path());
    env_.Set("XDG_DATA_HOME", root_ / "user-data");
    env_.Set("XDG_DATA_DIRS", root_ / "system-data");
    env_.Set("XDG_CONFIG_HOME", root_ / "user-config");
    env_.Set("XDG_CONFIG_DIRS", root_ / "system-config");
    env_.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    for (const char* folder : {"user-data/applications", "system-data/applications/kde", "user-config", "system-config"}) {
        MakeFolders(root_ / folder);
    }
    if (!types.isEmpty()) std::filesystem::create_directory_symlink(types.toStdString(), root_ / "system-data/mime");
}

void XdgTree::Write(const std::string& file, const std::string& text) { WriteTextFile(root_ / file, text); }

void XdgTree::App(const std::string& file, const std::string& mimeTypes, const std::string& extra) {
    Write(file, "[Desktop Entry]\nType=Application\nName=" + file + "\nExec=run\nMimeType=" + mimeTypes + "\n" + extra);
}
