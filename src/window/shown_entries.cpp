#include "window/shown_entries.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include "platform/text/shown_text.h"

namespace {

class TShownEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class would turn a line break into a line separator first.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (value.userType() == QMetaType::QString) return ShownText(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

}  // namespace

void ShowEntriesWrittenOut(QComboBox& box) { box.setItemDelegate(new TShownEntryDelegate(&box)); }
