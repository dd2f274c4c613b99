#pragma once

// The main window as the stores see it: what settings.xml places in it and the switches put into
// it, the pane the preferences colour, the second pane a loaded layout fills. Made with the
// window, it is lent to the stores until the window goes.

#include "config/layout_store.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"

class TForm1;

class TStoresWindow final : public TSettingsWindow, public TPrefsWindow, public TLayoutWindow {
public:
    explicit TStoresWindow(TForm1& form);
    ~TStoresWindow() override;
    TStoresWindow(const TStoresWindow&) = delete;
    TStoresWindow& operator=(const TStoresWindow&) = delete;

    TWindowPlacement Placement(bool locked) const override;
    std::optional<bool> LockItemTicked() const override;
    void KeepTitleBarReachable(TWindowPlacement& placement) const override;
    void MoveLeft(int left) override;
    void MoveTop(int top) override;
    void ResizeWidth(int width) override;
    void ResizeHeight(int height) override;
    void SetRightFrameWidth(int width) override;
    void SetPathBoxWidth(int width) override;
    void SetFilterBoxWidth(int width) override;
    void SetLayoutsListWidth(int width) override;
    void SetFavoritesListWidth(int width) override;
    void TickLockItem(bool locked) override;
    void CentreOnScreen() override;
    void SetFontSize1(int points) override;
    void SetFontSize2(int points) override;
    void ShowLongPaths(bool shown) override;
    void ShowSecondPane(bool shown) override;
    void ShowTaskbarButton(bool shown) override;
    void ShowHiddenFiles(bool shown) override;
    void SetAlwaysOnTop(bool onTop) override;

    void ColorInactivePane(const QColor& color) override;

    bool SecondPaneShown() const override;
    void BrowseSecondPaneKeepingTab(const std::string& path) override;

private:
    TForm1& form_;
};
