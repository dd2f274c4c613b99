#include "support/xdg_tree.h"

#include <cstdlib>

XdgTree::XdgTree() {
    env_.Set("HOME", root_.Path());
    env_.Set("XDG_DATA_HOME", root_ / "user-data");
    env_.Set("XDG_DATA_DIRS", root_ / "system-data");
    env_.Set("XDG_CONFIG_HOME", root_ / "user-config");
    env_.Set("XDG_CONFIG_DIRS", root_ / "system-config");
    env_.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    for (const char* folder : {"user-data/applications", "system-data/applications/kde", "user-config", "system-config"}) {
        MakeFolders(root_ / folder);
    }
}

void XdgTree::Write(const std::string& file, const std::string& text) { WriteTextFile(root_ / file, text); }

void XdgTree::App(const std::string& file, const std::string& mimeTypes, const std::string& extra) {
    Write(file, "[Desktop Entry]\nType=Application\nName=" + file + "\nExec=run\nMimeType=" + mimeTypes + "\n" + extra);
}
