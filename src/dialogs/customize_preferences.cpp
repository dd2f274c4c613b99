/*
 * Builds the preferences dialog and writes each change straight to a prefs store. Init must come
 * first: it binds the store and the tab strip and loads the current values into the controls.
 * Every handler returns early while no store is bound. The two colour shapes react to mouse
 * presses through the event filter, and the tab-side radios also move the tab strip at once. OK
 * applies the global prefs, unbinds the store and closes the dialog.
 */
#include "dialogs/customize_preferences.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/prefs_store.h"
#include "dialogs/dialog_parts.h"
#include "platform/explorer/path_box.h"
#include "platform/framework/application.h"
#include "platform/framework/label_item.h"
#include "platform/text/shown_text.h"

namespace {

constexpr const char* kNoLayout = "<none>";
constexpr QSize kDesignClientSize(227, 331);
// This is the reset shape's colour; a press on that shape copies it into the colour shape.
const QColor kResetColor(0xEE, 0xEE, 0xEE);
// The colour dialog opens at this grey until a colour is confirmed.
const QColor kColorDialogStart(0xDD, 0xDD, 0xDD);
constexpr QSize kShapeSize(60, 22);

// The colour dialog's custom colours: a light grey first, the starting grey ninth, white elsewhere.
void SetCustomColors() {
    for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, Qt::white);
    QColorDialog::setCustomColor(0, QColor(0xDC, 0xDC, 0xDC));
    if (QColorDialog::customCount() > 8) QColorDialog::setCustomColor(8, kColorDialogStart);
}

QFrame* MakeShape(QWidget* parent) {
    auto* shape = new QFrame(parent);
    shape->setFrameShape(QFrame::Box);
    shape->setFixedSize(kShapeSize);
    // Auto-fill makes the palette's Window colour paint the shape; FillShape depends on this.
    shape->setAutoFillBackground(true);
    shape->setCursor(Qt::PointingHandCursor);
    return shape;
}

}  // namespace

TCustomizePreferences::TCustomizePreferences(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Customize Preferences"));

    SpawnFolderDefaultBox = new QGroupBox(QStringLiteral("\"New Tab\" Directory"), this);
    NewTabDefaultPath = new TVirtualExplorerCombobox(SpawnFolderDefaultBox);
    NewTabDefaultPath->SetEditable(false);  // picked from the drop-down tree, not typed
    // Focus is refused, so the keyboard never changes the folder; only the drop-down picks it.
    NewTabDefaultPath->SetTextType(1);
    NewTabDefaultPath->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(SpawnFolderDefaultBox))->addWidget(NewTabDefaultPath);

    DefaultLayoutBox = new QGroupBox(QStringLiteral("Default Layout"), this);
    DefaultLayout = new QComboBox(DefaultLayoutBox);
    DefaultLayout->setEditable(false);
    DefaultLayout->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(DefaultLayoutBox))->addWidget(DefaultLayout);

    InactiveBrowserColorBox = new QGroupBox(QStringLiteral("Inactive Browser Color"), this);
    SpTBXLabel = new TSpTBXLabelItem(InactiveBrowserColorBox);
    SpTBXLabel->SetCaption(QStringLiteral("Click to change color"));
    InactiveBrowserColorShape = MakeShape(InactiveBrowserColorBox);
    InactiveBrowserDefault = MakeShape(InactiveBrowserColorBox);
    FillShape(InactiveBrowserDefault, kResetColor);
    Label2 = new QLabel(QStringLiteral("reset"), InactiveBrowserDefault);
    Label2->setAlignment(Qt::AlignCenter);
    // The label lets presses through, so they reach the reset shape's event filter.
    Label2->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* resetLayout = new QVBoxLayout(InactiveBrowserDefault);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    resetLayout->addWidget(Label2);
    auto* colors = new QGridLayout(InactiveBrowserColorBox);
    colors->addWidget(SpTBXLabel, 0, 0);
    colors->addWidget(InactiveBrowserColorShape, 0, 1);
    colors->addWidget(InactiveBrowserDefault, 1, 1);
    InactiveBrowserColorShape->installEventFilter(this);
    InactiveBrowserDefault->installEventFilter(this);

    TabOrientationGroupBox = new QGroupBox(QStringLiteral("Tab Alignment"), this);
    TOTopRadio = new QRadioButton(QStringLiteral("Top"), TabOrientationGroupBox);
    TOBottomRadio = new QRadioButton(QStringLiteral("Bottom"), TabOrientationGroupBox);
    TOLeftRadio = new QRadioButton(QStringLiteral("Left"), TabOrientationGroupBox);
    TORightRadio = new QRadioButton(QStringLiteral("Right"), TabOrientationGroupBox);
    auto* sides = new QGridLayout(TabOrientationGroupBox);
    sides->addWidget(TOTopRadio, 0, 0);
    sides->addWidget(TOBottomRadio, 0, 1);
    sides->addWidget(TOLeftRadio, 1, 0);
    sides->addWidget(TORightRadio, 1, 1);
    for (QRadioButton* radio : {TOTopRadio, TOBottomRadio, TOLeftRadio, TORightRadio}) {
        // clicked comes only from the user, not from setChecked. For that reason Init calls the
        // handler itself after checking a radio.
        connect(radio, &QRadioButton::clicked, this, [this, radio] { TabAlignmentRadioClick(radio); });
    }

    SettingsOkButton = MakeOkButton(this);
    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* box : {SpawnFolderDefaultBox, DefaultLayoutBox, InactiveBrowserColorBox, TabOrientationGroupBox}) {
        layout->addWidget(box);
    }
    layout->addStretch();
    layout->addLayout(RowAtTheRight(SettingsOkButton));
    // Wide enough for the caption beside the window manager's buttons.
    const int captionRoom = fontMetrics().horizontalAdvance(windowTitle()) + 11 * fontMetrics().height();
    setFixedSize(sizeHint().expandedTo(kDesignClientSize).expandedTo(QSize(captionRoom, 0)));

    // A single colour dialog, owned by this window, is reused on every press.
    InactiveBrowserColorDialog = new QColorDialog(kColorDialogStart, this);
    confirmedColor_ = kColorDialogStart;
    SetCustomColors();

    NewTabDefaultPath->OnPathChange = [this](TVirtualExplorerCombobox*, const TNamespace&) { NewTabDefaultPathPathChange(); };
    // activated fires only on the user's choice, so the setCurrentIndex in Init stores nothing.
    connect(DefaultLayout, &QComboBox::activated, this, [this] { DefaultLayoutChange(); });
    connect(SettingsOkButton, &QPushButton::clicked, this, [this] { SettingsOkButtonClick(); });
}

void TCustomizePreferences::Init(TKivroPrefs& store, const QComboBox& layoutsList, TTabControl& tabStrip) {
    EditedPrefs = &store;
    tabStrip_ = &tabStrip;
    FillShape(InactiveBrowserColorShape, store.InactiveBrowserColor());
    // A folder that is gone leaves the box as it is, and the stored names stay.
    NewTabDefaultPath->SetPath(PrefText(store.GetPref("NewTabDefaultFolder").Value2));

    DefaultLayout->clear();
    // Each entry shows its name with control characters and direction marks written out and
    // holds the real name, which is what is compared and stored.
    DefaultLayout->addItem(QString::fromLatin1(kNoLayout), QString::fromLatin1(kNoLayout));
    for (int i = 0; i < layoutsList.count(); ++i) {
        const QString name = layoutsList.itemText(i);
        DefaultLayout->addItem(ShownText(name), name);
    }
    const QString stored = QString::fromStdString(PrefText(store.GetValue("DefaultLayout")));
    int chosen = 0;
    for (int i = 1; i < DefaultLayout->count(); ++i) {
        if (DefaultLayout->itemData(i).toString() == stored) chosen = i;  // the last of equal names
    }
    DefaultLayout->setCurrentIndex(chosen);

    // A side the store cannot read is the side it falls back to; one outside 0 to 3 shows none.
    const std::optional<int> side = PrefInteger(Prefs->GetValue("TabAlignment"));
    // Checking the radio emits no clicked, so the click handler is called here. It stores the side
    // and moves the tab strip.
    if (QRadioButton* radio = RadioForSide(side ? *side : Prefs->TabAlignment())) {
        radio->setChecked(true);
        TabAlignmentRadioClick(radio);
    }
}

// Any value other than the four sides gives null, and then Init leaves every radio unchecked.
QRadioButton* TCustomizePreferences::RadioForSide(int side) const {
    switch (side) {
        case tpTop: return TOTopRadio;
        case tpBottom: return TOBottomRadio;
        case tpLeft: return TOLeftRadio;
        case tpRight: return TORightRadio;
        default: return nullptr;
    }
}

// The display name goes to Value and the parsing name to Value2. Nothing is stored while the
// dialog is unbound or no folder is selected.
void TCustomizePreferences::NewTabDefaultPathPathChange() {
    const TNamespace* folder = NewTabDefaultPath->SelectedNamespace();
    if (EditedPrefs == nullptr || folder == nullptr) return;
    EditedPrefs->SetValue("NewTabDefaultFolder", folder->DisplayName());
    EditedPrefs->SetValue2("NewTabDefaultFolder", folder->ParsingName());
}

void TCustomizePreferences::DefaultLayoutChange() {
    if (EditedPrefs == nullptr) return;
    // The item data, not the shown text, is stored, so control characters and direction marks are
    // kept as they are in the name.
    const std::string text = DefaultLayout->currentData().toString().toStdString();
    EditedPrefs->SetValue("DefaultLayout", text == kNoLayout ? std::string() : text);
}

// Only the Window role is set; the frame line keeps its own colour.
void TCustomizePreferences::FillShape(QFrame* shape, const QColor& color) {
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, color);
    shape->setPalette(palette);
}

void TCustomizePreferences::StoreShapeColor(QFrame* shape) {
    if (EditedPrefs == nullptr) return;
    // The colour is stored as the number NumberFromColor gives, widened to a 64-bit value.
    EditedPrefs->SetValue("InactiveBrowserColor", std::int64_t{NumberFromColor(shape->palette().color(QPalette::Window))});
}

// The dialog starts at the colour it last confirmed, not at the shape's.
void TCustomizePreferences::InactiveBrowserColorShapeMouseDown() {
    InactiveBrowserColorDialog->setCurrentColor(confirmedColor_);
    if (ExecModal(*InactiveBrowserColorDialog) == QDialog::Accepted) {
        confirmedColor_ = InactiveBrowserColorDialog->selectedColor();
        FillShape(InactiveBrowserColorShape, confirmedColor_);
    }
    StoreShapeColor(InactiveBrowserColorShape);
}

void TCustomizePreferences::InactiveBrowserDefaultMouseDown() {
    // confirmedColor_ is left as it was, so the next dialog opens at the last picked colour, not
    // at the reset grey.
    FillShape(InactiveBrowserColorShape, InactiveBrowserDefault->palette().color(QPalette::Window));
    StoreShapeColor(InactiveBrowserColorShape);
}

void TCustomizePreferences::TabAlignmentRadioClick(QRadioButton* sender) {
    // Any sender that is not one of the other three radios counts as the top side.
    const TTabPosition side = sender == TOBottomRadio ? tpBottom
                              : sender == TOLeftRadio ? tpLeft
                              : sender == TORightRadio ? tpRight
                                                       : tpTop;
    if (EditedPrefs != nullptr) EditedPrefs->SetValue("TabAlignment", std::int64_t{side});
    // The strip moves as soon as a side is clicked, before OK is pressed.
    if (tabStrip_ != nullptr) tabStrip_->SetTabPosition(side);
}

void TCustomizePreferences::SettingsOkButtonClick() {
    if (Prefs != nullptr) Prefs->Apply();
    // Once unbound, later signals from the controls no longer change the store.
    EditedPrefs = nullptr;
    accept();
}

// Any mouse button on a shape acts, as a left click does.
bool TCustomizePreferences::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == InactiveBrowserColorShape) {
            InactiveBrowserColorShapeMouseDown();
            // Returning true consumes the press, so the shape sees no press of its own.
            return true;
        }
        if (watched == InactiveBrowserDefault) {
            InactiveBrowserDefaultMouseDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
