/*
 * Sizes one toolbar box with a slider from 10 to 500 percent and a number box kept in step with
 * it. Every route ends in Apply. A slider move copies its value into the number box and applies
 * it. Enter in the number box, caught by the event filter, applies the typed text. Apply parses
 * the text, moves the slider, and gives the box found through the constructor's function that
 * percentage of its base width.
 */
#include "dialogs/resize_toolbar.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs/dialog_parts.h"
#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"
#include "platform/text/format.h"

// The destructor below clears this only while it still points to that dialog.
TResizeTB* ResizeTB = nullptr;

namespace {

constexpr int kLeastPercent = 10;
constexpr int kMostPercent = 500;
// Ticks every 25 percent along the range from 10 to 500.
constexpr int kTickEvery = 25;
// The design's outer size of 245 by 130 less a thin frame and a title bar; the dialog grows beyond
// it where the desktop's font needs more room.
constexpr QSize kDesignClientSize(237, 99);

// A whole number as the user types it: blanks before it, a sign, decimal digits, nothing after,
// within the range of a 32-bit integer.
std::optional<int> WholeNumberOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // from_chars takes a minus sign but not a plus, so a plus is stripped here and "+-5" is
    // refused. For example, "  +42" gives 42, while "42 " and "4x" give nothing.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left after the digits, no digits at all, or a number outside int all give no value.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

TResizeTB::TResizeTB(std::function<ResizableBox(int toolbarTag)> boxOfToolbar)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      boxOfToolbar_(std::move(boxOfToolbar)) {
    setWindowTitle(QStringLiteral("Resize a toolbar"));

    ResizeGroupBox = new QGroupBox(QStringLiteral("Change size"), this);
    ResizetoolbarSlider = new QSlider(Qt::Horizontal, ResizeGroupBox);
    ResizetoolbarSlider->setRange(kLeastPercent, kMostPercent);
    ResizetoolbarSlider->setTickInterval(kTickEvery);
    ResizetoolbarSlider->setTickPosition(QSlider::TicksBelow);
    ResizetoolbarSlider->setValue(kLeastPercent);
    ResizeToolbarEdit = new QLineEdit(ResizeGroupBox);
    // Room for a few digits whatever the font: the least the edit needs plus four digits.
    ResizeToolbarEdit->setFixedWidth(ResizeToolbarEdit->minimumSizeHint().width() +
                                     ResizeToolbarEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    ResizeToolbarEdit->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("%"), ResizeGroupBox);
    auto* row = new QHBoxLayout(ResizeGroupBox);
    row->addWidget(ResizetoolbarSlider, 1);
    row->addWidget(ResizeToolbarEdit);
    row->addWidget(Label1);

    ResizeOkButton = MakeOkButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ResizeGroupBox);
    layout->addStretch();
    layout->addLayout(RowAtTheRight(ResizeOkButton));
    resize(sizeHint().expandedTo(kDesignClientSize));

    // A slider move applies at once, and Apply can raise, so the call goes through GuardedCall, as
    // the Enter key's does.
    connect(ResizetoolbarSlider, &QSlider::valueChanged, this, [this] { GuardedCall([this] { ResizetoolbarSliderChange(); }); });
    connect(ResizeOkButton, &QPushButton::clicked, this, [this] { ResizeOkButtonClick(); });
}

TResizeTB::~TResizeTB() {
    if (ResizeTB == this) ResizeTB = nullptr;
}

void TResizeTB::setResizeSize(int which, int percent) {
    ResizeToolbarEdit->setText(QString::number(percent));
    // which_ is set before the slider moves, because the move's change handler resizes the box of
    // which_. When percent is already the slider's value, no change is signalled and no box is
    // resized.
    which_ = which;
    ResizetoolbarSlider->setValue(percent);
}

void TResizeTB::Apply() {
    const std::string text = ResizeToolbarEdit->text().toStdString();
    const std::optional<int> typed = WholeNumberOf(text);
    // Raised before anything changes, naming the text as typed.
    if (!typed) throw Exception(Format("'%s' is not a valid integer value", {text}));
    // The slider clamps the number, so 600 becomes 500. A changed value signals the slider
    // handler, which rewrites the number box and applies again before this call goes on.
    ResizetoolbarSlider->setValue(*typed);
    if (!boxOfToolbar_) return;
    const ResizableBox target = boxOfToolbar_(which_);
    if (target.box == nullptr) return;
    // Through the boxes' own setter, so that the next save of settings.xml keeps the width.
    SetToolbarBoxWidth(*target.box, WidthOfPercent(ResizetoolbarSlider->value(), target.baseWidth));
}

void TResizeTB::ResizetoolbarSliderChange() {
    // Here the text is always a whole number, so the Apply that follows cannot raise on it.
    ResizeToolbarEdit->setText(QString::number(ResizetoolbarSlider->value()));
    Apply();
}

bool TResizeTB::ResizeToolbarEditKeyPress(int key) {
    // Other keys return false and reach the number box as usual.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    GuardedCall([this] { Apply(); });
    return true;
}

void TResizeTB::ResizeOkButtonClick() { accept(); }

bool TResizeTB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ResizeToolbarEdit && event->type() == QEvent::KeyPress) {
        return ResizeToolbarEditKeyPress(static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}
