/*
 * Changes environment variables for a test and puts them back: Set records each variable's earlier
 * value, or its absence, before changing it, and the destructor restores those records.
 */
#include "support/environment_override.h"

#include <cstdlib>

EnvironmentOverride::~EnvironmentOverride() {
    // Newest record first, so a variable set twice ends with the value it had before the first
    // Set.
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
