/*
 * Keeps three per-tab lists (display name, parsing name, optional item identifier list) in step
 * with the control's captions, so index i of each list and caption i describe the same tab. Each
 * add, move, removal and clear here touches all three lists and the captions together. Captions
 * come from CaptionFor, which chooses between full path and display name by the long-paths switch.
 * ActivateTab records the previous selection in LastTabIndex and then reports the change only
 * through OnChange, called inside GuardedCall.
 */
#include "window/tab_strip.h"

#include "platform/framework/application.h"
#include "platform/framework/tab_update.h"
#include "platform/shell/volumes.h"
#include "platform/text/format.h"
#include "platform/text/shown_text.h"
#include "platform/trace/trace.h"

namespace {

// Callers check the indices. The entry is taken out, and then inserted at `to` in the shortened
// vector: moving 0 to 2 in [a,b,c] erases to [b,c] and inserts at 2, giving [b,c,a].
template <typename Entry>
void MoveEntry(std::vector<Entry>& entries, int from, int to) {
    Entry moved = std::move(entries[static_cast<std::size_t>(from)]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(moved));
}

// Tabs of file-system folders may show their whole path: absolute paths here, and drive paths
// ("C:\…", the first ":" second) in texts kept from elsewhere.
bool ShowsFullPath(const std::string& fullPath) {
    // Shell namespace paths begin "::", which also has its first ":" at index 1, so without this
    // check they would pass the drive test below.
    if (fullPath.starts_with("::")) return false;
    return IsFileSystemPath(fullPath) || fullPath.find(':') == 1;
}

// A folder's name must not turn the caption around nor break it over two lines.
std::string Shown(const std::string& text) { return ShownText(QString::fromStdString(text)).toStdString(); }

}  // namespace

// LastTabIndex starts from the control's selection at construction instead of the field's -1.
TDblClickTabControl::TDblClickTabControl(QWidget* owner) : TTabControl(owner) { LastTabIndex = TabIndex(); }

std::string TDblClickTabControl::CaptionFor(const std::string& shortName, const std::string& fullPath) const {
    return Shown(showLongPaths_ && ShowsFullPath(fullPath) ? fullPath : shortName);
}

void TDblClickTabControl::AddTab(const TNamespace& folder) {
    InternalAddTab(folder.DisplayName(), folder.ParsingName(), ItemListFromPath(folder.ParsingName()));
}

void TDblClickTabControl::InternalAddTab(const std::string& shortName, const std::string& fullPath,
                                         std::optional<ItemId> itemIdList) {
    trace::MethodScope scope("AddTab");
    trace::SendFmt("TabSet->AddTab [%s]", {fullPath});
    // The lists first: inserting the caption may select the tab, and the tab must be whole then.
    shortPaths_.push_back(shortName);
    fullPaths_.push_back(fullPath);
    pidls_.push_back(std::move(itemIdList));
    AppendCaption(CaptionFor(shortName, fullPath));
    TraceTabs();
}

void TDblClickTabControl::DuplicateTab(int index) {
    if (index < 0 || index >= TabCount()) return;
    const std::size_t i = static_cast<std::size_t>(index);
    // Copies: adding the tab grows the very lists the names are read from.
    const std::string shortName = shortPaths_[i];
    const std::string fullPath = fullPaths_[i];
    InternalAddTab(shortName, fullPath, pidls_[i]);
}

void TDblClickTabControl::MoveTab(int from, int to) {
    // Equal or out-of-range indices change nothing; the three lists move before the caption.
    if (from == to || from < 0 || to < 0 || from >= TabCount() || to >= TabCount()) return;
    MoveEntry(shortPaths_, from, to);
    MoveEntry(fullPaths_, from, to);
    MoveEntry(pidls_, from, to);
    MoveCaption(from, to);
}

void TDblClickTabControl::ChangeCurrentTab(const TNamespace& folder) {
    InternalChangeCurrentTab(folder.DisplayName(), folder.ParsingName(), ItemListFromPath(folder.ParsingName()));
}

void TDblClickTabControl::InternalChangeCurrentTab(const std::string& shortName, const std::string& fullPath,
                                                   std::optional<ItemId> itemIdList) {
    trace::MethodScope scope("Tabs.ChangeCurrentTab");
    const int selected = TabIndex();
    // The match is on the parsing name alone, so a change to the same folder keeps the tab's old
    // display name and item list.
    if (selected < 0 || fullPaths_[static_cast<std::size_t>(selected)] == fullPath) {
        trace::Send("tab already points to this path or is -1, exiting.");
        return;
    }
    trace::SendFmt("changing to %s..", {fullPath});
    SetCaption(selected, CaptionFor(shortName, fullPath));
    const std::size_t i = static_cast<std::size_t>(selected);
    shortPaths_[i] = shortName;
    // Only the stored full path is rewritten; the caption above was built from the unrewritten
    // text.
    fullPaths_[i] = fullPath == "EntireNetwork" ? "Entire Network" : fullPath;
    pidls_[i] = std::move(itemIdList);
}

bool TDblClickTabControl::ActivateTab(int index) {
    trace::MethodScope scope("Tabs.ActivateTab");
    trace::SendFmt("Activate tab #%d", {index});
    // An index past the last wraps to 0, so cycling from the last tab returns to the first; a
    // negative index is passed on as it is.
    if (index > TabCount() - 1) index = 0;
    LastTabIndex = TabIndex();
    SetTabIndex(index);
    TraceTabs();
    // The handler gets a null sender.
    if (OnChange) GuardedCall([this] { OnChange(nullptr); });
    return true;
}

void TDblClickTabControl::RemoveEntries(int index) {
    const auto at = static_cast<std::ptrdiff_t>(index);
    fullPaths_.erase(fullPaths_.begin() + at);
    shortPaths_.erase(shortPaths_.begin() + at);
    pidls_.erase(pidls_.begin() + at);
    DeleteCaption(index);
}

bool TDblClickTabControl::CloseTab() {
    // The only remaining tab is never closed. Whichever tab was current, the last tab is activated
    // afterwards.
    if (TabCount() <= 1 || TabIndex() < 0) return false;
    RemoveEntries(TabIndex());
    ActivateTab(TabCount() - 1);
    return true;
}

bool TDblClickTabControl::CloseTabIndex(int index) {
    // Enter and exit are paired by hand, so each return path needs its own ExitMethod.
    trace::EnterMethod(Format("Tabs.CloseTabIndex [%d]", {index}));
    if (TabCount() <= 1 || index < 0 || index >= TabCount()) {
        trace::ExitMethod("Tabs.CloseTabIndex");
        return false;
    }
    RemoveEntries(index);
    bool activated = false;
    // When the control keeps a selection after the removal, nothing is activated and the result is
    // false even though the tab was closed.
    if (TabIndex() < 0) {
        trace::Send("activate new tab since active one was closed..");
        activated = ActivateTab(TabCount() - 1);
    } else {
        TraceTabs();
    }
    trace::ExitMethod("Tabs.CloseTabIndex");
    return activated;
}

bool TDblClickTabControl::CloseTabAt(int x, int y) { return CloseTabIndex(IndexOfTabAt(x, y)); }

// Remembered for the tab-bar menu commands; negative when the point is on no tab.
int TDblClickTabControl::TabClickedAt(int x, int y) {
    TabClicked = IndexOfTabAt(x, y);
    return TabClicked;
}

// The first exact match on the parsing name, else -1.
int TDblClickTabControl::FindTabIndex(const std::string& path) const {
    for (std::size_t i = 0; i < fullPaths_.size(); ++i) {
        if (fullPaths_[i] == path) return static_cast<int>(i);
    }
    return -1;
}

void TDblClickTabControl::RenameTab() {
    if (TabIndex() < 0) return;
    // Always the display name, whatever the long-paths switch says.
    SetCaption(TabIndex(), Shown(shortPaths_[static_cast<std::size_t>(TabIndex())]));
}

void TDblClickTabControl::ClearAllTabs() {
    // Leaves no tab at all; CloseAllTabsClick adds a new one right after.
    ClearCaptions();
    shortPaths_.clear();
    fullPaths_.clear();
    pidls_.clear();
}

void TDblClickTabControl::SetShowLongPaths(bool value) {
    // Captions are rebuilt only when the switch really changes.
    if (value != showLongPaths_) SetShowLongPathsForce(value);
    showLongPaths_ = value;
}

void TDblClickTabControl::SetShowLongPathsForce(bool value) {
    showLongPaths_ = value;
    const TTabUpdate update(*this);
    for (int i = 0; i < TabCount(); ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        SetCaption(i, CaptionFor(shortPaths_[index], fullPaths_[index]));
    }
}

int TDblClickTabControl::RememberTabIndex() {
    LastTabIndex = TabIndex();
    return LastTabIndex;
}

void TDblClickTabControl::TraceTabs() const {
    trace::SendFmt("tabs %d, selected %d", {TabCount(), TabIndex()});
}

void TDblClickTabControl::Click() {
    // The base handling runs before the owner's handler.
    TTabControl::Click();
    if (OnClick) GuardedCall([this] { OnClick(this); });
}

void TDblClickTabControl::DblClick() {
    TTabControl::DblClick();
    if (OnDblClick) GuardedCall([this] { OnDblClick(this); });
}

void TDblClickTabControl::Change() { TTabControl::Change(); }
