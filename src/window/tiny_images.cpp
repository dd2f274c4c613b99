#include "window/tiny_images.h"

#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QToolButton>

namespace {

struct ImageSource {
    const char* themeName;
    QStyle::StandardPixmap fallback;
    bool hasHoverImage;
};

// In index order: a button's image is followed by its hover image.
constexpr ImageSource kSources[] = {
    {"go-next", QStyle::SP_ArrowForward, true},                  // 0 forward
    {"go-previous", QStyle::SP_ArrowBack, true},                 // 2 back
    {"view-filter", QStyle::SP_DialogApplyButton, true},         // 4 apply filter
    {"view-list-icons", QStyle::SP_FileDialogListView, true},    // 6 cycle view
    {"bookmark-new", QStyle::SP_DialogSaveButton, true},         // 8 add favourite
    {"document-save", QStyle::SP_DialogSaveButton, true},        // 10 save layout
    {"edit-delete", QStyle::SP_TrashIcon, true},                 // 12 delete favourite
    {"edit-delete", QStyle::SP_TrashIcon, true},                 // 14 delete layout
    {"go-up", QStyle::SP_ArrowUp, true},                         // 16 up one folder
    {"tab-new", QStyle::SP_FileDialogNewFolder, true},           // 18 new tab
    {"folder", QStyle::SP_DirIcon, false},                       // 20 path caption
    {"utilities-terminal", QStyle::SP_ComputerIcon, false},      // 21 terminal (status bar, no hover)
    {"system-file-manager", QStyle::SP_DirOpenIcon, false},      // 22 notification-area icon
};

QPixmap Lightened(const QPixmap& image) {
    QImage lighter = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < lighter.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(lighter.scanLine(y));
        for (int x = 0; x < lighter.width(); ++x) {
            const QRgb pixel = line[x];
            const auto toWhite = [](int channel) { return channel + (255 - channel) * 2 / 5; };
            line[x] = qRgba(toWhite(qRed(pixel)), toWhite(qGreen(pixel)), toWhite(qBlue(pixel)), qAlpha(pixel));
        }
    }
    return QPixmap::fromImage(lighter);
}

}  // namespace

TImageList MakeTinyImages(const QStyle& style) {
    TImageList images;
    for (const ImageSource& source : kSources) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(source.themeName), style.standardIcon(source.fallback));
        const QPixmap image = icon.pixmap(kTinyImageSize, kTinyImageSize);
        images.Add(image);
        if (source.hasHoverImage) images.Add(Lightened(image));
    }
    return images;
}

void SetButtonImage(QToolButton& button, const TImageList& images, int index) {
    QIcon icon(images.Image(index));
    if (index + 1 < images.Count()) {
        // Auto-raised tool buttons draw the Active mode while the pointer is over them.
        icon.addPixmap(images.Image(index + 1), QIcon::Active);
    }
    button.setIcon(icon);
    button.setText(QString());
}
