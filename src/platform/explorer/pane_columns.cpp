/*
 * Supplies what a pane's columns hold for each item: ColumnsFor picks the column set by folder,
 * and ColumnText, SortValue and GroupKey give a cell's text, the value rows sort by and the group
 * a row falls in. Type names are fixed captions or the MIME comment guessed from the name's
 * suffix; they and their collation keys sit in static maps that live for the whole program, which
 * is why TypeName and TypeSortKey can return references.
 */
#include "platform/explorer/pane_columns.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QStorageInfo>
#include <sys/stat.h>
#include <unordered_map>

#include "platform/explorer/folder_model.h"
#include "platform/text/collation.h"
#include "platform/text/utf8.h"

namespace {

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kSecondNs = 1'000'000'000;
constexpr std::int64_t kDayNs = 24 * 3600 * kSecondNs;

struct TypeEntry {
    std::string name;
    std::string key;
};

// Caches each fixed caption with its collation key on first use; elements of an unordered_map keep
// their address when others are inserted, so the returned reference stays valid.
const TypeEntry& FixedType(const char* name) {
    static std::unordered_map<std::string, TypeEntry> fixed;
    auto found = fixed.find(name);
    if (found == fixed.end()) found = fixed.emplace(name, TypeEntry{name, CollationKey(name)}).first;
    return found->second;
}

// The part of a name that decides its MIME type by glob: from the first dot when short, else the
// last extension. Names without a dot share one entry.
std::string SuffixOf(const std::string& name) {
    // Searching from index 1 skips a leading dot, so ".bashrc" has no suffix. For example,
    // "archive.tar.gz" keeps ".tar.gz" (7 characters from its first dot), while
    // "a.very.long.name.txt" has 19 from its first dot, over 12, and keeps ".txt".
    const auto firstDot = name.find('.', 1);
    if (firstDot == std::string::npos) return {};
    if (name.size() - firstDot <= 12) return name.substr(firstDot);
    return name.substr(name.rfind('.'));
}

const TypeEntry& FileType(const TNamespace& item) {
    static const QMimeDatabase database;
    static std::unordered_map<std::string, TypeEntry> bySuffix;
    const std::string name = item.NameInFolder();
    const std::string suffix = SuffixOf(name);
    auto found = bySuffix.find(suffix);
    if (found == bySuffix.end()) {
        // Prefixing "x" gives the database a file name made of the suffix alone, so every name
        // with that suffix gets the same type; a name without a suffix is looked up as just "x".
        const QMimeType type = database.mimeTypeForFile(QFile::decodeName(("x" + suffix).c_str()),
                                                        QMimeDatabase::MatchExtension);
        std::string comment = type.comment().toStdString();
        if (comment.empty()) comment = "File";
        const std::string key = CollationKey(comment);
        found = bySuffix.emplace(suffix, TypeEntry{std::move(comment), key}).first;
    }
    return found->second;
}

const TypeEntry& TypeOf(const TNamespace& item) {
    switch (item.Kind()) {
        case ItemKind::Desktop:
        case ItemKind::Computer: return FixedType("System Folder");
        case ItemKind::Volume: return FixedType("Volume");
        case ItemKind::File: break;
    }
    if (item.IsFolder()) return FixedType("Folder");
    if (item.Facts().isBrokenLink) return FixedType("Broken Link");
    return FileType(item);
}

std::string SizeText(std::int64_t bytes) {
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat).toStdString();
}

std::int64_t VolumeBytes(const TNamespace& item, bool total) {
    const QStorageInfo volume(QFile::decodeName(item.FileSystemFolder().c_str()));
    // A volume the storage query cannot read counts as 0 bytes, which SizeGroup puts in "Empty".
    if (!volume.isValid()) return 0;
    return total ? volume.bytesTotal() : volume.bytesAvailable();
}

// Most names start with an ASCII character, whose group is known without decoding the name.
TGroupKey NameGroup(const TNamespace& item) {
    static const std::vector<std::string> letterKeys = [] {
        std::vector<std::string> keys;
        for (char letter = 'A'; letter <= 'Z'; ++letter) keys.push_back(CollationKey(std::string(1, letter)));
        return keys;
    }();
    const std::string_view name = TFolderModel::KeyOf(item);
    const char first = name.empty() ? '\0' : name.front();
    // Digits go to group 0 and ASCII letters to group 1 under their capital, with a collation key
    // made once per letter: "report" and "Readme" both land in "R".
    if (first >= '0' && first <= '9') return {0, "0-9", {}};
    const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
    if (upper >= 'A' && upper <= 'Z') return {1, std::string(1, upper), letterKeys[static_cast<std::size_t>(upper - 'A')]};
    // An ASCII file name starting with neither a digit nor a letter goes to "Other"; any other
    // item, and a file whose name starts with a non-ASCII byte, is judged by the first character
    // of its display name.
    if (static_cast<unsigned char>(first) < 0x80 || item.Kind() != ItemKind::File) {
        if (item.Kind() == ItemKind::File) return {2, "Other", {}};
    }
    const QString display = QString::fromStdString(item.DisplayName());
    const QChar letter = display.isEmpty() ? QChar() : display.front();
    if (letter.isDigit()) return {0, "0-9", {}};
    if (!letter.isLetter()) return {2, "Other", {}};
    static std::unordered_map<std::string, std::string> keys;
    std::string caption = QString(letter).toUpper().toStdString();
    auto found = keys.find(caption);
    if (found == keys.end()) found = keys.emplace(caption, CollationKey(caption)).first;
    return {1, std::move(caption), found->second};
}

TGroupKey SizeGroup(const TNamespace& item, std::int64_t bytes) {
    // Only a folder among files forms the Folders group; a volume's byte count is grouped like a
    // file's size.
    if (item.Kind() == ItemKind::File && item.IsFolder()) return {0, "Folders", {}};
    if (bytes == 0) return {1, "Empty", {}};
    // Under 16 KiB is Tiny, under 1 MiB Small, under 128 MiB Medium and under 1 GiB Large; for
    // example, 200 000 bytes is Small.
    if (bytes < 16 * kKiB) return {2, "Tiny", {}};
    if (bytes < kKiB * kKiB) return {3, "Small", {}};
    if (bytes < 128 * kKiB * kKiB) return {4, "Medium", {}};
    if (bytes < kKiB * kKiB * kKiB) return {5, "Large", {}};
    return {6, "Huge", {}};
}

TGroupKey AgeGroup(std::int64_t modifiedNs, std::int64_t nowNs) {
    // A modification time later than now gives a negative age and lands in the first group.
    const std::int64_t age = nowNs - modifiedNs;
    if (age < kDayNs) return {0, kGroupCaptionLast24Hours, {}};
    if (age < 7 * kDayNs) return {1, "Last Week", {}};
    if (age < 31 * kDayNs) return {2, "Last Month", {}};
    if (age < 365 * kDayNs) return {3, "Last Year", {}};
    return {4, "Older", {}};
}

}  // namespace

std::vector<TPaneColumn> ColumnsFor(const TNamespace& folder) {
    // The Computer folder gets volume capacity columns; every other folder gets the file columns.
    if (folder.Kind() == ItemKind::Computer) {
        return {{ColumnKind::Name, "Name", 200, false},
                {ColumnKind::Type, "Type", 120, false},
                {ColumnKind::TotalSize, "Total Size", 90, true},
                {ColumnKind::FreeSpace, "Free Space", 90, true}};
    }
    return {{ColumnKind::Name, "Name", 240, false},
            {ColumnKind::Size, "Size", 80, true},
            {ColumnKind::Modified, "Modified", 150, false},
            {ColumnKind::Type, "Type", 150, false},
            {ColumnKind::Attributes, "Attributes", 90, false}};
}

const std::string& TypeName(const TNamespace& item) { return TypeOf(item).name; }
const std::string& TypeSortKey(const TNamespace& item) { return TypeOf(item).key; }

std::string PermissionText(std::uint32_t mode) {
    // Each of the nine permission bits puts its letter in place of a dash: mode 0754 gives
    // "rwxr-xr--".
    std::string text = "---------";
    constexpr std::uint32_t kBits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    constexpr char kLetters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        if (mode & kBits[i]) text[static_cast<std::size_t>(i)] = kLetters[i];
    }
    return text;
}

std::string ColumnText(ColumnKind kind, const TNamespace& item) {
    const bool file = item.Kind() == ItemKind::File;
    switch (kind) {
        case ColumnKind::Name: return item.DisplayName();
        case ColumnKind::Size: return file && !item.IsFolder() ? SizeText(item.FileSize()) : std::string();
        case ColumnKind::Modified:
            if (!file) return {};
            return QLocale::system()
                .toString(QDateTime::fromMSecsSinceEpoch(item.Facts().modifiedNs / 1'000'000), QLocale::ShortFormat)
                .toStdString();
        case ColumnKind::Type: return TypeName(item);
        case ColumnKind::Attributes: return file ? PermissionText(item.Facts().mode) : std::string();
        case ColumnKind::TotalSize:
        case ColumnKind::FreeSpace:
            if (item.Kind() != ItemKind::Volume) return {};
            return SizeText(VolumeBytes(item, kind == ColumnKind::TotalSize));
    }
    return {};
}

TSortValue SortValue(ColumnKind kind, const TNamespace& item) {
    switch (kind) {
        // Text columns sort by a pointer to a collation key that outlives the call, with 0 as the
        // number; number columns leave the pointer null.
        case ColumnKind::Name: return {0, &item.SortKey()};
        case ColumnKind::Size: return {item.FileSize(), nullptr};
        case ColumnKind::Modified: return {item.Facts().modifiedNs, nullptr};
        case ColumnKind::Type: return {0, &TypeSortKey(item)};
        // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky,
        // and drops the file-type bits.
        case ColumnKind::Attributes: return {static_cast<std::int64_t>(item.Facts().mode & 07777), nullptr};
        case ColumnKind::TotalSize: return {VolumeBytes(item, true), nullptr};
        case ColumnKind::FreeSpace: return {VolumeBytes(item, false), nullptr};
    }
    return {};
}

TGroupKey GroupKey(ColumnKind kind, const TNamespace& item, std::int64_t nowNs) {
    switch (kind) {
        case ColumnKind::Name: return NameGroup(item);
        case ColumnKind::Size: return SizeGroup(item, item.FileSize());
        case ColumnKind::Modified: return AgeGroup(item.Facts().modifiedNs, nowNs);
        // Each type is a group of its own, captioned by its name and keyed by its collation key.
        case ColumnKind::Type: return {0, TypeName(item), TypeSortKey(item)};
        case ColumnKind::Attributes: {
            std::string text = item.Kind() == ItemKind::File ? PermissionText(item.Facts().mode) : std::string();
            // The permission string serves as both caption and key, so items with equal
            // permissions group together.
            std::string key = text;
            return {0, std::move(text), std::move(key)};
        }
        case ColumnKind::TotalSize: return SizeGroup(item, VolumeBytes(item, true));
        case ColumnKind::FreeSpace: return SizeGroup(item, VolumeBytes(item, false));
    }
    return {};
}
