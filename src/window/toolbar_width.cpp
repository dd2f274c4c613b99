// The width command of the path, filter, favourites and layouts toolbars: their context menu, the
// context tag that tells the command which toolbar it was opened on, and the opening of the
// toolbar-size dialog with the box's present percentage.

#include "window/toolbar_width.h"

#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QWindow>

#include "app/app_manager.h"
#include "dialogs/resize_toolbar.h"
#include "platform/framework/application.h"
#include "window/main_form.h"

namespace {

// Presses on the path toolbar and its resizes. The path box is a control of its own on the bar:
// a press in it (also one it lets through) is the box's, not the toolbar's.
class PathToolbarWatcher : public QObject {
public:
    PathToolbarWatcher(TForm1& form, QToolBar& bar) : QObject(&bar), form_(form), bar_(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &bar_) return false;
        if (event->type() == QEvent::MouseButtonPress && !InPathBox(static_cast<QMouseEvent*>(event)->position())) {
            GuardedCall([this] { form_.PathToolbarMouseDown(&bar_); });
        } else if (event->type() == QEvent::Resize) {
            GuardedCall([this] { form_.ToolbarResize(&bar_); });
        }
        return false;
    }

private:
    bool InPathBox(QPointF point) const {
        const QWidget* under = bar_.childAt(point.toPoint());
        return under != nullptr && (under == form_.PathBox || form_.PathBox->isAncestorOf(under));
    }

    TForm1& form_;
    QToolBar& bar_;
};

// The dialog belongs to the application, not to the window; it still opens over the window's
// middle and stays above it while shown, as a modal dialog of that window would.
void PlaceOver(QDialog& dialog, QWidget& window) {
    dialog.winId();
    if (dialog.windowHandle() != nullptr) dialog.windowHandle()->setTransientParent(window.windowHandle());
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(window.frameGeometry().center());
    dialog.move(frame.topLeft());
}

}  // namespace

ResizableBox ResizableBoxOf(const TForm1& form, int toolbarTag) {
    switch (toolbarTag) {
        case 2: return {form.FilterBox, 100};
        case 3: return {form.PathBox, 200};
        case 5: return {form.FavoritesList, 100};
        case 6: return {form.LayoutsList, 100};
        default: return {};
    }
}

void TForm1::MakeToolbarMenus() {
    ResizePathToolbarMenuitem = &ToolbarResizeMenu.Items.Add("Change toolbar width");
    ResizePathToolbarMenuitem->OnClick = [this](TMenuItem*) { ResizePathToolbarClick(); };
    // The boxes' own edit fields keep their editing menu: only a right click that no child takes
    // reaches the toolbar.
    for (QToolBar* bar : {PathToolbar, FilterToolbar, LayoutsToolbar, FavoritesToolbar}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](QPoint point) {
            GuardedCall([&] { ToolbarContextPopup(bar); });
            ShowPopupMenu(ToolbarResizeMenu, bar->mapToGlobal(point), this);
        });
    }
    PathToolbar->installEventFilter(new PathToolbarWatcher(*this, *PathToolbar));
    // Made once and reused, so the slider keeps its place from one opening to the next.
    resizeTB_ = std::make_unique<TResizeTB>([this](int toolbarTag) { return ResizableBoxOf(*this, toolbarTag); });
    ResizeTB = resizeTB_.get();
}

void TForm1::ToolbarContextPopup(QToolBar* toolbar) { AppManager->SetContextToolbarTag(TagOf(toolbar)); }

void TForm1::PathToolbarMouseDown(QToolBar* toolbar) { AppManager->SetContextToolbarTag(TagOf(toolbar)); }

void TForm1::ToolbarResize(QToolBar* toolbar) {
    if (AppManager != nullptr && AppManager->GetContextToolbarTag() == TagOf(toolbar)) {
        AppManager->SetContextToolbarTag(-1);
    }
}

// Before any context menu (tag 0), and after the path toolbar resized (tag -1), no box is meant:
// the command does nothing then.
void TForm1::ResizePathToolbarClick() {
    const int which = AppManager->GetContextToolbarTag();
    const ResizableBox target = ResizableBoxOf(*this, which);
    if (target.box == nullptr) return;
    ResizeTB->setResizeSize(which, PercentOfBase(ToolbarBoxWidth(*target.box), target.baseWidth));
    PlaceOver(*ResizeTB, *this);
    ExecModal(*ResizeTB);
}
