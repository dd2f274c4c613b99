#include "platform/explorer/item_icons.h"

#include <QApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QStyle>

namespace {

QMimeType MimeTypeByName(const TNamespace& item) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(QFile::decodeName(item.NameInFolder().c_str()), QMimeDatabase::MatchExtension);
}

QString GenericNameOf(const QMimeType& type) {
    const QString generic = type.genericIconName();
    return generic.isEmpty() ? QStringLiteral("text-x-generic") : generic;
}

QStyle::StandardPixmap StandardPixmapFor(const TNamespace& item) {
    switch (item.Kind()) {
        case ItemKind::Desktop: return QStyle::SP_DesktopIcon;
        case ItemKind::Computer: return QStyle::SP_ComputerIcon;
        case ItemKind::Volume: return QStyle::SP_DriveHDIcon;
        case ItemKind::File: break;
    }
    if (item.IsFolder()) return item.Facts().isLink ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon;
    return item.Facts().isLink ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon;
}

}  // namespace

QString ItemIcons::IconNameFor(const TNamespace& item) {
    switch (item.Kind()) {
        case ItemKind::Desktop: return QStringLiteral("user-desktop");
        case ItemKind::Computer: return QStringLiteral("computer");
        case ItemKind::Volume: return QStringLiteral("drive-harddisk");
        case ItemKind::File: break;
    }
    if (item.IsFolder()) return QStringLiteral("folder");
    if (item.Facts().isBrokenLink) return QStringLiteral("emblem-unreadable");
    return MimeTypeByName(item).iconName();
}

QString ItemIcons::GenericIconNameFor(const TNamespace& item) {
    if (item.Kind() != ItemKind::File || item.IsFolder()) return IconNameFor(item);
    return GenericNameOf(MimeTypeByName(item));
}

// The picture depends on the theme's name, the generic name and the style's stand-in, which shows
// whether the item is a link: all three make the key, so that a linked folder's picture is never
// given to a plain one, nor the other way round.
QIcon ItemIcons::IconFor(const TNamespace& item) {
    QString name;
    QString generic;
    if (item.Kind() == ItemKind::File && !item.IsFolder() && !item.Facts().isBrokenLink) {
        const QMimeType type = MimeTypeByName(item);
        name = type.iconName();
        generic = GenericNameOf(type);
    } else {
        name = IconNameFor(item);
        generic = GenericIconNameFor(item);
    }
    const QStyle::StandardPixmap standIn = StandardPixmapFor(item);
    const QString key = name + QLatin1Char('\n') + generic + QLatin1Char('\n') + QString::number(standIn);
    const auto cached = cache_.constFind(key);
    if (cached != cache_.constEnd()) return *cached;
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) icon = QIcon::fromTheme(generic);
    if (icon.isNull() && QApplication::style() != nullptr) icon = QApplication::style()->standardIcon(standIn);
    cache_.insert(key, icon);
    return icon;
}
