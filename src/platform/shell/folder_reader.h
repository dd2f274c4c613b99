#pragma once

// Reading a folder's entries off the main thread: names with readdir, then the facts of each
// entry with fstatat, spread over several threads for large folders.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/shell_item.h"

struct ListingFilter {
    bool folders = true;
    bool nonFolders = true;
    bool hidden = false;  // names beginning with "." and names listed in the folder's ".hidden"
};

using BatchSink = std::function<void(std::vector<TNamespace>&& batch)>;
// Told how many entries a folder holds, once its names are read and before any batch.
using CountSink = std::function<void(std::size_t count)>;

// Reads the folder and hands its entries to `sink` in batches, from the reading threads. Stops
// early when `cancelled` is set. Returns 0, the errno that kept the folder from being read, or
// the errno negated when its names were read but its entries cannot be reached (a folder that
// may be read but not searched); no entry is handed on then.
int ReadFolder(const std::string& folder, const ListingFilter& filter, const std::atomic<bool>& cancelled,
               const BatchSink& sink, const CountSink& count = {});

// Reads a virtual folder or a file-system folder, whichever the item is.
int ReadListing(const TNamespace& folder, const ListingFilter& filter, const std::atomic<bool>& cancelled,
                const BatchSink& sink, const CountSink& count = {});

struct NamedEntries {
    std::vector<TNamespace> present;   // exist and pass the filter
    std::vector<std::string> missing;  // gone, or no longer passing the filter
};

// The current state of a few entries of a folder, after a change was reported for them.
NamedEntries ReadNamedEntries(const std::string& folder, const std::vector<std::string>& names,
                              const ListingFilter& filter);
