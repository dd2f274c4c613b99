/*
 * Keeps the tabs' captions, measured sizes, selection, hover and drag state in TTabControl, while
 * TTabBarArea, a friend child widget, places and paints them straight from that state and hands
 * mouse events back in the control's coordinates. Each edit of the tabs ends in TabsChanged, which
 * places the tabs at once or, between BeginUpdate and EndUpdate, only marks them for placing.
 * Queries about places call PlaceTabs first, so they see the current tabs. A selection the user
 * makes passes OnChanging, then SetTabIndex, then Change; in automatic drag mode left presses go
 * to BeginDrag, DragOverAt and EndDrag instead.
 */
#include "platform/framework/tab_control.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <algorithm>
#include <utility>

#include "platform/framework/actions.h"
#include "platform/framework/application.h"

// The strip of tabs: lays them out in rows (top, bottom) or columns (left, right) and draws them
// with the style's tab shapes.
class TTabBarArea : public QWidget {
public:
    explicit TTabBarArea(TTabControl* control) : QWidget(control), control_(control) {
        // Mouse tracking delivers moves with no button held, which the hover highlight needs;
        // NoFocus keeps a click on a tab from taking the keyboard focus.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

    // Tabs run along the side in lines; a tab's length comes from the style for its caption, and
    // on the left and right sides the captions run upwards or downwards as the style draws them.
    // Only captions not measured yet are measured.
    void Arrange() {
        rects_.clear();
        rects_.reserve(control_->tabs_.size());
        const bool horizontal = control_->position_ == tpTop || control_->position_ == tpBottom;
        // A side of size 0, as before the widget is shown, still gives a limit of 1, so every tab
        // gets a line of its own rather than a zero-length place.
        const int limit = horizontal ? std::max(1, width()) : std::max(1, height());
        int along = 0;
        int line = 0;
        // Every line shares one thickness: the font height plus 6, raised to the thickest measured
        // tab.
        int thickness = fontMetrics().height() + 6;
        for (TTabControl::TabEntry& tab : control_->tabs_) {
            if (!tab.size.isValid()) tab.size = TabSize(tab.caption);
            thickness = std::max(thickness, tab.size.height());
        }
        for (const TTabControl::TabEntry& tab : control_->tabs_) {
            // A tab longer than the side is cut to it; the along > 0 test keeps the first tab of a
            // line from wrapping, so no line stays empty.
            const int extent = std::min(tab.size.width(), limit);
            if (along > 0 && along + extent > limit) {
                along = 0;
                ++line;
            }
            rects_.push_back(horizontal ? QRect(along, line * thickness, extent, thickness)
                                        : QRect(line * thickness, along, thickness, extent));
            along += extent;
        }
        const int lines = line + 1;
        if (horizontal) {
            // Only the size across the side is fixed; the size along it is freed so the layout can
            // shrink the strip, and each resize arranges it again.
            setFixedHeight(lines * thickness);
            setMinimumWidth(0);
            setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            setFixedWidth(lines * thickness);
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
        update();
    }

    // Length along the side and thickness across it.
    QSize TabSize(const std::string& caption) const {
        QStyleOptionTab option;
        option.initFrom(this);
        option.text = QString::fromStdString(caption);
        // Measured always as a north tab: the size is kept as length and thickness, and Arrange
        // swaps them for the left and right sides.
        option.shape = QTabBar::RoundedNorth;
        // Room for the bold caption of the selected tab.
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const QSize text(metrics.horizontalAdvance(option.text), metrics.height());
        const QSize size = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this);
        // The floors of 16 and 6 pixels keep room for the caption even if the style reports a
        // smaller tab.
        return {std::max(size.width(), text.width() + 16), std::max(size.height(), text.height() + 6)};
    }

    int TabAt(QPoint point) const {
        // The first place holding the point wins; a point in the gap after the last tab of a line
        // gives -1.
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (rects_[i].contains(point)) return static_cast<int>(i);
        }
        return -1;
    }

    QRect RectOf(int index) const {
        // An index out of range, such as a hover of -1, gives an empty rectangle, and update() of
        // that repaints nothing.
        return index >= 0 && index < static_cast<int>(rects_.size()) ? rects_[static_cast<std::size_t>(index)] : QRect();
    }

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    // Italic captions (the arrange mode) are measured anew, as are all under another style.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            // Every size was measured with the old font or style, so all are cleared before
            // arranging.
            for (TTabControl::TabEntry& tab : control_->tabs_) tab.size = QSize();
            Arrange();
        }
        QWidget::changeEvent(event);
    }

    // Tabs are drawn here rather than by the style's tab primitives, which assume a QTabBar and
    // fail on some sides; the captions turn on the left and right sides.
    // Only the tabs in the part to paint: a hover repaints two tabs, not thousands.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect dirty = event->rect();
        // The places may be older than the tabs while a nested update is under way.
        const std::size_t placed = std::min(rects_.size(), control_->tabs_.size());
        for (std::size_t i = 0; i < placed; ++i) {
            if (!rects_[i].intersects(dirty)) continue;
            const bool selected = static_cast<int>(i) == control_->tabIndex_;
            const bool hovered = static_cast<int>(i) == control_->hovered_;
            QColor fill = palette().color(QPalette::Button);
            if (hovered) fill = fill.lighter(108);
            // The selected tab's fill replaces the hover fill, so hovering the selected tab does
            // not change it.
            if (selected) fill = palette().color(QPalette::Base);
            painter.setPen(palette().color(QPalette::Mid));
            painter.setBrush(fill);
            // The half-pixel inset puts the one-pixel pen on whole pixels inside the tab's
            // rectangle.
            painter.drawRoundedRect(QRectF(rects_[i]).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            if (selected) {
                QFont bold = font();
                bold.setBold(true);
                painter.setFont(bold);
            }
            DrawCaption(painter, rects_[i], QString::fromStdString(control_->tabs_[i].caption));
            // The bold font was set only for the selected tab, so it is reset before the next one.
            painter.setFont(font());
        }
    }

    void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption) {
        painter.save();
        painter.setPen(palette().color(QPalette::WindowText));
        QRect area = rect;
        if (control_->position_ == tpLeft || control_->position_ == tpRight) {
            // The painter turns about the tab's centre, and the area swaps width and height around
            // the origin: a 30 by 100 tab on the left draws its caption in (-50, -15, 100, 30),
            // along the tab's length.
            painter.translate(rect.center());
            painter.rotate(control_->position_ == tpLeft ? -90 : 90);
            area = QRect(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width());
        }
        const QRect text = area.adjusted(6, 0, -6, 0);
        // A caption longer than the tab, less 6 pixels each side, is shortened in the middle.
        painter.drawText(text, Qt::AlignCenter, fontMetrics().elidedText(caption, Qt::ElideMiddle, text.width()));
        painter.restore();
    }

    void mousePressEvent(QMouseEvent* event) override { control_->TabMousePress(event, ToControl(event)); }
    void mouseReleaseEvent(QMouseEvent* event) override { control_->TabMouseRelease(event, ToControl(event)); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { control_->TabMouseDoubleClick(event, ToControl(event)); }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int hovered = TabAt(event->position().toPoint());
        // Only the tab left and the tab entered are repainted when the hover moves.
        if (hovered != control_->hovered_) {
            update(RectOf(control_->hovered_));
            update(RectOf(hovered));
            control_->hovered_ = hovered;
        }
        control_->TabMouseMove(event, ToControl(event));
    }
    void leaveEvent(QEvent*) override {
        update(RectOf(control_->hovered_));
        control_->hovered_ = -1;
    }

private:
    static QTabBar::Shape ShapeOf(TTabPosition position) {
        switch (position) {
            case tpTop: return QTabBar::RoundedNorth;
            case tpBottom: return QTabBar::RoundedSouth;
            case tpLeft: return QTabBar::RoundedWest;
            case tpRight: return QTabBar::RoundedEast;
        }
        return QTabBar::RoundedNorth;
    }

    // Handlers and the control's queries take points in the control's coordinates, not the
    // strip's.
    QPoint ToControl(QMouseEvent* event) const { return mapTo(control_, event->position().toPoint()); }

    TTabControl* control_;
    std::vector<QRect> rects_;
};

TTabControl::TTabControl(QWidget* parent) : QWidget(parent) {
    bar_ = new TTabBarArea(this);
    displayArea_ = new QWidget(this);
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    // The display area takes all the room the strip leaves; SetTabPosition turns the layout so the
    // strip comes first on its side.
    layout->addWidget(displayArea_, 1);
    // Arranged once at the start, so the empty strip already has a fixed thickness.
    bar_->Arrange();
}

TTabControl::~TTabControl() = default;

QWidget* TTabControl::TabArea() const { return bar_; }

void TTabControl::TabsChanged() {
    // Inside BeginUpdate/EndUpdate only the flag is set; the tabs are placed once, at the end or
    // at the first query.
    if (updating_ > 0) {
        placePending_ = true;
    } else {
        bar_->Arrange();
    }
}

void TTabControl::PlaceTabs() const {
    // The flag is cleared before arranging; it is mutable so const queries can place the tabs.
    if (std::exchange(placePending_, false)) bar_->Arrange();
}

void TTabControl::BeginUpdate() { ++updating_; }

void TTabControl::EndUpdate() {
    // An EndUpdate without a BeginUpdate leaves the counter at 0 and places nothing.
    if (updating_ > 0 && --updating_ == 0) PlaceTabs();
}

void TTabControl::SetCaption(int index, std::string caption) {
    if (index < 0 || index >= TabCount()) return;
    TabEntry& tab = tabs_[static_cast<std::size_t>(index)];
    if (tab.caption == caption) return;
    // The size becomes invalid, so Arrange measures the new caption.
    tab = {std::move(caption), QSize()};
    TabsChanged();
}

void TTabControl::InsertCaption(int index, std::string caption) {
    // An index past either end inserts at that end.
    index = std::clamp(index, 0, TabCount());
    tabs_.insert(tabs_.begin() + index, TabEntry{std::move(caption), QSize()});
    if (tabs_.size() == 1) {
        tabIndex_ = 0;  // the first tab of an empty control is selected, silently
    } else if (tabIndex_ >= index) {
        ++tabIndex_;
    }
    TabsChanged();
}

void TTabControl::DeleteCaption(int index) {
    if (index < 0 || index >= TabCount()) return;
    tabs_.erase(tabs_.begin() + index);
    if (tabIndex_ == index) {
        tabIndex_ = -1;
    } else if (tabIndex_ > index) {
        --tabIndex_;
    }
    // Indices after the removed tab shift, so the hover is dropped instead of pointing at another
    // tab.
    hovered_ = -1;
    TabsChanged();
}

// The selection stays with the tab it was on, unless that tab is the one moved.
void TTabControl::MoveCaption(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= TabCount() || to >= TabCount()) return;
    TabEntry moved = std::move(tabs_[static_cast<std::size_t>(from)]);
    tabs_.erase(tabs_.begin() + from);
    tabs_.insert(tabs_.begin() + to, std::move(moved));
    if (tabIndex_ == from) {
        tabIndex_ = -1;
    } else if (tabIndex_ >= 0) {
        // The selection is first shifted as if the moved tab were removed, then as if it were
        // inserted: five tabs, selected 3, move 1 to 4, shifted is 2 and 4 > 2, so the selection
        // becomes 2, the same tab.
        const int shifted = tabIndex_ - (from < tabIndex_ ? 1 : 0);
        tabIndex_ = shifted + (to <= shifted ? 1 : 0);
    }
    TabsChanged();
}

void TTabControl::ClearCaptions() {
    tabs_.clear();
    tabIndex_ = -1;
    hovered_ = -1;
    TabsChanged();
}

void TTabControl::SetTabIndex(int index) {
    // -1 clears the selection; only the strip is repainted and no handler runs.
    if (index >= TabCount() || index < -1) return;
    tabIndex_ = index;
    bar_->update();
}

int TTabControl::IndexOfTabAt(int x, int y) const {
    PlaceTabs();
    return bar_->TabAt(bar_->mapFrom(this, QPoint(x, y)));
}

QRect TTabControl::TabRect(int index) const {
    PlaceTabs();
    const QRect rect = bar_->RectOf(index);
    // The strip's offset in the control differs by side (below or right of the display area), so
    // the rectangle is moved by it; an empty rectangle stays as it is.
    return rect.isEmpty() ? rect : rect.translated(bar_->mapTo(this, QPoint(0, 0)));
}

void TTabControl::SetTabPosition(TTabPosition position) {
    position_ = position;
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    switch (position) {
        case tpTop: layout->setDirection(QBoxLayout::TopToBottom); break;
        case tpBottom: layout->setDirection(QBoxLayout::BottomToTop); break;
        case tpLeft: layout->setDirection(QBoxLayout::LeftToRight); break;
        case tpRight: layout->setDirection(QBoxLayout::RightToLeft); break;
    }
    TabsChanged();
}

void TTabControl::Change() {
    if (OnChange) GuardedCall([this] { OnChange(this); });
}

void TTabControl::SelectByUser(int index) {
    // A press off every tab gives -1, and a press on the selected tab, nothing.
    if (index < 0 || index == tabIndex_) return;
    bool allow = true;
    if (OnChanging) GuardedCall([&] { OnChanging(this, allow); });
    if (!allow) return;
    SetTabIndex(index);
    Change();
}

void TTabControl::TabMousePress(QMouseEvent* event, QPoint point) {
    // In automatic mode a left press starts the drag only: no OnMouseDown, no selection.
    if (event->button() == Qt::LeftButton && dragMode_ == dmAutomatic) {
        BeginDrag(point);
        return;
    }
    if (OnMouseDown) {
        GuardedCall([&] {
            OnMouseDown(this, ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), point.x(), point.y());
        });
    }
    // The selection follows OnMouseDown, so a handler sees the selection as it was before the
    // press.
    if (event->button() == Qt::LeftButton) SelectByUser(IndexOfTabAt(point.x(), point.y()));
    if (event->button() == Qt::RightButton && PopupMenu != nullptr) {
        ShowPopupMenu(*PopupMenu, mapToGlobal(point), this);
    }
}

void TTabControl::TabMouseRelease(QMouseEvent* event, QPoint point) {
    if (event->button() == Qt::LeftButton && dragging_) {
        EndDrag(point);
        return;
    }
    if (OnMouseUp) {
        GuardedCall([&] {
            OnMouseUp(this, ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), point.x(), point.y());
        });
    }
    // Click comes on the left release only in manual mode; a release that ends a drag returned
    // above.
    if (event->button() == Qt::LeftButton && dragMode_ == dmManual) Click();
}

void TTabControl::TabMouseDoubleClick(QMouseEvent* event, QPoint point) {
    if (event->button() != Qt::LeftButton) return;
    if (dragMode_ == dmAutomatic) {
        BeginDrag(point);
    } else {
        // The point is stored before DblClick, so its handlers can read it.
        dblClickPoint_ = point;
        DblClick();
    }
}

void TTabControl::TabMouseMove(QMouseEvent*, QPoint point) {
    if (dragging_) DragOverAt(point);
}

void TTabControl::SetDragMode(TDragMode mode) {
    dragMode_ = mode;
    if (mode == dmManual && dragging_) {
        // Switching to manual during a drag ends it without any drop.
        dragging_ = false;
        TabArea()->unsetCursor();
    }
}

void TTabControl::SetDragCursor(Qt::CursorShape shape) {
    dragCursor_ = shape;
    if (dragging_) TabArea()->setCursor(shape);
}

void TTabControl::BeginDrag(QPoint point) {
    bool cancel = false;
    if (OnStartDrag) GuardedCall([&] { OnStartDrag(this, point.x(), point.y(), cancel); });
    // OnDragOver is asked at the start point at once, so the pointer shows the answer before any
    // move.
    dragging_ = !cancel;
    if (dragging_) DragOverAt(point);
}

// Asks whether the point accepts the drag and shows the answer in the pointer.
bool TTabControl::DragOverAt(QPoint point) {
    bool accept = false;
    if (OnDragOver) GuardedCall([&] { OnDragOver(this, this, point.x(), point.y(), accept); });
    // Without an OnDragOver handler every point refuses the drag.
    TabArea()->setCursor(accept ? dragCursor_ : Qt::ForbiddenCursor);
    return accept;
}

void TTabControl::EndDrag(QPoint point) {
    // The release point is asked once more; dragging_ is cleared before OnDragDrop, so its handler
    // sees Dragging false.
    const bool accepted = DragOverAt(point);
    dragging_ = false;
    if (accepted && OnDragDrop) GuardedCall([&] { OnDragDrop(this, this, point.x(), point.y()); });
    TabArea()->unsetCursor();
}
