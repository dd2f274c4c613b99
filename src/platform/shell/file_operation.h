#pragma once

// The file-operation engine: copy, move, link, move to trash and delete, with progress, name
// conflicts and per-item failures. No widgets; runs synchronously on whichever thread calls it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fileops {

enum class Kind { Copy, Move, Link, Trash, Delete };

struct Request {
    Kind kind = Kind::Copy;
    std::vector<std::string> sources;  // absolute paths
    std::string targetFolder;          // empty for Trash and Delete
};

enum class ConflictChoice { Replace, Skip, KeepBoth, Cancel };

// The item `source` is about to be placed at `target`, where something of that name exists.
struct ConflictQuestion {
    std::string source, target;
    bool sourceIsFolder = false, targetIsFolder = false;
};

struct ConflictAnswer {
    ConflictChoice choice = ConflictChoice::Cancel;
    bool forAll = false;  // the same choice for every later conflict of this operation
};

struct Progress {
    std::uint64_t bytesDone = 0, bytesTotal = 0, itemsDone = 0, itemsTotal = 0;
    std::string current;  // the item being worked on
};

struct Outcome {
    bool cancelled = false;
    std::vector<std::string> failures;  // one message per failed item, naming it and the reason
    std::vector<std::string> made;      // the top-level items made in the target folder
};

struct Callbacks {
    // Called on the engine's thread and waited for. Without it every conflict is skipped.
    std::function<ConflictAnswer(const ConflictQuestion&)> askConflict;
    // Called on the engine's thread, at most once per interval, and once more at the end.
    std::function<void(const Progress&)> progress;
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::milliseconds progressInterval{50};
};

// Runs the whole operation on the calling thread. Nothing at a source is ever lost: a failed
// item leaves its source whole and its partial copy removed, and the other items go on. A move
// between file systems removes a source item only while it is the same item, unchanged since it
// was copied, and its copy is still in place under its name; any other stays and is reported.
// A copy that is gone or changed by the end of its item is reported, not listed as made.
// Delete leaves a folder where another file system is mounted, and takes the record of an item
// of a trash along with it.
Outcome Run(const Request& request, const Callbacks& callbacks);

// A name not yet taken in the folder: "a.txt" gives "a (2).txt", then "a (3).txt"; folders and
// names without an extension give "x (2)".
std::string KeepBothName(const std::string& folder, const std::string& name);

}  // namespace fileops
