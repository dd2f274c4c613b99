#pragma once

// Crash-safe whole-file writes for the data files, the removal of what interrupted writes left,
// and the copies kept of files that could not be used.

#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/file_descriptor.h"

// Writes the bytes to a new file in the target's folder, flushes it to disk and renames it over
// the target, so that readers see either the old file or the whole new one. A new file gets the
// user's umask; a replaced file keeps its permissions; a file the user may not write is not
// replaced, nor one that a folder with the sticky bit (as /tmp) keeps for its owner. A symbolic
// link in the target's place is replaced by the new file and what it points to is never written,
// so that a link planted in the data folder cannot direct a write elsewhere.
// A file marked with KeepWhenReplaced is kept first. Raises EFCreateError naming the file when any
// step fails; the target is then untouched and the temporary file removed.
void SaveFileAtomically(const std::string& fileName, std::string_view bytes);

// The same, for a file that arrives piece by piece and is never held whole: the pieces go to the
// temporary file as they come, and Commit puts it in the target's place by the same steps. A
// stream destroyed without a Commit removes its temporary file and leaves the target untouched.
// Each step raises EFCreateError naming the file when it fails. Commit may run on a worker
// thread: flushing a large file to disk takes time.
class TSaveFileStream {
public:
    explicit TSaveFileStream(std::string fileName);
    ~TSaveFileStream();
    TSaveFileStream(const TSaveFileStream&) = delete;
    TSaveFileStream& operator=(const TSaveFileStream&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    [[noreturn]] void Fail(int error);

    std::string fileName_;
    std::string temporaryName_;
    FileDescriptor fd_;
};

// Removes what saves of these files left behind when the program was killed while saving: the
// regular files beside each, named as its temporary files are ("<name>.tmp-" and a number) and not
// being written by a save under way. Links, folders, pipes and any other name stay.
void RemoveInterruptedSaves(const std::vector<std::string>& fileNames);

// The file's content could not be used, so the next SaveFileAtomically over it keeps the old file
// beside it first, under a name no earlier kept copy has: "<name>.unreadable", else
// "<name>.unreadable-2", "-3", and so on. Returns the name it will most likely get (another copy
// made meanwhile may push it on); empty when there is nothing to keep: no file, an empty one, or
// anything but a regular file in that place (a link is replaced, its target never touched).
std::string KeepWhenReplaced(const std::string& fileName);

// For a marked file that no save will replace (a list written only while it holds an entry): moves
// it to a free kept name at once, so that it is kept and not found damaged again.
void SetAsideWhenMarked(const std::string& fileName);

// Why the next SaveFileAtomically would leave the regular file at this path as it is, as the end of
// a sentence ("it may not be written"); empty when it would replace it, or when no regular file
// stands there. A file marked with KeepWhenReplaced is not replaced either when no copy of it can
// be kept: it can be neither read nor linked (the system links another user's file only for a user
// who may read and write it).
std::string WhyNotReplaced(const std::string& fileName);
