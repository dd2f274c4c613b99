// What the pane does with input: mouse presses, bands and double clicks, keys, the context
// menus, drags in and out, typing to find an item, and renaming in place. It decides what
// changes (selection, focus, folder, files) and leaves the showing to the view.

#include "platform/explorer/explorer_pane.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "platform/explorer/pane_file_actions.h"
#include "platform/framework/actions.h"
#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"
#include "platform/shell/file_clipboard.h"

namespace {

bool IsModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_Mode_switch: return true;
        default: return false;
    }
}


}  // namespace

// ---- mouse -------------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QPoint content = ContentPoint(point);
    // The program's press point is in client coordinates, the header included.
    const int clientY = point.y() + HeaderHeight();
    if (OnMouseDown) {
        GuardedCall([&] {
            OnMouseDown(this, ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), point.x(), clientY);
        });
    }
    const int row = layout_.RowAt(content);
    const int index = row >= 0 ? order_.ModelIndexAt(row) : -1;
    if (index >= 0 && OnItemMouseDown) GuardedCall([&] { OnItemMouseDown(this, ItemAtIndex(index), CommonButtonOf(event->button())); });
    if (index >= Model().Count()) return;  // the handler changed the listing

    const int group = layout_.GroupHeaderAt(content);
    if (group >= 0 && event->button() == Qt::LeftButton) {
        order_.SetGroupCollapsed(group, !order_.Groups()[static_cast<std::size_t>(group)].collapsed);
        Relayout();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (index < 0) {
        if (event->button() == Qt::LeftButton) {
            if (!ctrl && selection_.Count() > 0) ClearSelection();
            selectionBeforeBand_ = selection_.Flags();
            bandOrigin_ = content;
            banding_ = true;
        }
        return;
    }
    pressOnSelectedItem_ = event->button() == Qt::LeftButton && !ctrl && !shift && selection_.Count() == 1 &&
                           IsSelected(index);
    pressPoint_ = point;
    mayDrag_ = event->button() == Qt::LeftButton && !ctrl && !shift;
    selection_.SetFocus(index);
    if (event->button() == Qt::RightButton) {
        if (!IsSelected(index)) {
            SelectRange(row, row, false);
            selection_.SetAnchor(index);
            NotifySelectionChanged();
        }
    } else if (shift && selection_.Anchor() >= 0) {
        SelectRange(order_.RowOf(selection_.Anchor()), row, ctrl);
        NotifySelectionChanged();
    } else if (ctrl) {
        SetSelectedIndex(index, !IsSelected(index));
        selection_.SetAnchor(index);
        NotifySelectionChanged();
    } else if (!IsSelected(index) || selection_.Count() > 1) {
        SelectRange(row, row, false);
        selection_.SetAnchor(index);
        NotifySelectionChanged();
    }
    viewport()->update();
}

void TVirtualExplorerEasyListview::mouseMoveEvent(QMouseEvent* event) {
    if (mayDrag_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        mayDrag_ = false;
        pressOnSelectedItem_ = false;
        StartDrag();
        return;
    }
    if (!banding_) return;
    const QPoint content = ContentPoint(event->position().toPoint());
    const QRect band = QRect(bandOrigin_, content).normalized();
    rubberBand_->setGeometry(band.translated(-ScrollOffset()));
    rubberBand_->show();
    std::vector<char> selected = selectionBeforeBand_;
    selected.resize(static_cast<std::size_t>(Model().Count()), 0);
    for (const int row : layout_.RowsIn(band)) selected[static_cast<std::size_t>(order_.ModelIndexAt(row))] = 1;
    selection_.SetFlags(std::move(selected));
    viewport()->update();
}

void TVirtualExplorerEasyListview::mouseReleaseEvent(QMouseEvent* event) {
    mayDrag_ = false;
    // A click on the caption of the one selected item renames it, unless a double click follows.
    if (pressOnSelectedItem_ && layout_.RowAt(ContentPoint(event->position().toPoint())) >= 0) {
        autoEdit_->start(AutoEditDelayTime);
    }
    pressOnSelectedItem_ = false;
    if (banding_) {
        banding_ = false;
        rubberBand_->hide();
        if (selection_.Flags() != selectionBeforeBand_) NotifySelectionChanged();
    }
    const QPoint point = event->position().toPoint();
    if (OnMouseUp) {
        GuardedCall([&] {
            OnMouseUp(this, ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), point.x(),
                      point.y() + HeaderHeight());
        });
    }
}

void TVirtualExplorerEasyListview::mouseDoubleClickEvent(QMouseEvent* event) {
    autoEdit_->stop();
    const QPoint point = event->position().toPoint();
    bool cancelled = false;
    if (OnDblClick) {
        try {
            OnDblClick(this, ButtonOf(event->button()), point);
        } catch (const EAbort&) {
            cancelled = true;
        } catch (...) {
            cancelled = true;
            HandleException(std::current_exception());
        }
    }
    if (cancelled || event->button() != Qt::LeftButton) return;
    const int row = layout_.RowAt(ContentPoint(point));
    if (row >= 0) OpenItem(ItemAtIndex(order_.ModelIndexAt(row)));
}

void TVirtualExplorerEasyListview::wheelEvent(QWheelEvent* event) {
    // Styles that only scroll sideways turn the wheel sideways.
    if (layout_.ScrollsSideways() && event->angleDelta().x() == 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - event->angleDelta().y());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Over a selected item (a right press selects the item under it), or from the keyboard with a
// selection, the items' menu; elsewhere the pane's own menu.
void TVirtualExplorerEasyListview::contextMenuEvent(QContextMenuEvent* event) {
    bool handled = false;
    if (OnContextMenu) GuardedCall([&] { OnContextMenu(this, event->pos(), handled); });
    event->accept();
    if (handled) return;
    const TEasyItem item = ItemAtViewportPoint(event->pos());  // the viewport passes its events on
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // The Menu key's event carries the pointer's place, which may be anywhere on the screen; the
    // menu belongs where the keyboard works.
    const QPoint screenPoint = fromKeyboard ? KeyboardMenuPoint() : event->globalPos();
    if ((item && item.Selected()) || (fromKeyboard && selection_.Count() > 0)) {
        fileActions_->ShowItemMenu(screenPoint);
    } else if (PopupMenu != nullptr) {
        ShowPopupMenu(*PopupMenu, screenPoint, this);
    }
}

// The middle of the focused item's cell (the first selected item's without a focused one), scrolled
// into view; the pane's top left corner when there is no such item.
QPoint TVirtualExplorerEasyListview::KeyboardMenuPoint() {
    const int index = selection_.Focus() >= 0 ? selection_.Focus() : FirstSelectedItem().Index();
    if (index >= 0) {
        const int row = order_.RowOf(index);
        EnsureRowVisible(row);
        const QRect cell = layout_.RowRect(row).translated(-ScrollOffset()).intersected(viewport()->rect());
        if (!cell.isEmpty()) return viewport()->mapToGlobal(cell.center());
    }
    return viewport()->mapToGlobal(QPoint(kMargin, kMargin));
}

// ---- keys --------------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::MoveFocus(TPaneLayout::Step step, TShiftState shift) {
    const int fromRow = selection_.Focus() >= 0 ? order_.RowOf(selection_.Focus()) : -1;
    const int pageRows = std::max(1, (layout_.ScrollsSideways() ? viewport()->width() / layout_.Cell().width()
                                                                 : viewport()->height() / layout_.Cell().height())) *
                         (layout_.ScrollsSideways() ? 1 : 1);
    const int row = layout_.RowAfter(fromRow, step, pageRows);
    if (row < 0) return;
    selection_.SetFocus(order_.ModelIndexAt(row));
    if (shift & ssShift) {
        if (selection_.Anchor() < 0) selection_.SetAnchor(order_.ModelIndexAt(std::max(0, fromRow)));
        SelectRange(order_.RowOf(selection_.Anchor()), row, false);
        NotifySelectionChanged();
    } else if (!(shift & ssCtrl)) {
        SelectRange(row, row, false);
        selection_.SetAnchor(order_.ModelIndexAt(row));
        NotifySelectionChanged();
    }
    EnsureRowVisible(row);
    viewport()->update();
}

void TVirtualExplorerEasyListview::keyPressEvent(QKeyEvent* event) {
    int key = KeyCodeOf(event);
    const TShiftState shift = ShiftStateOf(event->modifiers());
    if (OnKeyAction) GuardedCall([&] { OnKeyAction(this, key, shift); });
    if (key == 0) return;
    using Step = TPaneLayout::Step;
    switch (event->key()) {
        case Qt::Key_Left: MoveFocus(Step::Left, shift); return;
        case Qt::Key_Right: MoveFocus(Step::Right, shift); return;
        case Qt::Key_Up: MoveFocus(Step::Up, shift); return;
        case Qt::Key_Down: MoveFocus(Step::Down, shift); return;
        case Qt::Key_PageUp: MoveFocus(Step::PageUp, shift); return;
        case Qt::Key_PageDown: MoveFocus(Step::PageDown, shift); return;
        case Qt::Key_Home: MoveFocus(Step::Home, shift); return;
        case Qt::Key_End: MoveFocus(Step::End, shift); return;
        case Qt::Key_Backspace: BrowseUpOneLevel(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (selection_.Focus() >= 0) OpenItem(ItemAtIndex(selection_.Focus()));
            return;
        case Qt::Key_Space:
            return;  // what Space does to the focused item is the program's (OnKeyAction)
        case Qt::Key_A:
            if (shift & ssCtrl) {
                SelectAll();
                return;
            }
            break;
        case Qt::Key_F2:
            if (selection_.Focus() >= 0) EditItem(ItemAtIndex(selection_.Focus()));
            return;
        default: break;
    }
    if (FileKey(event, shift)) return;
    if (!(shift & (ssCtrl | ssAlt)) && !event->text().isEmpty() && event->text().front().isPrint() &&
        TypeIncrementalSearch(event->text())) {
        return;
    }
    // Shift and the other modifiers arrive as keys of their own while a name is typed ("_",
    // capitals): only another key starts the typed text anew.
    if (!IsModifierKey(event->key())) search_.Clear();
    QAbstractScrollArea::keyPressEvent(event);
}

// Ctrl+C and Ctrl+X put the selected files on the clipboard; Delete moves them to the trash,
// Shift+Delete deletes them after a question.
bool TVirtualExplorerEasyListview::FileKey(QKeyEvent* event, TShiftState shift) {
    const TShiftState modifiers = shift & (ssShift | ssCtrl | ssAlt);
    if (event->key() == Qt::Key_C && modifiers == ssCtrl) {
        GuardedCall([this] { fileActions_->CopyToClipboard(false); });
    } else if (event->key() == Qt::Key_X && modifiers == ssCtrl) {
        GuardedCall([this] { fileActions_->CopyToClipboard(true); });
    } else if (event->key() == Qt::Key_Delete && modifiers == 0) {
        GuardedCall([this] { fileActions_->TrashSelected(); });
    } else if (event->key() == Qt::Key_Delete && modifiers == ssShift) {
        GuardedCall([this] { fileActions_->DeleteSelected(); });
    } else {
        return false;
    }
    return true;
}

// ---- incremental search ------------------------------------------------------------------------

// The first item, from the start point on and round again, whose caption begins with the text
// typed so far and that the program's comparator (when set) also matches is selected alone and
// focused. The time the search takes is not the user's: the reset time runs from the end of the
// previous key's search, so a key typed meanwhile continues the text.
bool TVirtualExplorerEasyListview::TypeIncrementalSearch(const QString& text) {
    if (order_.RowCount() == 0) return false;
    if (IncrementalSearchResetTime > 0 && sinceTyped_.isValid() && sinceTyped_.elapsed() > IncrementalSearchResetTime) {
        search_.Clear();
    }
    const std::vector<int>& matches = search_.Type(text, Model());
    const int row = FirstSearchMatch(matches);
    if (row >= 0) SelectOnlyRow(row);
    sinceTyped_.restart();
    return true;
}

// Candidates are tried in display order from the start row, round again, nearest first. The
// comparator seldom refuses more than one (the program's refuses the item selected so far), so
// the nearest is found by a pass over the candidates without sorting them all; after a few
// refusals the rest are ordered at once.
int TVirtualExplorerEasyListview::FirstSearchMatch(const std::vector<int>& matches) {
    const int rows = order_.RowCount();
    const int start = IncrementalSearchFromFocus && selection_.Focus() >= 0 ? order_.RowOf(selection_.Focus()) : 0;
    const auto ahead = [&](int index) { return (order_.RowOf(index) - start + rows) % rows; };
    const std::string typed = search_.Text().toStdString();
    const auto accepted = [&](int index) {
        if (!OnIncrementalSearch) return true;
        int result = -1;
        GuardedCall([&] { result = OnIncrementalSearch(ItemAtIndex(index), typed); });
        return result == 0;
    };
    constexpr int kPassesBeforeSorting = 8;
    int tried = -1;  // rows after the start of the last candidate refused
    for (int pass = 0; pass < kPassesBeforeSorting; ++pass) {
        int nearest = -1;
        int nearestAhead = rows;
        for (const int index : matches) {
            const int distance = ahead(index);
            if (distance > tried && distance < nearestAhead) {
                nearest = index;
                nearestAhead = distance;
            }
        }
        if (nearest < 0) return -1;
        if (accepted(nearest)) return order_.RowOf(nearest);
        tried = nearestAhead;
    }
    std::vector<std::pair<int, int>> rest;  // (rows after the start, model index)
    for (const int index : matches) {
        if (const int distance = ahead(index); distance > tried) rest.emplace_back(distance, index);
    }
    std::sort(rest.begin(), rest.end());
    for (const auto& [distance, index] : rest) {
        if (accepted(index)) return order_.RowOf(index);
    }
    return -1;
}

// ---- dragging ----------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::StartDrag() {
    const std::vector<std::string> files = fileActions_->SelectedFiles();
    if (files.empty()) return;
    QDrag drag(this);
    drag.setMimeData(MakeFilesMimeData(files, false));
    // The drop target carries the operation out; a move leaves nothing for the source to do.
    drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    if (OnOLEDragEnd) GuardedCall([this] { OnOLEDragEnd(this); });
}

void TVirtualExplorerEasyListview::dragEnterEvent(QDragEnterEvent* event) {
    if (OnOLEDragEnter) GuardedCall([this] { OnOLEDragEnter(this); });
    fileActions_->DragEnter(event);
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TVirtualExplorerEasyListview::dragMoveEvent(QDragMoveEvent* event) {
    fileActions_->DragMove(event);
}

void TVirtualExplorerEasyListview::dropEvent(QDropEvent* event) {
    GuardedCall([&] { fileActions_->Drop(event); });
    SetCursor(crDefault);
}

void TVirtualExplorerEasyListview::focusOutEvent(QFocusEvent* event) {
    search_.Clear();
    QAbstractScrollArea::focusOutEvent(event);
}

// ---- header menu -------------------------------------------------------------------------------

void TVirtualExplorerEasyListview::ShowHeaderMenu(QPoint position) {
    QMenu menu(this);
    for (int i = 0; i < HeaderColumnCount(); ++i) {
        QAction* action = menu.addAction(QString::fromStdString(order_.Columns()[static_cast<std::size_t>(i)].caption));
        action->setCheckable(true);
        action->setChecked(!header_->isSectionHidden(i));
        action->setEnabled(i != 0);  // the name always shows
        connect(action, &QAction::toggled, this, [this, i](bool shown) {
            header_->setSectionHidden(i, !shown);
            Relayout();
        });
    }
    menu.exec(header_->mapToGlobal(position));
}
