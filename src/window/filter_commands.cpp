// The filter tool bar: the filter box with its history and menu, the apply button, and the
// commands that clear, toggle and focus the active pane's filter. Each pane lists only the items
// that pass its own filter.

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "platform/framework/application.h"
#include "platform/trace/trace.h"
#include "window/list_key_filter.h"
#include "window/main_form.h"
#include "window/mask_info.h"

namespace {

std::string TextIn(const QComboBox* box) { return box->currentText().toStdString(); }

}  // namespace

void TForm1::MakeFilterCommands() {
    FilterBox->setCompleter(nullptr);
    FilterBox->setInsertPolicy(QComboBox::NoInsert);
    FilterBox->setFocusPolicy(Qt::ClickFocus);
    connect(FilterBox, &QComboBox::activated, this, [this] { GuardedCall([this] { FilterBoxSelect(); }); });
    new ListKeyFilter(FilterBox, [this](QObject* sender, int& key, TShiftState shift) {
        FilterBoxKeyUp(sender, key, shift);
    });
    ApplyFilterBitBtn->setToolTip(QStringLiteral("Apply the filter typed into the filter box."));
    connect(ApplyFilterBitBtn, &QToolButton::clicked, this, [this] { GuardedCall([this] { ApplyFilterBitBtnClick(); }); });

    FilterPopup.Items.AddAction(*Actions.Find("ClearFilter"));
    FilterPopup.Items.Add("Delete Filter").OnClick = [this](TMenuItem*) { DeleteFilterClick(); };
    FilterPopup.Items.AddAction(*Actions.Find("ClearFilterList"));
    keys_->SetPopupMenu(FilterBox, &FilterPopup);
    // The box's menu, not the edit field's own.
    for (QWidget* part : {static_cast<QWidget*>(FilterBox), static_cast<QWidget*>(FilterBox->lineEdit())}) {
        part->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(part, &QWidget::customContextMenuRequested, this,
                [this, part](QPoint point) { ShowPopupMenu(FilterPopup, part->mapToGlobal(point), this); });
    }
}

void TForm1::FilterBoxKeyUp(QObject*, int& key, TShiftState) {
    trace::AddSeparator();
    trace::MethodScope scope("FilterBoxKeyUp");
    if (key != 13) return;
    const std::string text = TextIn(FilterBox);
    if (text.empty()) {
        if (!MaskInfo->GetAppliedMask().empty()) {
            trace::Send("clearing mask..");
            MaskInfo->ClearMask();
        }
        return;
    }
    trace::SendFmt("Applying mask %s..", {text});
    if (MaskInfo->ApplyMask(text, false)) MaskInfo->AddToFilterList(text);
}

// The box has taken the chosen entry as its text; the history stays as it is.
void TForm1::FilterBoxSelect() {
    trace::MethodScope scope("FilterBoxChange");
    MaskInfo->ApplyMask(TextIn(FilterBox), false);
}

void TForm1::ApplyFilterBitBtnClick() {
    const std::string text = TextIn(FilterBox);
    if (text.empty()) {
        MaskInfo->ClearMask();
    } else if (MaskInfo->ApplyMask(text, false)) {
        MaskInfo->AddToFilterList(text);
    }
}

void TForm1::ClearFilterExecute() {
    MaskInfo->ClearMask();
    FilterBox->setCurrentIndex(-1);
    FilterBox->clearEditText();
}

void TForm1::ClearFilterListExecute() {
    FilterBox->clear();
    ClearFilterExecute();
}

// Only the entry the box shows: after typing, the entry picked before is not what the user sees.
void TForm1::DeleteFilterClick() {
    const int index = FilterBox->currentIndex();
    if (index >= 0 && FilterBox->itemText(index) == FilterBox->currentText()) FilterBox->removeItem(index);
    ClearFilterExecute();
}

void TForm1::ToggleActiveFilterExecute() { MaskInfo->ToggleMask(); }

// A hidden box would take the focus only when shown again, long after the key.
void TForm1::FocusFilterExecute() {
    if (FilterBox->isVisible()) FilterBox->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::BrowserEnumFolder(FolderBrowser* sender, const TNamespace& item, bool& allowAsChild) {
    allowAsChild = MaskInfo->MaskMatches(sender->Tag, item);
}
