/*
 * Saves the main window's tool bar layout to an INI-like file and restores it. Saving walks the
 * window layout's item order to find each bar's area, row and position. It writes one section per
 * named bar, called the prefix plus the bar's object name, and replaces the file atomically.
 * Loading parses the whole file and checks every section a current bar names before anything
 * moves. It then sorts the bars into their wanted places and adds them all again in that order.
 * Failures reach the caller as an Exception, with the file name escaped.
 */
#include "platform/docking/toolbar_positions.h"

#include <QLayout>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/framework/exceptions.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/save_file.h"
#include "platform/text/ascii.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// A bar's place: its area, its line in the area counted from 0, its index in that line, and
// whether it is shown.
struct Placement {
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    int row = 0;
    int position = 0;
    bool visible = true;
};

struct PlacedBar {
    QToolBar* bar;
    Placement place;
};

// The only areas written or read. Reading matches names without regard to case, so "top" reads as
// the top area.
constexpr std::array<std::pair<Qt::ToolBarArea, std::string_view>, 4> kAreaNames = {
    {{Qt::TopToolBarArea, "Top"},
     {Qt::BottomToolBarArea, "Bottom"},
     {Qt::LeftToolBarArea, "Left"},
     {Qt::RightToolBarArea, "Right"}}};

std::string_view AreaName(Qt::ToolBarArea area) {
    for (const auto& [known, name] : kAreaNames) {
        if (known == area) return name;
    }
    // Any other area, including no area at all, has an empty name.
    return {};
}

std::optional<Qt::ToolBarArea> AreaNamed(std::string_view name) {
    for (const auto& [area, known] : kAreaNames) {
        if (ascii::EqualIgnoringCase(known, name)) return area;
    }
    return std::nullopt;
}

// The window's tool bars as its layout holds them: area by area, line by line, in order within a
// line, hidden ones included. The main window's layout lists its tool bar items in exactly that
// order; geometry would miss hidden tool bars and is not set before the window is first shown.
std::vector<PlacedBar> CurrentPlacements(QMainWindow& window) {
    struct AreaCursor {
        bool seen = false;
        int row = 0;
        int position = 0;
    };
    // One row and position counter per area, since the layout's items run area by area.
    std::map<Qt::ToolBarArea, AreaCursor> cursors;
    std::vector<PlacedBar> placed;
    QLayout* layout = window.layout();
    for (int i = 0; layout != nullptr && i < layout->count(); ++i) {
        const QLayoutItem* item = layout->itemAt(i);
        auto* bar = qobject_cast<QToolBar*>(item != nullptr ? item->widget() : nullptr);
        if (bar == nullptr) continue;
        const Qt::ToolBarArea area = window.toolBarArea(bar);
        // A bar in none of the four areas gets no placement, so it is neither saved nor moved.
        if (AreaName(area).empty()) continue;
        AreaCursor& cursor = cursors[area];
        // A break before the first tool bar of an area would only leave an empty line.
        if (cursor.seen && window.toolBarBreak(bar)) {
            ++cursor.row;
            cursor.position = 0;
        }
        cursor.seen = true;
        // Visibility comes from the bar's own hidden flag, so a bar counts as shown before the
        // window first appears. Top bars A, then B after a break, then C come out as row 0
        // position 0, row 1 position 0 and row 1 position 1.
        placed.push_back({bar, {area, cursor.row, cursor.position++, !bar->isHidden()}});
    }
    return placed;
}

std::string SectionName(const std::string& prefix, const QToolBar* bar) {
    return prefix + bar->objectName().toStdString();
}

// A CR or LF in the name would split the section header over two lines.
bool CanNameSection(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

// Pixels from the window's edge along the line, for a tool bar Qt has laid out.
int OffsetAlongLine(const PlacedBar& placed) {
    const bool horizontal = placed.place.area == Qt::TopToolBarArea || placed.place.area == Qt::BottomToolBarArea;
    return horizontal ? placed.bar->x() : placed.bar->y();
}

std::string IniText(const std::vector<PlacedBar>& placements, const std::string& prefix) {
    std::string text;
    for (const PlacedBar& placed : placements) {
        // A bar without an object name has no section for loading to find.
        if (placed.bar->objectName().isEmpty()) continue;
        const std::string section = SectionName(prefix, placed.bar);
        if (!CanNameSection(section)) continue;
        text += Format("[%s]\nVisible=%d\nDock=%s\nRow=%d\nPosition=%d\n",
                       {section, placed.place.visible ? 1 : 0, AreaName(placed.place.area), placed.place.row,
                        placed.place.position});
        // Only a bar actually on screen has a laid-out offset; a hidden bar, or one in a window
        // not yet shown, gets none.
        if (placed.bar->isVisible()) text += Format("Offset=%d\n", {OffsetAlongLine(placed)});
        text += "\n";
    }
    return text;
}

// ---- reading ----

class MalformedFile {
public:
    // Thrown by ParseIni with the 1-based number of the bad line; the loader turns it into an
    // Exception.
    int line;
};

using Section = std::map<std::string, std::string>;  // key lowered, value trimmed

// Only spaces and tabs are trimmed, and text made only of blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Later sections of the same name add to and override earlier ones.
std::map<std::string, Section> ParseIni(std::string_view text) {
    std::map<std::string, Section> sections;
    Section* current = nullptr;
    int lineNumber = 0;
    std::size_t start = 0;
    // The <= takes in a last line with no newline. A file that ends in a newline yields one final
    // empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = Trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            // A header must end in its closing bracket, so "[Bar] x" is malformed. The name
            // between the brackets is not trimmed.
            if (close == 0 || close == std::string_view::npos || close + 1 != line.size()) {
                throw MalformedFile{lineNumber};
            }
            // std::map keeps its elements in place as others are added, so this pointer stays
            // valid for the lines that follow.
            current = &sections[std::string(line.substr(1, close - 1))];
            continue;
        }
        const std::size_t equals = line.find('=');
        // The file is malformed when a key comes before any header, or a line has no '=' or starts
        // with '='. An empty value is allowed.
        if (current == nullptr || equals == std::string_view::npos || equals == 0) throw MalformedFile{lineNumber};
        (*current)[ascii::ToLower(Trimmed(line.substr(0, equals)))] = std::string(Trimmed(line.substr(equals + 1)));
    }
    return sections;
}

std::optional<int> CountValue(std::string_view text) {
    // Row and position must lie between 0 and 1000.
    constexpr int kLargestCount = 1000;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool whole = error == std::errc() && end == text.data() + text.size();
    // from_chars accepts a minus sign, so the range check refuses negatives. A plus sign, blanks
    // or trailing text fail as not whole.
    if (!whole || value < 0 || value > kLargestCount) return std::nullopt;
    return value;
}

std::optional<bool> FlagValue(std::string_view text) {
    if (text == "1" || ascii::EqualIgnoringCase(text, "true")) return true;
    if (text == "0" || ascii::EqualIgnoringCase(text, "false")) return false;
    return std::nullopt;
}

std::optional<Placement> PlacementOf(const Section& section) {
    const auto value = [&section](const char* key) -> std::optional<std::string_view> {
        const auto found = section.find(key);
        if (found == section.end()) return std::nullopt;
        return std::string_view(found->second);
    };
    const auto visible = value("visible");
    const auto dock = value("dock");
    const auto row = value("row");
    const auto position = value("position");
    // All four keys must be present, and other keys, such as Offset, are not read. A bad value in
    // any of them makes the whole section damaged.
    if (!visible || !dock || !row || !position) return std::nullopt;
    const auto visibleFlag = FlagValue(*visible);
    const auto area = AreaNamed(*dock);
    const auto rowCount = CountValue(*row);
    const auto positionCount = CountValue(*position);
    if (!visibleFlag || !area || !rowCount || !positionCount) return std::nullopt;
    return Placement{*area, *rowCount, *positionCount, *visibleFlag};
}

// Where each tool bar goes: the file's place for the listed ones, the current one for the rest.
// Bars that meet at one row and position keep listed before unlisted, then their current order.
std::vector<PlacedBar> WantedPlacements(const std::vector<PlacedBar>& current,
                                        const std::map<std::string, Section>& sections, const std::string& prefix,
                                        const std::string& fileName) {
    struct Candidate {
        PlacedBar placed;
        bool unlisted;
        std::size_t currentIndex;
        // Sorting by this key orders bars by area, row and position first. At an equal place,
        // listed bars come before unlisted ones, and then bars keep the order they had in the
        // window.
        auto Key() const {
            return std::tie(placed.place.area, placed.place.row, placed.place.position, unlisted, currentIndex);
        }
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < current.size(); ++i) {
        Candidate candidate{current[i], true, i};
        QToolBar* bar = candidate.placed.bar;
        // A bar without an object name is never matched to a section.
        const auto section = bar->objectName().isEmpty() ? sections.end() : sections.find(SectionName(prefix, bar));
        if (section != sections.end()) {
            const std::optional<Placement> place = PlacementOf(section->second);
            // A damaged section stops the whole load before any bar has moved.
            if (!place) {
                throw Exception(
                    Format("The toolbar positions file \"%s\" has a damaged section \"%s\".",
                           {utf8::WithControlsEscaped(fileName), utf8::WithControlsEscaped(section->first)}));
            }
            candidate.unlisted = false;
            // The file's visibility is taken even when its area is not allowed for the bar; such a
            // bar then keeps its current area, row and position.
            candidate.placed.place.visible = place->visible;
            if (bar->isAreaAllowed(place->area)) candidate.placed.place = *place;
        }
        candidates.push_back(candidate);
    }
    // For example, if the file places X at top row 0 position 0 and unlisted Y is already there, X
    // comes first on that line and Y follows.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.Key() < b.Key(); });
    std::vector<PlacedBar> wanted;
    for (const Candidate& candidate : candidates) wanted.push_back(candidate.placed);
    return wanted;
}

// Adding a bar takes it out of its line (a line left empty goes away) and appends it to the last
// line of the area. Since every bar is added again, in order, each area ends up holding exactly
// the wanted lines; bars are never taken out of the window, which would hide them on the way.
void Apply(QMainWindow& window, const std::vector<PlacedBar>& wanted) {
    const PlacedBar* previous = nullptr;
    for (const PlacedBar& placed : wanted) {
        const bool sameArea = previous != nullptr && previous->place.area == placed.place.area;
        // A break starts a new line only within one area. Only a change of row counts, so rows 0
        // and 2 with nothing between them become two adjacent lines.
        if (sameArea && previous->place.row != placed.place.row) window.addToolBarBreak(placed.place.area);
        window.addToolBar(placed.place.area, placed.bar);
        previous = &placed;
    }
    // Visibility is set only once every bar has its place.
    for (const PlacedBar& placed : wanted) placed.bar->setVisible(placed.place.visible);
}

}  // namespace

void SaveToolbarPositionsToIni(QMainWindow& window, const std::string& fileName, const std::string& sectionPrefix) {
    SaveFileAtomically(fileName, IniText(CurrentPlacements(window), sectionPrefix));
}

void LoadToolbarPositionsFromIni(QMainWindow& window, const std::string& fileName, const std::string& sectionPrefix) {
    const TDataFileRead content = ReadDataFile(fileName);
    if (content.outcome != TDataFileRead::Outcome::Read) {
        // A failed read that gives no reason is reported as a missing file.
        const std::string why = content.problem.empty() ? "it is missing" : content.problem;
        throw Exception(Format("Cannot read file \"%s\": %s.", {utf8::WithControlsEscaped(fileName), why}));
    }
    std::map<std::string, Section> sections;
    try {
        // A parsing error carries only its line number, which goes into the message here.
        sections = ParseIni(content.bytes);
    } catch (const MalformedFile& malformed) {
        throw Exception(Format("The toolbar positions file \"%s\" is damaged at line %d.",
                               {utf8::WithControlsEscaped(fileName), malformed.line}));
    }
    // Placements are taken before any bar moves, so unlisted bars keep the places they had at the
    // start.
    Apply(window, WantedPlacements(CurrentPlacements(window), sections, sectionPrefix, fileName));
}
