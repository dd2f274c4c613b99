#pragma once

// What the benchmarks on the folders of listing_bench share: where those folders lie, their
// numeric options, and milliseconds from a timer.

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// "--root DIR" when given, else the named folder in $TMPDIR (or /tmp).
inline std::string BenchRoot(int argc, char** argv, const char* name = "kivro-listing-bench") {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--root") return argv[i + 1];
    }
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
}

// The count N of "--NAME N" (at least 1), else the fallback.
inline int CountOption(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (argv[i] == "--" + name) return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

// The folder of 100,000 entries that listing_bench makes under the root (with an empty one
// beside it); empty, after telling how to make them, when either is missing.
inline std::string LargeBenchFolder(const std::string& root) {
    const std::string folder = root + "/entries-100000";
    if (!std::filesystem::exists(folder) || !std::filesystem::exists(root + "/empty")) {
        std::fprintf(stderr, "%s is missing: run listing_bench first\n", folder.c_str());
        return {};
    }
    return folder;
}
