#pragma once

// The view state a pane last had in each folder, kept across runs in a file of its own.
//
// File format (bytes; stable, change it only together with the version the program passes):
//
//   kivroViewStates <version><LF>      for example "kivroViewStates 4\n"
//   <record><LF>
//   ...
//
// The first line is the magic word, one blank and the version in decimal, exactly; a file whose
// first line is anything else (another version, another file) loads nothing. Every following line
// is one folder:
//
//   <name> <view> <sortColumn> <sortDirection> <grouped> <groupingColumn> <count>[ <column>]...
//
// with fields separated by exactly one blank and `count` column fields, each
// `<index>,<width>,<visible>`, in display order. Numbers are decimal integers with an optional
// leading '-'; `grouped` and `visible` are 0 or 1. The name is the folder's parsing name with
// every byte below 0x21, '%' and 0x7F written as '%' and two upper-case hex digits (read in either
// case); all other bytes, UTF-8 or not, are written as they are. An empty name is an empty field,
// so the line starts with the blank.
//
// Reading is forgiving: an empty line is skipped; a record with a wrong field count, a number or
// flag that does not read, or a broken escape is skipped and the rest still loads; a last line
// without its LF is taken for a truncated write and skipped. The load tells the caller where the
// first such damage is. Values a pane could not have are
// made sound rather than refused (see TViewStateStorage::Store). When a folder has several
// records the last one holds.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct TColumnViewState {
    int index = 0;
    int width = 0;
    bool visible = true;

    bool operator==(const TColumnViewState&) const = default;
};

struct TFolderViewState {
    int view = 2;                           // list style, 0 to 7
    std::vector<TColumnViewState> columns;  // in display order
    int sortColumn = -1;
    int sortDirection = 0;  // 0 none, 1 ascending, 2 descending
    bool grouped = false;
    int groupingColumn = -1;

    bool operator==(const TFolderViewState&) const = default;
};

class TViewStateStorage {
public:
    static constexpr int kDefaultView = 2;
    static constexpr int kViewCount = 8;
    // Far above the columns any folder offers; bounds what a damaged file can make us hold.
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxColumnWidth = 10000;

    // Keeps the state for the folder, replacing an earlier one. The state is made sound first, the
    // same way a loaded one is, so that what is kept is what a reload gives: a view outside 0..7
    // becomes the list style; a sort or grouping column outside 0..kMaxColumns-1 becomes -1; a
    // sort direction outside 0..2 or without a sort column becomes none; grouping without a
    // grouping column is off; widths are bounded to 0..kMaxColumnWidth; a column whose index is
    // outside 0..kMaxColumns-1, or already listed, is dropped.
    void Store(const std::string& parsingName, const TFolderViewState& state);

    // The folder's state, or null. The pointer is valid until the store next changes.
    const TFolderViewState* Find(std::string_view parsingName) const;

    std::size_t Count() const { return states_.size(); }
    void Clear() { states_.clear(); }

    // Adds the file's states, replacing those of the same folders and keeping the others. A
    // missing file or one of another version changes nothing. A file that is not a regular file
    // of sane size, or cannot be read, changes nothing and raises Exception naming it. Returns the
    // number of the first line that does not read (a first line that is not one of ours, a
    // damaged record, a last line cut short), or 0 when the whole file reads; the whole records
    // are added all the same.
    int LoadViewStates(const std::string& fileName, int version);

    // Writes every state, folders in byte order. Raises EFCreateError naming the file when it
    // cannot be written; the old file then stays as it was.
    void SaveViewStates(const std::string& fileName, int version) const;

private:
    std::map<std::string, TFolderViewState, std::less<>> states_;
};
