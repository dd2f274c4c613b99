#include "support/temp_home.h"

#include <cstdlib>

TempHome::TempHome() {
    MakeFolders(home_ / "Desktop");
    Set("HOME", home_.Path());
    Set("XDG_CONFIG_HOME", home_ / "config");
}

TempHome::~TempHome() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

void TempHome::Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
}
