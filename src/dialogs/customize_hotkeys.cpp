#include "dialogs/customize_hotkeys.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/dialog_parts.h"
#include "platform/framework/actions.h"
#include "platform/framework/shortcut.h"
#include "platform/shell/shell_utils.h"

namespace {

constexpr const char* kCuts = "kivroCuts";
constexpr int kHintWidth = 40;

// The list the open dialog edits; set by FillList, let go by Ok. The actions themselves hold the
// shortcuts: the dialog keeps no copy.
TActionList* HotkeyActions = nullptr;

// The shortcuts offered in the box, in character order.
std::vector<std::string> OfferedShortCuts() {
    std::vector<std::string> texts{"Esc", "Ins", "Tab"};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (const char* prefix : {"Alt+", "Ctrl+", "Ctrl+Alt+"}) texts.push_back(prefix + std::string(1, letter));
    }
    for (int key = 1; key <= 12; ++key) {
        for (const char* prefix : {"", "Ctrl+", "Shift+", "Shift+Ctrl+"}) {
            texts.push_back(prefix + std::string("F") + std::to_string(key));
        }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Where a caption goes in the list box, which keeps its entries sorted without regard to letter case.
int SortedRow(const QListWidget* box, const QString& caption) {
    int row = 0;
    while (row < box->count() && QString::compare(box->item(row)->text(), caption, Qt::CaseInsensitive) <= 0) ++row;
    return row;
}

// Puts the offered entry matching the shown text current, or none, keeping the text: otherwise the
// drop-down list opens on whichever entry was current before, and Enter there would apply it.
void MatchEntryToText(QComboBox* box) {
    const QString shown = box->currentText();
    const int entry = box->findText(shown, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (entry == box->currentIndex()) return;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(entry);
    if (entry < 0) box->setEditText(shown);
}

// The shortcut box opens its list on the shortcut it shows, also one typed since.
class TShortCutBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override {
        MatchEntryToText(this);
        QComboBox::showPopup();
    }
};

}  // namespace

TCustomizeHotkeys::TCustomizeHotkeys(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Customize Hotkeys"));

    HotkeysGroupBox = new QGroupBox(QStringLiteral("Available Hotkeys"), this);
    EditHotKeysBox = new QListWidget(HotkeysGroupBox);
    (new QVBoxLayout(HotkeysGroupBox))->addWidget(EditHotKeysBox);

    DescriptionGroupBox = new QGroupBox(QStringLiteral("Hotkey Description"), this);
    DescriptionLabel = MakeDescriptionLabel(DescriptionGroupBox, kHintWidth, 3);  // the longest hint's lines
    (new QVBoxLayout(DescriptionGroupBox))->addWidget(DescriptionLabel);

    HotkeysEditGroupBox = new QGroupBox(QStringLiteral("Hotkey For Selected Action"), this);
    EditHotKeysEditBox = new TShortCutBox(HotkeysEditGroupBox);
    EditHotKeysEditBox->setEditable(true);
    // Typed texts are applied, not collected into the offered list.
    EditHotKeysEditBox->setInsertPolicy(QComboBox::NoInsert);
    // Each typed text applies as it stands, so completing it to an offered one would apply a key
    // the user never typed.
    EditHotKeysEditBox->setCompleter(nullptr);
    for (const std::string& text : OfferedShortCuts()) EditHotKeysEditBox->addItem(QString::fromStdString(text));
    (new QVBoxLayout(HotkeysEditGroupBox))->addWidget(EditHotKeysEditBox);

    HotkeysOkButton = MakeOkButton(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HotkeysGroupBox, 3);
    layout->addWidget(DescriptionGroupBox, 1);
    layout->addWidget(HotkeysEditGroupBox);
    layout->addLayout(RowAtTheRight(HotkeysOkButton));
    setFixedSize(sizeHint().expandedTo(QSize(228, 355)));

    // Only the user's changes apply: the text that showing an entry puts into the box raises neither.
    connect(EditHotKeysEditBox, &QComboBox::textActivated, this, [this] { EditHotKeysEditBoxChange(); });
    connect(EditHotKeysEditBox->lineEdit(), &QLineEdit::textEdited, this, [this] { EditHotKeysEditBoxChange(); });
    connect(EditHotKeysBox, &QListWidget::itemClicked, this, [this] { EditHotKeysBoxClick(); });
    connect(EditHotKeysBox, &QListWidget::currentRowChanged, this, [this] { EditHotKeysBoxClick(); });
    connect(HotkeysOkButton, &QPushButton::clicked, this, [this] { HotkeysOkButtonClick(); });
}

void TCustomizeHotkeys::FillList(TActionList& actions) {
    const QSignalBlocker quiet(EditHotKeysBox);
    EditHotKeysBox->clear();
    HotkeyActions = &actions;
    for (int i = 0; i < actions.Count(); ++i) {
        const TAction& action = actions.Item(i);
        if (action.Category != kCuts) continue;
        const QString caption = QString::fromStdString(action.Caption);
        EditHotKeysBox->insertItem(SortedRow(EditHotKeysBox, caption), caption);
    }
    EditHotKeysBox->setCurrentRow(0);
    EditHotKeysBoxClick();
}

void TCustomizeHotkeys::EditHotKeysBoxClick() {
    const QListWidgetItem* selected = EditHotKeysBox->currentItem();
    if (selected == nullptr || HotkeyActions == nullptr) return;
    const std::string caption = selected->text().toStdString();
    for (int i = 0; i < HotkeyActions->Count(); ++i) {
        const TAction& action = HotkeyActions->Item(i);
        if (action.Category != kCuts || action.Caption != caption) continue;
        EditHotKeysEditBox->setEditText(QString::fromStdString(ShortCutToText(action.ShortCut)));
        MatchEntryToText(EditHotKeysEditBox);
        DescriptionLabel->setText(LabelLines(WordWrap(action.Hint, kHintWidth)));
    }
}

void TCustomizeHotkeys::EditHotKeysEditBoxChange() {
    const QListWidgetItem* selected = EditHotKeysBox->currentItem();
    if (selected == nullptr || HotkeyActions == nullptr) return;
    const std::string caption = selected->text().toStdString();
    const TShortCut shortCut = TextToShortCut(EditHotKeysEditBox->currentText().toStdString());
    // Any category: the tab strip's twins of "Duplicate Tab" and "Close Tab" follow their action.
    for (int i = 0; i < HotkeyActions->Count(); ++i) {
        TAction& action = HotkeyActions->Item(i);
        if (action.Caption == caption) action.ShortCut = shortCut;
    }
}

void TCustomizeHotkeys::HotkeysOkButtonClick() {
    HotkeyActions = nullptr;
    close();
}
