#pragma once

// The columns a pane shows for a folder, what each shows for an item, and how each sorts and
// groups. File-system folders: Name, Size, Modified, Type, Attributes; My Computer: Name, Type,
// Total Size, Free Space. Sorting puts folders first and compares names in natural order by the
// user's locale; groups are runs of equal group ranks, each with its caption.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell/shell_item.h"

enum class ColumnKind : std::uint8_t { Name, Size, Modified, Type, Attributes, TotalSize, FreeSpace };

struct TPaneColumn {
    ColumnKind kind;
    std::string caption;
    int defaultWidth;
    bool alignRight;
};

std::vector<TPaneColumn> ColumnsFor(const TNamespace& folder);

// The text of the column for the item, as shown.
std::string ColumnText(ColumnKind kind, const TNamespace& item);

// The type shown for an item: a folder, a volume, or the description of the MIME type its name
// suggests, and its collation key. Shared per type; no file is opened. Main thread only.
const std::string& TypeName(const TNamespace& item);
const std::string& TypeSortKey(const TNamespace& item);

// The permission string, like "rwxr-xr-x".
std::string PermissionText(std::uint32_t mode);

// The values a column sorts by: a number, then the text key (ties go by name).
struct TSortValue {
    std::int64_t number = 0;
    const std::string* text = nullptr;
};
TSortValue SortValue(ColumnKind kind, const TNamespace& item);

// The group an item falls in when grouped by the column: groups are ordered by rank; the caption
// names the group. `nowNs` is the present time in nanoseconds since the epoch.
struct TGroupKey {
    std::int64_t rank = 0;
    std::string caption;
    std::string captionKey;  // orders groups of equal rank
};
TGroupKey GroupKey(ColumnKind kind, const TNamespace& item, std::int64_t nowNs);

// The caption of the newest date group.
inline constexpr const char* kGroupCaptionLast24Hours = "Last 24 Hours";
