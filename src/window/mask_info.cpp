#include "window/mask_info.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "platform/explorer/explorer_pane.h"
#include "platform/framework/message_box.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"
#include "window/sorted_box.h"

TMaskInfo* MaskInfo = nullptr;

namespace {

bool IsNoFilter(const std::string& text) { return text.empty() || text == "*"; }

std::string PatternOf(const std::string& text) {
    std::string pattern = text;
    if (!pattern.starts_with('*')) pattern.insert(pattern.begin(), '*');
    if (!pattern.ends_with('*')) pattern.push_back('*');
    return pattern;
}

}  // namespace

TMaskInfo::TMaskInfo(QComboBox* filterBox) : box_(filterBox) {
    for (int pane = 1; pane <= 2; ++pane) Mask[pane] = std::make_unique<TMask>("*");
}

// The new pattern is compiled before anything changes, so a bad one leaves the pane's filter,
// its listing and the box as they were.
bool TMaskInfo::ApplyMask(const std::string& text, bool force) {
    const int pane = ActiveBrowserIdx;
    if (IsNoFilter(text)) {
        Typed[pane] = text;
        Applied[pane].clear();
        Relist(pane);
        return true;
    }
    std::string pattern = PatternOf(text);
    if (!force && pattern == Applied[pane]) {
        Typed[pane] = text;
        return true;
    }
    std::unique_ptr<TMask> mask;
    try {
        mask = std::make_unique<TMask>(pattern);
    } catch (const EMaskException& error) {
        trace::Send(error.Message());
        MessageDlg(error.Message(), mtError, mbOK);
        return false;
    }
    Typed[pane] = text;
    Applied[pane] = std::move(pattern);
    Mask[pane] = std::move(mask);
    Relist(pane);
    ShowColor(true);
    return true;
}

void TMaskInfo::ClearMask() {
    if (Applied[ActiveBrowserIdx].empty()) return;
    ApplyMask({}, false);
    ShowColor(false);
}

void TMaskInfo::ToggleMask() {
    const int pane = ActiveBrowserIdx;
    if (!Typed[pane].empty()) {
        Saved[pane] = Typed[pane];
        Typed[pane].clear();
    } else {
        Typed[pane] = Saved[pane];
    }
    ShowColor(!Typed[pane].empty());
    ApplyMask(Typed[pane], true);
}

bool TMaskInfo::MaskMatches(int pane, const TNamespace& item) const {
    if (IsNoFilter(Applied[pane])) return true;
    if (item.Kind() == ItemKind::File) return Mask[pane]->Matches(TFolderModel::KeyOf(item));
    return Mask[pane]->Matches(item.DisplayName());
}

void TMaskInfo::AddToFilterList(const std::string& text) {
    const QString entry = QString::fromStdString(text);
    for (int i = 0; i < box_->count(); ++i) {
        if (box_->itemText(i) == entry) return;
    }
    AddSorted(box_, entry);
}

void TMaskInfo::ShowActiveMask() {
    const int pane = ActiveBrowserIdx;
    box_->setEditText(QString::fromStdString(Saved[pane].empty() ? Typed[pane] : Saved[pane]));
    ShowColor(!Typed[pane].empty());
}

const std::string& TMaskInfo::GetAppliedMask() const { return Applied[ActiveBrowserIdx]; }

// The edit field draws the text's background, so it takes the colour as well as the box. The
// drop-down list would inherit the box's colour: it keeps its own, as the list of the history.
void TMaskInfo::ShowColor(bool active) {
    const QColor color = active ? ActiveFilterColor() : QApplication::palette(box_).color(QPalette::Base);
    for (QWidget* part : {static_cast<QWidget*>(box_), static_cast<QWidget*>(box_->lineEdit())}) {
        QPalette palette = part->palette();
        palette.setColor(QPalette::Base, color);
        part->setPalette(palette);
    }
    QWidget* list = box_->view();
    if (list == nullptr) return;
    for (QWidget* part : {list->parentWidget(), list}) {
        if (part == nullptr || part == box_) continue;
        QPalette palette = part->palette();
        palette.setColor(QPalette::Base, QApplication::palette(list).color(QPalette::Base));
        part->setPalette(palette);
    }
}

// The pane's own items are asked about again: nothing is read from disk.
void TMaskInfo::Relist(int pane) {
    if (Browsers[pane] != nullptr) Browsers[pane]->ReadmitItems();
}
