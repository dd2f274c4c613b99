#include "window/window_placement.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/docking/toolbar_boxes.h"
#include "window/main_form.h"

namespace {

// The right pane's panel gets its width from the splitter, which can only divide a width it has:
// before the window is first laid out, and while the panel is hidden, the wanted width waits here
// and is given as soon as the splitter lays out both panels.
class PendingRightFrameWidth : public QObject {
public:
    static constexpr const char* kName = "PendingRightFrameWidth";

    PendingRightFrameWidth(QSplitter& split, QWidget& right, int width)
        : QObject(&split), split_(split), right_(right), width_(width) {
        setObjectName(QString::fromLatin1(kName));
        split_.installEventFilter(this);
    }

    static PendingRightFrameWidth* Of(const QSplitter& split) {
        return dynamic_cast<PendingRightFrameWidth*>(
            split.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
    }

    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }

    // Gives the width when the splitter can; afterwards this object is gone.
    void TryToGive() {
        if (!split_.isVisible() || !right_.isVisibleTo(&split_) || split_.width() <= 0) return;
        const int available = split_.contentsRect().width() - split_.handleWidth();
        const int right = std::min(width_, std::max(available, 0));
        split_.setSizes({std::max(available - right, 0), right});
        split_.removeEventFilter(this);
        deleteLater();
        setObjectName({});
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) TryToGive();
        return false;
    }

private:
    QSplitter& split_;
    QWidget& right_;
    int width_;
};

}  // namespace

int RightFrameWidth(const TForm1& form) {
    if (const PendingRightFrameWidth* pending = PendingRightFrameWidth::Of(*form.Split)) return pending->Width();
    const QList<int> sizes = form.Split->sizes();
    if (form.RightFrame->isVisibleTo(form.Split) && sizes.size() == 2 && sizes[1] > 0) return sizes[1];
    return form.RightFrame->width();
}

void SetRightFrameWidth(TForm1& form, int width) {
    width = std::max(width, 0);
    PendingRightFrameWidth* pending = PendingRightFrameWidth::Of(*form.Split);
    if (pending != nullptr) {
        pending->SetWidth(width);
    } else {
        pending = new PendingRightFrameWidth(*form.Split, *form.RightFrame, width);
    }
    pending->TryToGive();
}

namespace {

// The stored width and height are the window's outer size, frame included. The frame is known only
// once the window is on screen (and with a window manager, only after it framed the window), so
// the outer size waits here and the inside is sized to fit it as soon as the frame is there.
class PendingFrameSize : public QObject {
public:
    static constexpr const char* kName = "PendingFrameSize";

    explicit PendingFrameSize(QWidget& window) : QObject(&window), window_(window), size_(FrameSize(window)) {
        setObjectName(QString::fromLatin1(kName));
        window_.installEventFilter(this);
    }

    static PendingFrameSize& Of(QWidget& window) {
        if (auto* pending = dynamic_cast<PendingFrameSize*>(
                window.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))) {
            return *pending;
        }
        return *new PendingFrameSize(window);
    }

    static QSize FrameSize(const QWidget& window) { return window.frameGeometry().size(); }

    // A negative size would overflow once the frame is taken off it.
    void SetWidth(int width) { size_.setWidth(std::max(width, 0)); Give(); }
    void SetHeight(int height) { size_.setHeight(std::max(height, 0)); Give(); }

    bool eventFilter(QObject*, QEvent* event) override {
        // A window manager that frames the window moves it; a resize by the user must not be undone.
        if (event->type() == QEvent::Show || event->type() == QEvent::Move) Give();
        return false;
    }

private:
    // Sizes the inside so that inside and frame make the wanted size; once a frame was seen, the
    // work is done. Without any frame (no window manager) outer and inner size are one.
    void Give() {
        const QSize frame = FrameSize(window_) - window_.size();
        const QSize inside = size_ - frame;
        if (frame.width() > 0 || frame.height() > 0) {
            window_.removeEventFilter(this);
            setObjectName({});
            deleteLater();
        }
        if (window_.size() != inside) window_.resize(inside);
    }

    QWidget& window_;
    QSize size_;
};

}  // namespace

void MoveLeft(TForm1& form, int left) { form.move(left, form.y()); }
void MoveTop(TForm1& form, int top) { form.move(form.x(), top); }
void ResizeWidth(TForm1& form, int width) { PendingFrameSize::Of(form).SetWidth(width); }
void ResizeHeight(TForm1& form, int height) { PendingFrameSize::Of(form).SetHeight(height); }

TWindowPlacement PlacementOfWindow(const TForm1& form, bool locked) {
    TWindowPlacement placement;
    placement.Left = form.x();
    placement.Top = form.y();
    placement.Width = PendingFrameSize::FrameSize(form).width();
    placement.Height = PendingFrameSize::FrameSize(form).height();
    placement.Splitter = RightFrameWidth(form);
    placement.PathToolbar = ToolbarBoxWidth(*form.PathBox);
    placement.FilterBar = ToolbarBoxWidth(*form.FilterBox);
    placement.LayoutsBar = ToolbarBoxWidth(*form.LayoutsList);
    placement.FavoritesBar = ToolbarBoxWidth(*form.FavoritesList);
    placement.Locked = locked;
    placement.FontSize1 = form.Browser1->FontSize();
    placement.FontSize2 = form.Browser2->FontSize();
    return placement;
}

namespace {

// A stored frame, as wide as a damaged or hand-edited file can make it: sums of its ints must not
// overflow.
struct FrameRect {
    std::int64_t left, top, width, height;
};

// Window managers draw title bars of about this height; the frame is not known before the window is
// shown, and the placement is applied before that.
constexpr std::int64_t kTitleBarHeight = 24;
// Enough of the title bar to take hold of with the mouse.
constexpr std::int64_t kTitleBarGrip = 100;

std::int64_t Overlap(std::int64_t first, std::int64_t size, std::int64_t otherFirst, std::int64_t otherSize) {
    return std::max<std::int64_t>(0, std::min(first + size, otherFirst + otherSize) - std::max(first, otherFirst));
}

bool TitleBarReachable(const FrameRect& frame, const QRect& area) {
    return frame.top >= area.top() && frame.top + kTitleBarHeight <= std::int64_t{area.top()} + area.height() &&
           Overlap(frame.left, frame.width, area.left(), area.width()) >= std::min(kTitleBarGrip, frame.width);
}

// How far apart the frame and the area are; 0 when they meet.
std::int64_t Distance(const FrameRect& frame, const QRect& area) {
    const auto gap = [](std::int64_t first, std::int64_t size, std::int64_t otherFirst, std::int64_t otherSize) {
        return std::max<std::int64_t>({0, otherFirst - (first + size), first - (otherFirst + otherSize)});
    };
    return std::max(gap(frame.left, frame.width, area.left(), area.width()),
                    gap(frame.top, frame.height, area.top(), area.height()));
}

// The free area of the screen the window belongs on: the one where its title bar can be reached,
// else the one it covers most, else the nearest. The primary screen comes first among equals.
std::optional<QRect> LandingArea(const FrameRect& frame) {
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary != nullptr && screens.removeOne(primary)) {
        screens.prepend(primary);
    }
    if (screens.isEmpty()) return std::nullopt;
    for (const QScreen* screen : screens) {
        if (TitleBarReachable(frame, screen->availableGeometry())) return screen->availableGeometry();
    }
    const auto covered = [&](const QRect& area) {
        return Overlap(frame.left, frame.width, area.left(), area.width()) *
               Overlap(frame.top, frame.height, area.top(), area.height());
    };
    QRect best = screens.front()->availableGeometry();
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        if (covered(area) > covered(best) || (covered(best) == 0 && Distance(frame, area) < Distance(frame, best))) {
            best = area;
        }
    }
    return best;
}

std::int64_t Within(std::int64_t value, std::int64_t size, std::int64_t areaFirst, std::int64_t areaSize) {
    return std::max(areaFirst, std::min(value, areaFirst + areaSize - size));
}

// A stored placement is taken as it is, unless it would leave the window where the user cannot get
// hold of it: larger than the screen (window managers then push the title bar off it), or with
// the title bar outside every screen (a screen since removed, a damaged file). Such a window is
// made to fit the free area of its screen and moved whole into it.
void KeepTitleBarReachable(TWindowPlacement& placement, const QSize& minimum) {
    const FrameRect frame{placement.Left, placement.Top, std::max(placement.Width, minimum.width()),
                          std::max(placement.Height, minimum.height())};
    const std::optional<QRect> area = LandingArea(frame);
    if (!area) return;
    const std::int64_t width = std::max<std::int64_t>(std::min<std::int64_t>(frame.width, area->width()), minimum.width());
    const std::int64_t height =
        std::max<std::int64_t>(std::min<std::int64_t>(frame.height, area->height()), minimum.height());
    // A stored size below the least one (down to INT_MIN in a damaged file) is raised to it here:
    // given to the window as it stands, it would wrap around to the largest size a window can have.
    placement.Width = static_cast<int>(width);
    placement.Height = static_cast<int>(height);
    const bool capped = width != frame.width || height != frame.height;
    if (!capped && TitleBarReachable(frame, *area)) return;
    placement.Left = static_cast<int>(Within(frame.left, width, area->left(), area->width()));
    placement.Top = static_cast<int>(Within(frame.top, height, area->top(), area->height()));
}

}  // namespace

void KeepTitleBarReachable(TWindowPlacement& placement, const TForm1& form) {
    const QSize frame = PendingFrameSize::FrameSize(form) - form.size();
    KeepTitleBarReachable(placement, form.minimumSize() + frame);
}

// A first run has no position of its own yet; the primary screen's free area is where the user
// looks, and centring on the union of several screens could split the window across two.
void CentreOnScreen(TForm1& form) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize size = form.frameGeometry().size();
    form.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}
