#pragma once

#include <string>

#include "support/environment_override.h"
#include "support/temp_folder.h"

// HOME (with a Desktop folder) and every XDG base folder in a temporary folder for the life of
// the object, so that the desktop, the user's folder settings and templates, the installed
// applications and the caches are not the user's own. The old values come back afterwards.
class TempHome {
public:
    TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return home_.Path(); }

private:
    void Set(const std::string& name, const std::string& value);

    TempFolder home_;
    EnvironmentOverride env_;
};
