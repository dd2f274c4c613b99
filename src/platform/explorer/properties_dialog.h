#pragma once

// The properties window of an item: what it is, where it is, how big (a folder is counted on a
// worker thread while the window is open), its dates, owner and permissions and the free space
// of its volume. Virtual folders show a short summary. The window is modeless and goes away
// when closed; its count stops then.

#include <QDialog>
#include <QString>
#include <map>
#include <memory>

#include "platform/shell/shell_item.h"

class QFormLayout;
class QLabel;
class SizeCountJob;
struct SizeTotals;

class TPropertiesDialog : public QDialog {
public:
    TPropertiesDialog(const TNamespace& item, QWidget* parent);
    ~TPropertiesDialog() override;

    // The text shown for a row ("Name", "Type", "Size", "Permissions"…); empty when the window has
    // no such row.
    QString ValueText(const QString& caption) const;
    // Whether the size is final (always for items that need no count).
    bool SizeFinal() const { return sizeFinal_; }

    void done(int result) override;

private:
    void ShowHeader(const TNamespace& item);
    void AddRow(const QString& caption, const QString& text);
    void SetRow(const QString& caption, const QString& text);
    void ShowSummary(const TNamespace& item);
    void ShowFileSystemItem(const TNamespace& item);
    void StartCount(const std::string& folder);
    void ShowCount(const SizeTotals& totals, bool final);

    QFormLayout* form_ = nullptr;
    std::map<QString, QLabel*> rows_;
    std::unique_ptr<SizeCountJob> job_;
    bool sizeFinal_ = true;
};

// Opens the window for the item and returns it (it deletes itself when closed).
TPropertiesDialog* ShowPropertiesDialog(const TNamespace& item, QWidget* parent);
