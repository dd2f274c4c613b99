#pragma once

// The main window's tab strip: each tab holds a folder (display name, parsing name, item
// identifier list) beside its caption, and the selection bookkeeping the tab commands need. The
// strip never navigates a pane itself; every selection change goes to its change handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/layout_store.h"
#include "platform/framework/tab_control.h"
#include "platform/shell/shell_item.h"

class TDblClickTabControl : public TTabControl, public TLayoutTabs {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TDblClickTabControl* sender)>;

    explicit TDblClickTabControl(QWidget* owner = nullptr);

    bool ShowLongPaths() const { return showLongPaths_; }
    // The layout and favourite stores see the strip through TLayoutTabs.
    int TabCount() const override { return TTabControl::TabCount(); }
    int TabIndex() const override { return TTabControl::TabIndex(); }
    void BeginUpdate() override { TTabControl::BeginUpdate(); }
    void EndUpdate() override { TTabControl::EndUpdate(); }

    const std::vector<std::string>& FullPaths() const override { return fullPaths_; }
    void SetFullPaths(const std::vector<std::string>& paths) { fullPaths_ = paths; }
    const std::vector<std::string>& ShortPaths() const override { return shortPaths_; }
    void SetShortPaths(const std::vector<std::string>& paths) { shortPaths_ = paths; }
    const std::vector<std::optional<ItemId>>& PIDLs() const { return pidls_; }
    void SetPIDL(int index, std::optional<ItemId> itemIdList) {
        if (index >= 0 && index < TabCount()) pidls_[static_cast<std::size_t>(index)] = std::move(itemIdList);
    }

    // Kept here for the tab commands' dragging and hovering.
    int DragStartIndex = 0;
    int StartTabDragX = 0;
    int StartTabDragY = 0;
    int DragSwitchTab = -1;
    // Monotonic milliseconds after which DragSwitchTab is activated (a wrapping 32-bit tick count
    // could fire early).
    std::int64_t DragSwitchTickCount = 0;
    int DragSwitchDelay = 250;
    int LastTabIndex = -1;
    int TabClicked = -1;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    void AddTab(const TNamespace& folder);
    void InternalAddTab(const std::string& shortName, const std::string& fullPath,
                        std::optional<ItemId> itemIdList) override;
    void DuplicateTab(int index);
    void MoveTab(int from, int to);
    void ChangeCurrentTab(const TNamespace& folder);
    void InternalChangeCurrentTab(const std::string& shortName, const std::string& fullPath,
                                  std::optional<ItemId> itemIdList);
    bool ActivateTab(int index) override;
    bool CloseTab();
    bool CloseTabIndex(int index);
    bool CloseTabAt(int x, int y);
    int TabClickedAt(int x, int y);
    int FindTabIndex(const std::string& path) const;
    void RenameTab();
    void ClearAllTabs() override;
    void SetShowLongPaths(bool value);
    void SetShowLongPathsForce(bool value);
    int RememberTabIndex();

    // The caption a tab shows for its folder: the full path for a file-system path (or a drive
    // path "C:…") while ShowLongPaths is on, else the display name; control characters and
    // direction marks written out (ShownText).
    std::string CaptionFor(const std::string& shortName, const std::string& fullPath) const;

protected:
    void Click() override;
    void DblClick() override;
    void Change() override;

private:
    void RemoveEntries(int index);
    // The strip's state after a change, for the trace log.
    void TraceTabs() const;

    bool showLongPaths_ = false;
    std::vector<std::string> shortPaths_;
    std::vector<std::string> fullPaths_;
    std::vector<std::optional<ItemId>> pidls_;
};
