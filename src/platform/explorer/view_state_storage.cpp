/*
 * Reads and writes the per-folder view state file and keeps the states in a map ordered by name.
 * Loading checks the first line exactly, then takes each LF-ended line apart with FieldReader and
 * ReadRecord and passes every whole record to Store. Store runs each state through Sanitized, the
 * same path a pane's own state takes. Saving writes every kept state back in the same field order,
 * with names escaped, and replaces the file in one step.
 */
#include "platform/explorer/view_state_storage.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <climits>
#include <optional>
#include <utility>

#include "platform/framework/exceptions.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/save_file.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

constexpr std::string_view kMagic = "kivroViewStates";
constexpr int kMaxColumns = TViewStateStorage::kMaxColumns;
using ColumnsSeen = std::bitset<kMaxColumns>;

// For version 4 this gives "kivroViewStates 4", which is written first and compared byte for byte
// with the file's first line.
std::string HeaderLine(int version) { return std::string(kMagic) + " " + std::to_string(version); }

// The first line as a later or earlier program writes it: the magic word and a version in decimal.
bool IsHeaderOfAnotherVersion(std::string_view header) {
    const std::string prefix = std::string(kMagic) + " ";
    if (!header.starts_with(prefix)) return false;
    const std::string_view number = header.substr(prefix.size());
    return !number.empty() && number.size() <= 9 && number.front() != '0' &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Valid indices are 0 to 255.
bool IsColumnIndex(long long value) { return value >= 0 && value < kMaxColumns; }

// Each column shows once; a repeated index would give the header two sections for one column.
void AddColumn(std::vector<TColumnViewState>& columns, ColumnsSeen& seen, TColumnViewState column) {
    // The first column with a given index wins; later repeats and out-of-range indices are dropped
    // without a word.
    if (!IsColumnIndex(column.index) || seen.test(static_cast<std::size_t>(column.index))) return;
    seen.set(static_cast<std::size_t>(column.index));
    column.width = std::clamp(column.width, 0, TViewStateStorage::kMaxColumnWidth);
    columns.push_back(column);
}

TFolderViewState Sanitized(const TFolderViewState& state) {
    // Scalars are fixed in place; the columns are rebuilt from the original state below.
    TFolderViewState sound = state;
    if (sound.view < 0 || sound.view >= TViewStateStorage::kViewCount) sound.view = TViewStateStorage::kDefaultView;
    if (!IsColumnIndex(sound.sortColumn)) sound.sortColumn = -1;
    // This runs after the sort column is checked, so for example sortColumn 300 becomes -1 and
    // then direction 1 becomes 0.
    if (sound.sortColumn == -1 || sound.sortDirection < 0 || sound.sortDirection > 2) sound.sortDirection = 0;
    if (!IsColumnIndex(sound.groupingColumn)) sound.groupingColumn = -1;
    if (sound.groupingColumn == -1) sound.grouped = false;
    sound.columns.clear();
    ColumnsSeen seen;
    for (const TColumnViewState& column : state.columns) AddColumn(sound.columns, seen, column);
    return sound;
}

// Escapes control bytes, the blank (the field separator), '%' and DEL. Bytes 0x80 and up pass
// through, so UTF-8 stays as it is.
bool NeedsEscape(unsigned char byte) { return byte < 0x21 || byte == '%' || byte == 0x7F; }

void AppendEscaped(std::string& out, std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            out += '%';
            // For example, a blank (0x20) is written as "%20" and '%' as "%25".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view field) {
    std::string name;
    name.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte != '%') {
            // We never write these bare, so the line was not written by us whole.
            if (NeedsEscape(byte)) return std::nullopt;
            name += field[i];
            continue;
        }
        // A '%' must be followed by two more bytes, so a field ending in "%4" is refused.
        if (field.size() - i < 3) return std::nullopt;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // Any byte may come back here, including ones that are only ever written escaped.
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return name;
}

// A number too large for its type saturates, so that it is bounded like any other absurd value
// instead of costing the whole record.
std::optional<long long> ReadInteger(std::string_view text) {
    long long value = 0;
    const char* const end = text.data() + text.size();
    // Empty text gives invalid_argument, so text.front() below is never reached on an empty field.
    // A leading '+' or a blank does not parse.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::invalid_argument || stop != end) return std::nullopt;
    // Out of range still consumes all the digits, so the stop check above has passed and the sign
    // picks the end: "99999999999999999999" gives LLONG_MAX.
    if (error == std::errc::result_out_of_range) return text.front() == '-' ? LLONG_MIN : LLONG_MAX;
    return value;
}

std::optional<int> ReadInt(std::string_view text) {
    const auto value = ReadInteger(text);
    if (!value) return std::nullopt;
    // Saturates a second time, into int: 3000000000 becomes INT_MAX, which Sanitized then bounds.
    return static_cast<int>(std::clamp<long long>(*value, INT_MIN, INT_MAX));
}

// Only the exact texts "0" and "1" are accepted; "01" or "true" refuse the record.
std::optional<bool> ReadFlag(std::string_view text) {
    if (text == "0") return false;
    if (text == "1") return true;
    return std::nullopt;
}

// Hands out the blank-separated fields of a line one at a time, so that a damaged line of any
// length costs no more memory than the line itself.
class FieldReader {
public:
    explicit FieldReader(std::string_view line) : rest_(line) {}

    // Splits on single blanks, so two blanks in a row give an empty field, which then fails to
    // read as a number. After the last field, every call gives nullopt.
    std::optional<std::string_view> Next() {
        if (done_) return std::nullopt;
        const auto blank = rest_.find(' ');
        if (blank == std::string_view::npos) {
            done_ = true;
            return rest_;
        }
        const std::string_view field = rest_.substr(0, blank);
        rest_.remove_prefix(blank + 1);
        return field;
    }

    std::optional<int> NextInt() {
        const auto field = Next();
        return field ? ReadInt(*field) : std::nullopt;
    }

    // True only once the last field has been handed out, so a record with extra trailing fields
    // fails the check in ReadRecord.
    bool AtEnd() const { return done_; }

private:
    std::string_view rest_;
    bool done_ = false;
};

// "3,120,1" gives index 3, width 120, visible. With "3,120,1,x" the flag text is "1,x" and the
// column is refused.
std::optional<TColumnViewState> ReadColumn(std::string_view field) {
    const auto firstComma = field.find(',');
    if (firstComma == std::string_view::npos) return std::nullopt;
    const auto secondComma = field.find(',', firstComma + 1);
    if (secondComma == std::string_view::npos) return std::nullopt;
    const auto index = ReadInt(field.substr(0, firstComma));
    const auto width = ReadInt(field.substr(firstComma + 1, secondComma - firstComma - 1));
    const auto visible = ReadFlag(field.substr(secondComma + 1));
    if (!index || !width || !visible) return std::nullopt;
    return TColumnViewState{*index, *width, *visible};
}

std::optional<std::pair<std::string, TFolderViewState>> ReadRecord(std::string_view line) {
    FieldReader fields(line);
    const auto nameField = fields.Next();
    auto name = nameField ? Unescaped(*nameField) : std::nullopt;
    const auto view = fields.NextInt();
    const auto sortColumn = fields.NextInt();
    const auto sortDirection = fields.NextInt();
    const auto groupedField = fields.Next();
    const auto grouped = groupedField ? ReadFlag(*groupedField) : std::nullopt;
    const auto groupingColumn = fields.NextInt();
    const auto count = fields.NextInt();
    // Any missing or unreadable field refuses the whole record, as does a negative count.
    if (!name || !view || !sortColumn || !sortDirection || !grouped || !groupingColumn || !count || *count < 0)
        return std::nullopt;

    TFolderViewState state;
    state.view = *view;
    state.sortColumn = *sortColumn;
    state.sortDirection = *sortDirection;
    state.grouped = *grouped;
    state.groupingColumn = *groupingColumn;
    // The count is not trusted for sizing: only usable columns are kept, at most kMaxColumns.
    ColumnsSeen seen;
    // Each pass needs a real field, so a huge count fails at the first missing field instead of
    // costing memory.
    for (int i = 0; i < *count; ++i) {
        const auto field = fields.Next();
        const auto column = field ? ReadColumn(*field) : std::nullopt;
        if (!column) return std::nullopt;
        AddColumn(state.columns, seen, *column);
    }
    if (!fields.AtEnd()) return std::nullopt;
    return std::pair{std::move(*name), std::move(state)};
}

}  // namespace

void TViewStateStorage::Store(const std::string& parsingName, const TFolderViewState& state) {
    // Replaces any earlier state for the name. The std::less<> comparator lets Find look up a
    // string_view directly.
    states_.insert_or_assign(parsingName, Sanitized(state));
}

const TFolderViewState* TViewStateStorage::Find(std::string_view parsingName) const {
    const auto found = states_.find(parsingName);
    return found == states_.end() ? nullptr : &found->second;
}

int TViewStateStorage::LoadViewStates(const std::string& fileName, int version) {
    const TDataFileRead content = ReadDataFile(fileName);
    // A refused read raises; a missing file leaves the store unchanged and reports no damage.
    if (content.outcome == TDataFileRead::Outcome::Refused) {
        throw Exception(Format("Cannot read file \"%s\": %s.", {utf8::WithControlsEscaped(fileName), content.problem}));
    }
    if (content.outcome == TDataFileRead::Outcome::Missing) return 0;
    std::string_view rest = content.bytes;
    const auto headerEnd = rest.find('\n');
    if (headerEnd == std::string_view::npos) return 1;
    const std::string_view header = rest.substr(0, headerEnd);
    // Another version's header gives 0 and loads nothing; any other first line gives 1.
    if (header != HeaderLine(version)) return IsHeaderOfAnotherVersion(header) ? 0 : 1;
    rest.remove_prefix(headerEnd + 1);
    int lineNumber = 1;
    int firstDamaged = 0;
    for (auto lineEnd = rest.find('\n'); lineEnd != std::string_view::npos; lineEnd = rest.find('\n')) {
        const std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(lineEnd + 1);
        ++lineNumber;
        if (line.empty()) continue;
        if (auto record = ReadRecord(line)) {
            Store(record->first, record->second);
        } else if (firstDamaged == 0) {
            firstDamaged = lineNumber;
        }
    }
    // Bytes after the last LF are a line cut short, numbered one past the last whole line. For
    // example, a header, two records and a fragment give 4.
    if (!rest.empty() && firstDamaged == 0) firstDamaged = lineNumber + 1;  // a last line cut short
    return firstDamaged;
}

void TViewStateStorage::SaveViewStates(const std::string& fileName, int version) const {
    std::string bytes = HeaderLine(version) + "\n";
    // Puts a blank before each number, so every field after the name is preceded by exactly one
    // separator.
    const auto appendNumber = [&bytes](int value) {
        bytes += ' ';
        bytes += std::to_string(value);
    };
    for (const auto& [name, state] : states_) {
        AppendEscaped(bytes, name);
        appendNumber(state.view);
        appendNumber(state.sortColumn);
        appendNumber(state.sortDirection);
        appendNumber(state.grouped ? 1 : 0);
        appendNumber(state.groupingColumn);
        appendNumber(static_cast<int>(state.columns.size()));
        for (const TColumnViewState& column : state.columns) {
            appendNumber(column.index);
            // The column field continues after its index as ",width,flag", for example " 3,120,1".
            bytes += ',';
            bytes += std::to_string(column.width);
            bytes += column.visible ? ",1" : ",0";
        }
        bytes += '\n';
    }
    // The map is iterated in byte order of the names, which gives the order folders are written
    // in.
    SaveFileAtomically(fileName, bytes);
}
