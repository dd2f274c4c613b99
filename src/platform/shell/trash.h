#pragma once

// The freedesktop.org Trash: the user's home trash and the trash folders on mounted volumes.

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace trash {

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when XDG_DATA_HOME is unset or not absolute.
std::string HomeTrashFolder();

// The user's trash folders that exist: the home trash, and on each volume root $root/.Trash/$uid
// (only when $root/.Trash is a real folder with the sticky bit, as the Trash specification asks)
// and $root/.Trash-$uid (only when it is a real folder owned by the user).
std::vector<std::string> TrashFolders(const std::string& homeTrash,
                                      const std::vector<std::string>& volumeRoots, uid_t uid);

// Deletes everything in files/ and info/ of the trash folder, and its directorysizes file.
// Symbolic links are removed, never followed; read-only folders inside are made writable first.
// Failures are skipped: whatever can go, goes.
void EmptyTrashFolder(const std::string& trashFolder);

// Empties every trash folder of the user, now, on the calling thread.
void EmptyAllTrashFolders();

// Moves the item into the trash that takes items of its file system: the home trash when the item
// lies on the home trash's file system, otherwise $topdir/.Trash/$uid (only under a real sticky
// $topdir/.Trash) or $topdir/.Trash-$uid (made 0700 when missing; only a real folder of ours).
// The info file is made first and removed again when the item cannot follow. An item already in
// a trash, a trash's own folder (the trash, its files or info), and a folder with another file
// system mounted inside it (which would be emptied with the trash), are refused. Returns an
// empty text on success, otherwise the reason the item was left where it is; it is never
// deleted.
std::string MoveToTrash(const std::string& path);

// Where an item lies in a trash folder (the home trash, or a volume's .Trash/$uid or .Trash-$uid
// of any user): inside its files or info folder, at any depth. For an item right inside files,
// `record` is its info file, which nothing else may use. `trashFolder`: the item is not inside but
// one of the folders a trash is made of: the trash folder itself, its files or its info.
struct TrashPlace {
    bool inTrash = false;
    std::string record;
    bool trashFolder = false;
};
TrashPlace PlaceInTrash(const std::string& path);

// The mount points of the mounted volumes. Tests point this elsewhere so that the real trash
// folders are never touched; an empty function restores the real list.
void SetVolumeRootsSource(std::function<std::vector<std::string>()> source);

}  // namespace trash
