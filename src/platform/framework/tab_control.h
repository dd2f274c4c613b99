#pragma once

// A tab control drawn by us: tabs along any of the four sides, in several rows when they do not
// fit, with hover highlight, and a display area for the widgets the tabs stand for. Its selection
// follows fixed rules that the tab strip's owner builds on:
//   - "no tab selected" is a state of its own (TabIndex -1);
//   - setting TabIndex raises no event; -1 clears the selection; an index past the end is ignored;
//   - the first tab inserted into an empty control is selected, without any event;
//   - removing the selected tab leaves none selected; removing or inserting another keeps the same
//     tab selected; clearing leaves none;
//   - a selection the user makes raises OnChanging (which may refuse it), then Change/OnChange.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/input.h"

class TPopupMenu;

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

// Manual: presses select tabs. Automatic: a left press (or double click) on the control starts a
// drag of the control itself instead, which OnStartDrag may cancel, OnDragOver follows and
// OnDragDrop ends where the pointer is released over an accepting point.
enum TDragMode { dmManual, dmAutomatic };

class TTabBarArea;

class TTabControl : public QWidget {
    Q_OBJECT

public:
    explicit TTabControl(QWidget* parent = nullptr);
    ~TTabControl() override;

    int TabCount() const { return static_cast<int>(tabs_.size()); }
    const std::string& Caption(int index) const { return tabs_[static_cast<std::size_t>(index)].caption; }
    void SetCaption(int index, std::string caption);
    void InsertCaption(int index, std::string caption);
    void AppendCaption(std::string caption) { InsertCaption(TabCount(), std::move(caption)); }
    void DeleteCaption(int index);
    void MoveCaption(int from, int to);
    void ClearCaptions();

    // Changes between the two are placed together at the end, not tab by tab; calls nest. What
    // is asked meanwhile (a tab's place, the tab under a point) is answered from the new tabs.
    void BeginUpdate();
    void EndUpdate();

    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);

    // The tab under a point of the control's client area, or -1.
    int IndexOfTabAt(int x, int y) const;
    QRect TabRect(int index) const;  // in the control's client coordinates

    TTabPosition TabPosition() const { return position_; }
    void SetTabPosition(TTabPosition position);

    // Where the widgets the tabs stand for go.
    QWidget* DisplayArea() const { return displayArea_; }
    QWidget* TabArea() const;

    // Shown on a right press, after OnMouseDown.
    TPopupMenu* PopupMenu = nullptr;

    std::function<void(TTabControl* sender, bool& allowChange)> OnChanging;
    std::function<void(TTabControl* sender)> OnChange;
    std::function<void(TTabControl* sender, TMouseButton button, TShiftState shift, int x, int y)> OnMouseDown,
        OnMouseUp;

    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode);
    bool Dragging() const { return dragging_; }
    // The pointer shape while a drag of the control is accepted.
    void SetDragCursor(Qt::CursorShape shape);
    Qt::CursorShape DragCursor() const { return dragCursor_; }
    std::function<void(TTabControl* sender, int x, int y, bool& cancel)> OnStartDrag;
    std::function<void(TTabControl* sender, QObject* source, int x, int y, bool& accept)> OnDragOver;
    std::function<void(TTabControl* sender, QObject* source, int x, int y)> OnDragDrop;

    // Where the latest double click was, in the control's client coordinates: the pointer may
    // have moved on by the time a handler asks where it is.
    QPoint DblClickPoint() const { return dblClickPoint_; }

protected:
    // Raised after a selection the user made; the strip above overrides these.
    virtual void Change();
    virtual void Click() {}
    virtual void DblClick() {}
    // The tab area's mouse events, in the control's client coordinates.
    virtual void TabMousePress(QMouseEvent* event, QPoint point);
    virtual void TabMouseRelease(QMouseEvent* event, QPoint point);
    virtual void TabMouseDoubleClick(QMouseEvent* event, QPoint point);
    virtual void TabMouseMove(QMouseEvent* event, QPoint point);
    void BeginDrag(QPoint point);
    bool DragOverAt(QPoint point);
    void EndDrag(QPoint point);

private:
    friend class TTabBarArea;

    void SelectByUser(int index);
    void TabsChanged();

    // A caption's size is measured when first placed and kept until its text or the font changes:
    // measuring text is by far the dearest step of placing tabs.
    struct TabEntry {
        std::string caption;
        QSize size;  // length along the side, thickness across it; invalid until measured
    };
    void PlaceTabs() const;

    std::vector<TabEntry> tabs_;
    int updating_ = 0;
    mutable bool placePending_ = false;
    int tabIndex_ = -1;
    TDragMode dragMode_ = dmManual;
    bool dragging_ = false;
    Qt::CursorShape dragCursor_ = Qt::DragMoveCursor;
    int hovered_ = -1;
    QPoint dblClickPoint_;
    TTabPosition position_ = tpTop;
    TTabBarArea* bar_ = nullptr;
    QWidget* displayArea_ = nullptr;
};
