#pragma once

#include <string>

#include "support/environment_override.h"
#include "support/temp_folder.h"

// A temporary HOME with two data folders (the user's and the system's) and two configuration
// folders, so that the installed applications and the MIME associations are the test's own; the
// machine's file types stay known.
class XdgTree {
public:
    XdgTree();

    void Write(const std::string& file, const std::string& text);
    // A desktop entry of an application that opens the MIME types (a ";" list).
    void App(const std::string& file, const std::string& mimeTypes, const std::string& extra = "");
    void SetEnv(const std::string& name, const std::string& value) { env_.Set(name, value); }

private:
    TempFolder root_;
    EnvironmentOverride env_;
};
