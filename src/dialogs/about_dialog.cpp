/*
 * Builds the about box, fills its texts and opens the maker's pages. The constructor lays out the
 * widgets and fixes the window size. Every show calls FormShow to fill the title, credits and
 * notice. An event filter on the three link labels and the logo turns a left-button release over
 * the control into a click, and the click opens a page under webSite_.
 */
#include "dialogs/about_dialog.h"

#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <QtGlobal>
#include <string>
#include <unicode/uversion.h>
#include <utility>

#include "dialogs/dialog_parts.h"
#include "platform/framework/program_icon.h"
#include "platform/shell/shell_utils.h"
#include "platform/shell/web_page.h"

namespace {

constexpr QSize kDesignClientSize(478, 308);
// This is the width handed to WordWrap for the notice.
constexpr int kNoticeWidth = 120;
// The notice under the box's panel; it has no text.
constexpr const char* kNotice = "";

// A heading line, a blank line and one line per name.
std::string CreditColumn(const char* heading, std::initializer_list<std::string> names) {
    // Lines end in CR LF. For example, CreditColumn("Licence", {"LGPL 3.0"}) gives
    // "Licence\r\n\r\nLGPL 3.0\r\n".
    std::string text = std::string(heading) + "\r\n\r\n";
    for (const std::string& name : names) text += name + "\r\n";
    return text;
}

QLabel* LinkLabel(const char* caption, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x80));  // purple
    label->setPalette(palette);
    // Without auto-fill, the palette set on the label would not paint its background.
    label->setAutoFillBackground(true);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A picture as large as its frame allows in its own proportions. The desktop may offer the
// program's picture only small, and a label shows a pixmap at its own size, so the largest one
// offered is scaled to the frame.
class TFittedPicture : public QLabel {
public:
    explicit TFittedPicture(QWidget* parent) : QLabel(parent) {
        const QIcon icon = ProgramIcon();
        // actualSize gives the largest size the icon offers up to 256 by 256, so the source is as
        // sharp as the icon allows.
        source_ = icon.pixmap(icon.actualSize(QSize(256, 256)));
        setAlignment(Qt::AlignCenter);
        // The frame gives the size; the picture follows it, never the other way round.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setMinimumSize(1, 1);
        // Fitting once here shows the picture before any resize event arrives.
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    // The picture is scaled in device pixels and then tagged with the ratio, so it draws crisply
    // at the logical size. For example, a 98 by 98 contents rect at ratio 2 gives a pixmap of at
    // most 196 by 196 that draws at 98 by 98.
    void Fit() {
        // If the icon offers no picture, the label stays empty.
        if (source_.isNull()) return;
        const qreal ratio = devicePixelRatioF();
        QPixmap fitted = source_.scaled(contentsRect().size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(ratio);
        setPixmap(fitted);
    }

    QPixmap source_;
};

// This is the side length, in pixels, of the logo's square frame. The lower picture's group is at
// least this wide, so both pictures share a column width.
constexpr int kLogoFrame = 100;

}  // namespace

// The window hints give a title and a close button and nothing else. The size is fixed once the
// layout is built.
TAboutDialog::TAboutDialog(QWidget* owner, std::string webSite)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      webSite_(std::move(webSite)) {
    AboutPanel = new QGroupBox(this);

    TitleGroupBox = new QGroupBox(AboutPanel);
    TitleLabel = new QLabel(TitleGroupBox);
    // Plain text shows the owner's title as written, even if it looks like markup.
    TitleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = TitleLabel->font();
    titleFont.setPixelSize(13);
    TitleLabel->setFont(titleFont);
    Label2 = LinkLabel("kivroFile Online Help", TitleGroupBox);
    Label1 = LinkLabel("kivroWare website", TitleGroupBox);
    Label3 = LinkLabel("kivroWare Forum", TitleGroupBox);
    auto* titleLayout = new QVBoxLayout(TitleGroupBox);
    // The links are shown in this order: the online help, the website, then the forum.
    for (QLabel* label : {TitleLabel, Label2, Label1, Label3}) titleLayout->addWidget(label, 0, Qt::AlignLeft);
    titleLayout->addStretch();

    auto* panel = new QLabel(AboutPanel);  // the logo's raised frame
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The logo fills this frame with no margins, so the frame alone sets the logo's size.
    panel->setFixedSize(kLogoFrame, kLogoFrame);
    Logo = new TFittedPicture(panel);
    Logo->setCursor(Qt::PointingHandCursor);
    auto* panelFill = new QVBoxLayout(panel);
    panelFill->setContentsMargins(0, 0, 0, 0);
    panelFill->addWidget(Logo);

    Credits = new QGroupBox(QStringLiteral("Credits"), AboutPanel);
    CreditsLabel = new QLabel(Credits);
    CreditsLabel2 = new QLabel(Credits);
    auto* creditsLayout = new QHBoxLayout(Credits);
    for (QLabel* column : {CreditsLabel, CreditsLabel2}) {
        column->setTextFormat(Qt::PlainText);
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        creditsLayout->addWidget(column);
    }

    PictureGroup = new QGroupBox(AboutPanel);
    PictureGroup->setMinimumWidth(kLogoFrame);
    Image1 = new TFittedPicture(PictureGroup);
    (new QVBoxLayout(PictureGroup))->addWidget(Image1);

    auto* panelLayout = new QGridLayout(AboutPanel);
    panelLayout->addWidget(TitleGroupBox, 0, 0);
    panelLayout->addWidget(panel, 0, 1);
    panelLayout->addWidget(Credits, 1, 0);
    panelLayout->addWidget(PictureGroup, 1, 1);
    // Column 0 and row 1 take any extra room, so the logo frame keeps its fixed size.
    panelLayout->setColumnStretch(0, 1);
    panelLayout->setRowStretch(1, 1);

    Disclaimer = new QLabel(this);
    Disclaimer->setTextFormat(Qt::PlainText);
    Disclaimer->setAlignment(Qt::AlignCenter);
    QFont noticeFont = Disclaimer->font();
    noticeFont.setPixelSize(9);
    Disclaimer->setFont(noticeFont);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AboutPanel, 1);
    layout->addWidget(Disclaimer);
    // The size is fixed here, before FormShow puts in any text.
    setFixedSize(sizeHint().expandedTo(kDesignClientSize));

    // Only these four widgets act on clicks; Image1 has no filter and ignores the mouse.
    for (QLabel* clickable : {Label1, Label2, Label3, Logo}) clickable->installEventFilter(this);
}

// The title is the owner's window title, and it is empty when there is no owner. qVersion gives
// the Qt version the program runs with, and U_ICU_VERSION gives the ICU version it was built
// against.
void TAboutDialog::FormShow() {
    setWindowTitle(QStringLiteral("About"));
    TitleLabel->setText(parentWidget() != nullptr ? parentWidget()->windowTitle() : QString());
    CreditsLabel->setText(LabelLines(CreditColumn(
        "Built on", {"Qt " + std::string(qVersion()), "ICU " + std::string(U_ICU_VERSION), "XCB"})));
    CreditsLabel2->setText(LabelLines(CreditColumn("Licence", {"LGPL 3.0", "Unicode License", "MIT License"})));
    Disclaimer->setText(LabelLines(WordWrap(kNotice, kNoticeWidth)));
}

// Each link appends its path to webSite_, which is expected to carry no trailing slash. The
// website label and the logo open the same page.
void TAboutDialog::Label1Click() { OpenWebPage(webSite_ + "/"); }
void TAboutDialog::Label2Click() { OpenWebPage(webSite_ + "/node/15"); }
void TAboutDialog::Label3Click() { OpenWebPage(webSite_ + "/forum"); }
void TAboutDialog::LogoClick() { OpenWebPage(webSite_ + "/"); }

// The texts are filled before the base handler shows the dialog, so every showing starts with
// fresh texts.
void TAboutDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

bool TAboutDialog::eventFilter(QObject* watched, QEvent* event) {
    // A click is the left button let go over the control it went down on.
    const auto* mouse = event->type() == QEvent::MouseButtonRelease ? static_cast<QMouseEvent*>(event) : nullptr;
    auto* control = qobject_cast<QWidget*>(watched);
    // A press on a link that is dragged off and released outside the link opens nothing, because
    // the release point is outside the control's rect.
    if (mouse != nullptr && mouse->button() == Qt::LeftButton && control != nullptr &&
        control->rect().contains(mouse->position().toPoint())) {
        if (watched == Label1) Label1Click();
        if (watched == Label2) Label2Click();
        if (watched == Label3) Label3Click();
        if (watched == Logo) LogoClick();
    }
    // The base result is returned, so the release still reaches the label as usual.
    return QDialog::eventFilter(watched, event);
}
