#pragma once

// Named points of a copy or a move, where tests put their faults (a copy removed, replaced or
// cut off, a disk filled, a source changed) exactly between two steps instead of racing the
// engine's thread. Nothing outside the tests sets the hook; a step then costs one test of an
// empty function.

#include <functional>
#include <string>

namespace fileops {

enum class Step {
    ChunkWritten,  // one more stretch of a file's bytes is written; its copy is still open
    FileCopied,    // a file's bytes are written and its copy closed
    FolderCopied,  // every entry of a folder is copied and the folder has its mode and times
    CopyMade,      // a whole item is copied and on disk, before it replaces anything or its
                   // source is removed (a replacing copy still has its temporary name)
    CopyPlaced,    // a moved item's copy has its own name; its source is removed next
};

// Called with the step and the source item it is about; an empty function removes the hook.
// Not for use while an operation runs.
void SetStepHookForTests(std::function<void(Step, const std::string& source)> hook);

}  // namespace fileops
