/*
 * Answers three questions of key dispatch about text boxes: TextBoxOf maps a focused widget to the
 * control that edits text, IsInPlaceEditor checks whether that control sits on an item view's
 * viewport, and WantsKey asks the control itself, through a ShortcutOverride event, whether it
 * uses a key.
 */
#include "platform/framework/text_boxes.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QWidget* TextBoxOf(QWidget* focus) {
    if (focus == nullptr) return nullptr;
    // A combo box that is not editable is no text box, even with the focus.
    if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->isEditable() ? combo : nullptr;
    if (qobject_cast<QLineEdit*>(focus) != nullptr) {
        QWidget* around = focus->parentWidget();
        // The line edit inside a spin box stands for the spin box.
        if (qobject_cast<QAbstractSpinBox*>(around) != nullptr) return around;
        // Only the combo's own edit field counts as the combo.
        if (auto* combo = qobject_cast<QComboBox*>(around); combo != nullptr && combo->lineEdit() == focus) return combo;
        return focus;
    }
    if (qobject_cast<QAbstractSpinBox*>(focus) != nullptr || qobject_cast<QTextEdit*>(focus) != nullptr ||
        qobject_cast<QPlainTextEdit*>(focus) != nullptr) {
        return focus;
    }
    return nullptr;
}

bool IsInPlaceEditor(const QWidget* box) {
    const QWidget* parent = box->parentWidget();
    if (parent == nullptr) return false;
    // The editor's parent is the viewport, whose own parent is the scroll area.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return view != nullptr && view->viewport() == parent;
}

// Straight to the box's own handler: past the application's event filters, which would take the
// question for a key press of its own.
bool WantsKey(QWidget* box, const QKeyEvent& key) {
    QKeyEvent question(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(),
                       key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    // It starts ignored, so only the box's handler accepting it makes the answer true.
    question.ignore();
    static_cast<QObject*>(box)->event(&question);
    return question.isAccepted();
}
