// The status bar of the main window, the pane events that bring it up to date, and its commands:
// the command-prompt button, and copying the shown path to the clipboard (from the action or a
// click on the path).

#include <QFrame>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QToolButton>

#include "platform/framework/application.h"
#include "window/main_form.h"
#include "window/status_info.h"

namespace {

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// Items in order: free space, separator, the command-prompt button in its panel, the path,
// separator, a spacer that pushes the totals to the right edge, the totals.
void TForm1::MakeStatusBar() {
    AppStatusBar = new QStatusBar(this);
    AppStatusBar->setObjectName(QStringLiteral("AppStatusBar"));
    AppStatusBar->setSizeGripEnabled(false);
    setStatusBar(AppStatusBar);

    SpTBXLabelItem3 = new TSpTBXLabelItem(AppStatusBar);
    SpTBXLabelItem3->SetCaption(QStringLiteral("1"));
    AppStatusBar->addWidget(SpTBXLabelItem3);
    AppStatusBar->addWidget(Separator(AppStatusBar));

    DosPromptPanel = new QWidget(AppStatusBar);
    DosPromptPanel->setFixedSize(16, 19);
    auto* panelLayout = new QHBoxLayout(DosPromptPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    DosPromptBitBtn = new QToolButton(DosPromptPanel);
    DosPromptBitBtn->setObjectName(QStringLiteral("DosPromptBitBtn"));
    DosPromptBitBtn->setToolTip(QStringLiteral("DOS Prompt"));
    DosPromptBitBtn->setAutoRaise(true);
    DosPromptBitBtn->setFixedSize(16, 16);
    panelLayout->addWidget(DosPromptBitBtn);
    connect(DosPromptBitBtn, &QToolButton::clicked, this, [this] { GuardedCall([this] { OpenDOSPromptExecute(); }); });
    AppStatusBar->addWidget(DosPromptPanel);

    SpTBXLabelItem2 = new TSpTBXLabelItem(AppStatusBar);
    SpTBXLabelItem2->SetCaption(QStringLiteral("2"));
    SpTBXLabelItem2->setToolTip(QStringLiteral("Click to Paste To Clipboard"));
    SpTBXLabelItem2->setMinimumWidth(1);  // a long path is cut, never widens the window
    SpTBXLabelItem2->OnClick = [this] { SpTBXLabelItem2Click(); };
    AppStatusBar->addWidget(SpTBXLabelItem2);
    AppStatusBar->addWidget(Separator(AppStatusBar));

    auto* spacer = new QWidget(AppStatusBar);
    AppStatusBar->addWidget(spacer, 1);
    SpTBXLabelItem1 = new TSpTBXLabelItem(AppStatusBar);
    SpTBXLabelItem1->SetCaption(QStringLiteral("3"));
    SpTBXLabelItem1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppStatusBar->addWidget(SpTBXLabelItem1);
}

void TForm1::OpenDOSPromptExecute() {
    if (StatusInfo != nullptr) StatusInfo->OpenCommandPrompt();
}

void TForm1::PastePathToClipboardExecute() {
    if (StatusInfo != nullptr) StatusInfo->CopyPathToClipboard();
}

void TForm1::SpTBXLabelItem2Click() { PastePathToClipboardExecute(); }

void TForm1::BrowserItemSelectionsChanged(TVirtualExplorerEasyListview*) {
    if (StatusInfo != nullptr) StatusInfo->UpdateStatus(true, -1);
}

// Changes in the other pane's folder do not touch what the bar shows.
void TForm1::BrowserShellNotify(FolderBrowser* sender) {
    if (StatusInfo != nullptr && sender->Tag == ActiveBrowserIdx) StatusInfo->UpdateStatus(false, sender->Tag);
}
