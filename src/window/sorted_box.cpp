/*
 * Keeps a combo box's list in order by collation key, stored beside each entry under its own
 * item-data role. FillSorted rebuilds the whole list with one stable sort. AddSorted finds a new
 * name's place by binary search over the stored keys, working out a key from the text for any
 * entry that lacks one. ItemsOf reads the texts back in list order.
 */
#include "window/sorted_box.h"

#include <QByteArray>
#include <QComboBox>
#include <QVariant>
#include <algorithm>

#include "platform/text/collation.h"

namespace {

constexpr int kSortKeyRole = Qt::UserRole + 1;

// Entries inserted by other means carry no stored key, so theirs is worked out from the text on
// each lookup.
QByteArray SortKeyOf(const QComboBox* box, int index) {
    const QVariant key = box->itemData(index, kSortKeyRole);
    if (key.isValid()) return key.toByteArray();
    return QByteArray::fromStdString(CollationKey(box->itemText(index).toStdString()));
}

}  // namespace

void AddSorted(QComboBox* box, const QString& text) {
    const QByteArray key = QByteArray::fromStdString(CollationKey(text.toStdString()));
    int low = 0;
    int high = box->count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        // With `<=`, a name goes after any entry with an equal key: for keys a, b, b, c, a new b
        // lands at index 3.
        if (SortKeyOf(box, middle) <= key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    box->insertItem(low, text);
    box->setItemData(low, key, kSortKeyRole);
}

void FillSorted(QComboBox* box, const std::vector<std::string>& names) {
    struct Entry {
        std::string key;
        QString text;
    };
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (const std::string& name : names) entries.push_back({CollationKey(name), QString::fromStdString(name)});
    // Names whose keys tie keep the order they were given in.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const QString text = box->currentText();
    box->clear();
    for (const Entry& entry : entries) {
        box->addItem(entry.text);
        box->setItemData(box->count() - 1, QByteArray::fromStdString(entry.key), kSortKeyRole);
    }
    // Leaves no entry picked after the refill, then puts back the text the user had typed before
    // the clear.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

std::vector<std::string> ItemsOf(const QComboBox* box) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(box->count()));
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}
