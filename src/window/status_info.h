#pragma once

// The status bar's texts for the active pane: the free space of the volume that holds its folder
// (or "Ready" for a virtual folder), the folder's path, and the listed objects with their size,
// led by the selection's count and size. A selection change recomputes only the selection text.

#include <QLocale>
#include <QPointer>
#include <QStatusBar>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/framework/label_item.h"
#include "platform/shell/disk_free.h"

class TNamespace;
class TVirtualExplorerEasyListview;

class TStatusInfo {
public:
    // Below this many free bytes the free space glows red (not when it cannot be read: a folder
    // that is gone says nothing of its disk).
    static constexpr std::int64_t kLowDiskFree = 1'048'576;

    TStatusInfo(QStatusBar* statusBar, TSpTBXLabelItem* diskFreeLabel, TSpTBXLabelItem* pathLabel,
                TSpTBXLabelItem* totalsLabel);

    QPointer<TSpTBXLabelItem> DiskFreeLabel;
    QPointer<TSpTBXLabelItem> PathLabel;
    QPointer<TSpTBXLabelItem> TotalsLabel;
    std::string TotalsText;
    std::string SelectionText;  // ends in a blank; empty when nothing is selected
    int SelectedCount = 0;
    std::string DiskFreeText;
    // The path label's text as it is; the label shows it written out (ShownText).
    std::string PathText;
    int GroupCount = 0;

    // Pane -1 is the active pane; the texts are always those of the active pane.
    void UpdateStatus(bool selectionOnly, int pane);
    void UpdateTotals(int pane);
    // The free space is asked off the main thread; its text shows when the answer comes.
    void UpdateDiskFree(int pane);
    void UpdateSelection(int pane);

    void OpenCommandPrompt();
    void CopyPathToClipboard();

    // Folders outside the file system (My Computer, the desktop root) have no volume and no
    // path to open a terminal in: the path label shows their display name.
    static bool IsVirtualFolder(const TNamespace& folder);

    // A free-space answer arrives (on the main thread); one for a folder no longer shown is
    // dropped.
    void TakeAnswer(const DiskFreeAnswer& answer);

private:
    static TVirtualExplorerEasyListview* ActivePane();
    void ShowDiskFree(const DiskFreeAnswer& answer);
    void ShowTotals();

    QPointer<QStatusBar> statusBar_;
    DiskFreeQuery diskFree_;
    std::string askedFolder_;  // the folder whose free space the label waits for
    std::optional<DiskFreeAnswer> lastAnswer_;
};

extern TStatusInfo* StatusInfo;
