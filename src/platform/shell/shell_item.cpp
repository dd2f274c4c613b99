/*
 * Builds shell items from the file system and from the two virtual roots, and answers questions
 * about them. File facts come from one fstatat that does not follow a link and, for a link, a
 * second that does, so a working link describes its target. The TNamespace factories set kind,
 * parsing name and label, and the accessors derive names, sort keys and the folder to list from
 * those. FromId and ItemListFromPath read the disk again to turn identifiers back into items, and
 * ParentFolder walks up paths, passing over those that are gone.
 */
#include "platform/shell/shell_item.h"

#include <QStandardPaths>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/volumes.h"
#include "platform/text/collation.h"
#include "platform/text/utf8.h"

namespace {

// Whole seconds are scaled to nanoseconds and the fraction added: 2 s and 5 ns give 2000000005.
std::int64_t NanosecondsOf(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool IsExistingFolder(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a folder also counts as an existing folder.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b/" → "/a/b"; "/" stays.
std::string WithoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

std::string ParentPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // No slash, or only the leading one as in "/a", gives "/"; "/a/b" gives "/a".
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::optional<FileFacts> FileFactsAt(int folder, const char* name) {
    struct stat own {};
    // The entry itself is read first, so a broken link still yields facts instead of nothing.
    if (::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    FileFacts facts;
    const struct stat* described = &own;
    struct stat target {};
    if (S_ISLNK(own.st_mode)) {
        facts.isLink = true;
        // Following the link may fail; the facts then keep the link's own stat and are marked
        // broken.
        if (::fstatat(folder, name, &target, 0) == 0) {
            described = &target;
        } else {
            facts.isBrokenLink = true;
        }
    }
    facts.mode = described->st_mode;
    facts.isFolder = S_ISDIR(described->st_mode);
    // Folders and broken links count 0 bytes; a link to a file counts its target's size.
    facts.size = facts.isFolder || facts.isBrokenLink ? 0 : described->st_size;
    facts.modifiedNs = NanosecondsOf(described->st_mtim);
    return facts;
}

std::optional<FileFacts> ReadFileFacts(const std::string& path) { return FileFactsAt(AT_FDCWD, path.c_str()); }

std::string HomePath() { return QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString(); }

std::string DesktopPath() {
    const std::string desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    // An unset or missing desktop folder falls back to home, which ListsFileSystemFolder then
    // takes as a desktop without a folder of its own.
    return !desktop.empty() && IsExistingFolder(desktop) ? desktop : HomePath();
}

TNamespace::TNamespace(ItemKind kind, std::string path, std::string label)
    : path_(std::move(path)), label_(std::move(label)), kind_(kind) {}

TNamespace TNamespace::Desktop() {
    TNamespace item(ItemKind::Desktop, DesktopPath(), "Desktop");
    item.facts_.isFolder = true;
    return item;
}

TNamespace TNamespace::Computer() {
    TNamespace item(ItemKind::Computer, std::string(kComputerParsingName), "My Computer");
    item.facts_.isFolder = true;
    return item;
}

// Volumes keep a parsing name that ends in "/", so that the name filter sees an empty name.
TNamespace TNamespace::Volume(const std::string& mountPoint, std::string label) {
    const std::string root = WithoutTrailingSlashes(mountPoint);
    // "/media/usb//" becomes "/media/usb/", labelled "/media/usb" when no label is given; "/"
    // stays "/".
    TNamespace item(ItemKind::Volume, root == "/" ? root : root + "/", label.empty() ? root : std::move(label));
    item.facts_.isFolder = true;
    return item;
}

TNamespace TNamespace::File(std::string path, const FileFacts& facts) {
    TNamespace item(ItemKind::File, std::move(path));
    item.facts_ = facts;
    return item;
}

std::optional<TNamespace> TNamespace::FromId(const ItemId& id) {
    switch (id.kind) {
        case ItemKind::Desktop: return Desktop();
        case ItemKind::Computer: return Computer();
        case ItemKind::Volume:
        case ItemKind::File: break;
    }
    // Volume identifiers fall through to here too, so they come back as File items for their mount
    // path.
    const std::string path = WithoutTrailingSlashes(id.parsingName);
    if (!IsFileSystemPath(path)) return std::nullopt;
    const std::optional<FileFacts> facts = ReadFileFacts(path);
    if (!facts) return std::nullopt;
    return File(path, *facts);
}

std::string TNamespace::NameInFolder() const {
    // A volume's name is its mount point without the trailing slash.
    if (kind_ == ItemKind::Volume) return WithoutTrailingSlashes(path_);
    // My Computer answers its GUID parsing name, and the root answers "/", since neither has a
    // last component.
    if (kind_ == ItemKind::Computer || path_ == "/") return path_;
    const auto slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string TNamespace::DisplayName() const {
    if (!label_.empty()) return utf8::Sanitized(label_);
    return utf8::Sanitized(NameInFolder());
}

const std::string& TNamespace::SortKey() const {
    // Cached in the mutable sortKey_ on first call; the label wins over the name, as in
    // DisplayName.
    if (sortKey_.empty()) sortKey_ = CollationKey(label_.empty() ? NameInFolder() : label_);
    return sortKey_;
}

std::string TNamespace::FileSystemFolder() const {
    if (kind_ == ItemKind::Computer) return {};
    return WithoutTrailingSlashes(path_);
}

bool TNamespace::ListsFileSystemFolder() const {
    if (kind_ == ItemKind::Computer) return false;
    // A desktop that fell back to the home folder lists no file-system folder.
    return kind_ != ItemKind::Desktop || path_ != HomePath();
}

bool TNamespace::CopyAllowed() const {
    if (!ListsFileSystemFolder() || !IsFolder()) return false;
    // access checks write permission on the folder for the process's real user.
    return ::access(FileSystemFolder().c_str(), W_OK) == 0;
}

std::int64_t TNamespace::FolderSize() const {
    if (kind_ == ItemKind::Computer || !IsFolder()) return 0;
    // O_DIRECTORY makes the open fail for anything that is not a folder; the size is then 0.
    const int folder = ::open(FileSystemFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    DIR* dir = ::fdopendir(folder);
    if (dir == nullptr) {
        ::close(folder);
        return 0;
    }
    std::int64_t total = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Entries are read relative to the open folder; entries gone since the listing are
        // skipped, and folders and links to folders add nothing.
        if (const auto facts = FileFactsAt(::dirfd(dir), entry->d_name)) total += facts->isFolder ? 0 : facts->size;
    }
    ::closedir(dir);
    return total;
}

std::optional<ItemId> ItemListFromPath(std::string_view text) {
    // The GUID name is matched before the path check, which it would fail.
    if (text == kComputerParsingName) return ItemId{ItemKind::Computer, std::string(text)};
    if (!IsFileSystemPath(text)) return std::nullopt;
    const std::string path = WithoutTrailingSlashes(text);
    if (!ReadFileFacts(path)) return std::nullopt;
    return ItemId{ItemKind::File, path};
}

std::optional<TNamespace> ParentFolder(const TNamespace& item) {
    switch (item.Kind()) {
        case ItemKind::Desktop: return std::nullopt;
        case ItemKind::Computer: return TNamespace::Desktop();
        case ItemKind::Volume: return TNamespace::Computer();
        case ItemKind::File: break;
    }
    std::string path = item.FileSystemFolder();
    // Above the root comes My Computer.
    if (path == "/") return TNamespace::Computer();
    // Above a folder that is gone (removed, or its volume unmounted), the nearest that is still there.
    for (;;) {
        // From "/media/usb/gone/sub" this tries "/media/usb/gone", then "/media/usb", returning
        // the first that exists as a folder; entries that are files are passed over too, and "/"
        // ends the loop whatever FromId gives for it.
        path = ParentPath(path);
        std::optional<TNamespace> parent = TNamespace::FromId({ItemKind::File, path});
        if ((parent && parent->IsFolder()) || path == "/") return parent;
    }
}
