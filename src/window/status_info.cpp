#include "window/status_info.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/framework/message_box.h"
#include "platform/shell/terminal.h"
#include "platform/shell/volumes.h"
#include "platform/text/shown_text.h"
#include "window/main_form.h"
#include "window/status_texts.h"

TStatusInfo* StatusInfo = nullptr;

namespace {

constexpr const char* kReady = "Ready";
constexpr const char* kNoTerminal =
    "No terminal program was found: neither x-terminal-emulator nor a common terminal such as xterm is installed.";

QString Text(const std::string& text) { return QString::fromStdString(text); }
// A folder's or a volume's name must not turn the label around nor break it over two lines.
QString Shown(const std::string& text) { return ShownText(Text(text)); }

}  // namespace

TStatusInfo::TStatusInfo(QStatusBar* statusBar, TSpTBXLabelItem* diskFreeLabel, TSpTBXLabelItem* pathLabel,
                         TSpTBXLabelItem* totalsLabel)
    : DiskFreeLabel(diskFreeLabel), PathLabel(pathLabel), TotalsLabel(totalsLabel), statusBar_(statusBar) {
    diskFree_.OnAnswer = [this](const DiskFreeAnswer& answer) { TakeAnswer(answer); };
}

bool TStatusInfo::IsVirtualFolder(const TNamespace& folder) {
    return folder.Kind() == ItemKind::Desktop || !IsFileSystemPath(folder.ParsingName());
}

TVirtualExplorerEasyListview* TStatusInfo::ActivePane() {
    return ActiveBrowserIdx == 1 || ActiveBrowserIdx == 2 ? Browsers[ActiveBrowserIdx] : nullptr;
}

void TStatusInfo::UpdateStatus(bool selectionOnly, int pane) {
    const int index = pane == -1 ? ActiveBrowserIdx : pane;
    if (index < 1 || index > 2 || Browsers[index] == nullptr || ActivePane() == nullptr) return;
    if (!selectionOnly) {
        UpdateTotals(-1);
        UpdateDiskFree(-1);
    }
    try {
        UpdateSelection(-1);
    } catch (...) {
        // The selection text is a courtesy: the last one stays.
    }
    if (!selectionOnly) {
        const TNamespace& folder = ActivePane()->CurrentFolder();
        if (DiskFreeLabel) DiskFreeLabel->SetCaption(Shown(DiskFreeText));
        PathText = IsVirtualFolder(folder) ? folder.DisplayName() : folder.ParsingName();
        if (PathLabel) PathLabel->SetCaption(Shown(PathText));
    }
    ShowTotals();
}

void TStatusInfo::ShowTotals() {
    const QString totals = Text(SelectionText + TotalsText);
    if (TotalsLabel) TotalsLabel->SetCaption(totals);
    if (statusBar_) statusBar_->setToolTip(totals);
}

void TStatusInfo::UpdateTotals(int) {
    const TVirtualExplorerEasyListview* pane = ActivePane();
    TotalsText = ObjectsText(pane->ItemCount(), pane->FolderSize(), QLocale());
    if (pane->Grouped()) {
        GroupCount = pane->GroupCount();
        TotalsText += GroupsText(GroupCount);
    }
    ShowTotals();
}

void TStatusInfo::UpdateDiskFree(int) {
    if (DiskFreeLabel) DiskFreeLabel->SetCaptionGlow(gldNone);
    const TNamespace& folder = ActivePane()->CurrentFolder();
    if (IsVirtualFolder(folder)) {
        DiskFreeText = kReady;
        askedFolder_.clear();
        return;
    }
    askedFolder_ = folder.ParsingName();
    // The folder's last answer stands until the new one comes; another folder's would mislead.
    if (lastAnswer_ && lastAnswer_->folder == askedFolder_) {
        ShowDiskFree(*lastAnswer_);
    } else {
        DiskFreeText = kReady;
    }
    diskFree_.Ask(askedFolder_);
}

// An answer for a folder that is no longer shown is dropped.
void TStatusInfo::TakeAnswer(const DiskFreeAnswer& answer) {
    const TVirtualExplorerEasyListview* pane = ActivePane();
    const bool shown = pane != nullptr && pane->CurrentFolder().ParsingName() == answer.folder;
    if (answer.folder != askedFolder_ || !shown) return;
    lastAnswer_ = answer;
    ShowDiskFree(answer);
    if (DiskFreeLabel) DiskFreeLabel->SetCaption(Shown(DiskFreeText));
}

void TStatusInfo::ShowDiskFree(const DiskFreeAnswer& answer) {
    DiskFreeText = ::DiskFreeText(answer.volumeName, answer.freeBytes, QLocale());
    if (DiskFreeLabel == nullptr) return;
    if (answer.freeBytes >= 0 && answer.freeBytes < kLowDiskFree) {
        DiskFreeLabel->SetCaptionGlowColor(Qt::red);
        DiskFreeLabel->SetCaptionGlow(gldBottomRight);
    } else {
        DiskFreeLabel->SetCaptionGlow(gldNone);
    }
}

// Sums the sizes the listing already holds: a selection of every item of a large folder costs
// one pass through memory and no disk access. Every listed item has its shell item, so the sum
// is the whole selection's.
void TStatusInfo::UpdateSelection(int) {
    const TVirtualExplorerEasyListview* pane = ActivePane();
    const int count = pane->SelectionCount();
    SelectionText = count == 0 ? std::string() : ::SelectionText(count, pane->SelectedFileSize(), QLocale());
    SelectedCount = count;
}

void TStatusInfo::OpenCommandPrompt() {
    const TVirtualExplorerEasyListview* pane = ActivePane();
    if (pane == nullptr || IsVirtualFolder(pane->CurrentFolder())) return;
    if (!OpenTerminalIn(pane->CurrentFolder().ParsingName())) ShowMessage(kNoTerminal);
}

// The path as it is, not as the label writes it out: it is pasted where the folder is meant.
void TStatusInfo::CopyPathToClipboard() {
    if (PathLabel) QGuiApplication::clipboard()->setText(Text(PathText));
}
