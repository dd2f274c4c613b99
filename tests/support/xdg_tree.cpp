#include "support/xdg_tree.h"

#include <cstdlib>

EnvironmentOverride::~EnvironmentOverride() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

void EnvironmentOverride::Set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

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
