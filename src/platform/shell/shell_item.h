#pragma once

// The shell item: one entry of the namespace that the panes show. File-system items keep the
// real bytes of their path (names need not be valid UTF-8); virtual folders have "::{GUID}"
// parsing names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ItemKind : std::uint8_t {
    Desktop,   // the namespace root
    Computer,  // My Computer: the mounted volumes
    Volume,    // a mounted volume as listed under My Computer
    File       // a file or folder of the file system
};

// An item identifier list: enough to find the item again.
struct ItemId {
    ItemKind kind = ItemKind::File;
    std::string parsingName;
    bool operator==(const ItemId&) const = default;
};

inline constexpr std::string_view kComputerParsingName = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

// What a listing learns about a file-system entry.
struct FileFacts {
    std::int64_t size = 0;          // bytes; 0 for folders
    std::int64_t modifiedNs = 0;    // nanoseconds since the epoch
    std::uint32_t mode = 0;         // type and permission bits (of the target for a link)
    bool isFolder = false;          // a folder, or a link to one
    bool isLink = false;
    bool isBrokenLink = false;
    bool isHidden = false;
};

class TNamespace {
public:
    static TNamespace Desktop();
    static TNamespace Computer();
    static TNamespace Volume(const std::string& mountPoint, std::string label);
    static TNamespace File(std::string path, const FileFacts& facts);

    // The item as it is on disk now; nothing when the identifier names nothing that exists.
    static std::optional<TNamespace> FromId(const ItemId& id);

    const std::string& ParsingName() const { return path_; }
    // The item's own name within its folder (for a volume, its mount point).
    std::string NameInFolder() const;
    // The name shown: valid UTF-8, broken bytes shown as U+FFFD.
    std::string DisplayName() const;
    const std::string& AddressBarParsingName() const { return path_; }

    ItemKind Kind() const { return kind_; }
    bool IsFolder() const { return kind_ != ItemKind::File || facts_.isFolder; }
    bool IsDesktopFolder() const { return kind_ == ItemKind::Desktop; }
    bool IsVirtual() const { return kind_ == ItemKind::Computer; }
    // Whether the folder's listing shows what its file-system folder holds: not so for My Computer,
    // nor for the desktop without a desktop folder of its own (it then lists its fixed items only).
    bool ListsFileSystemFolder() const;
    // Whether new items may be made in this folder: a writable folder whose listing would show them.
    bool CopyAllowed() const;
    // The item's own size; a folder counts 0.
    std::int64_t FileSize() const { return IsFolder() ? 0 : facts_.size; }
    // The sizes of the entries directly in the folder (folders 0); 0 outside the file system.
    std::int64_t FolderSize() const;
    ItemId AbsolutePIDL() const { return {kind_, path_}; }

    const FileFacts& Facts() const { return facts_; }
    // The collation key of the display name, made on first use (the folder readers make it on
    // their own threads, so that sorting a large folder costs the main thread no collation).
    const std::string& SortKey() const;
    // The folder to read for this item's listing ("" for My Computer).
    std::string FileSystemFolder() const;

private:
    TNamespace(ItemKind kind, std::string path, std::string label = {});

    std::string path_;
    std::string label_;  // display name of virtual items and volumes
    mutable std::string sortKey_;
    FileFacts facts_;
    ItemKind kind_ = ItemKind::File;
};

// Resolves a parsing name: "::{20D04FE0-…}", or an absolute path that exists. Nothing for any
// other text (relative paths, missing files).
std::optional<ItemId> ItemListFromPath(std::string_view text);

// The folder above: a file's folder, "/" → My Computer → the desktop; nothing above the desktop.
// Folders above that are gone are passed over.
std::optional<TNamespace> ParentFolder(const TNamespace& item);

// The desktop folder (XDG), or the home folder when there is none.
std::string DesktopPath();
std::string HomePath();

// Reads the facts of a file-system entry, relative to an open folder (AT_FDCWD for a full path);
// nothing when it does not exist. A link to a folder is a folder; a broken link is a file.
std::optional<FileFacts> FileFactsAt(int folder, const char* name);
std::optional<FileFacts> ReadFileFacts(const std::string& path);
