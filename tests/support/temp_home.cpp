#include "support/temp_home.h"

#include <filesystem>
#include <sys/stat.h>

TempHome::TempHome() {
    MakeFolders(home_ / "Desktop");
    Set("HOME", home_.Path());
    Set("XDG_CONFIG_HOME", home_ / "config");
    Set("XDG_DATA_HOME", home_ / "data");
    Set("XDG_CACHE_HOME", home_ / "cache");
    Set("XDG_STATE_HOME", home_ / "state");
    // Searched after XDG_DATA_HOME for installed applications: the machine's file types and
    // icons are kept, its applications are not.
    MakeFolders(home_ / "system-data");
    for (const char* kept : {"mime", "icons", "pixmaps"}) {
        const std::string shared = std::string("/usr/share/") + kept;
        if (Exists(shared)) std::filesystem::create_directory_symlink(shared, home_ / ("system-data/" + std::string(kept)));
    }
    Set("XDG_DATA_DIRS", home_ / "system-data");
    Set("XDG_CONFIG_DIRS", home_ / "system-config");
    // Qt refuses a runtime folder that others may enter.
    MakeFolders(home_ / "runtime");
    ::chmod((home_ / "runtime").c_str(), 0700);
    Set("XDG_RUNTIME_DIR", home_ / "runtime");
}

void TempHome::Set(const std::string& name, const std::string& value) { env_.Set(name, value); }
