#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

// Environment variables changed for one test and put back afterwards.
class EnvironmentOverride {
public:
    EnvironmentOverride() = default;
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

    // Sets the variable, or removes it when there is no value.
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A temporary HOME with two data folders (the user's and the system's) and two configuration
// folders, so that the installed applications and the MIME associations are the test's own.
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
