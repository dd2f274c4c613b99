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
    const QString generic = MimeTypeByName(item).genericIconName();
    return generic.isEmpty() ? QStringLiteral("text-x-generic") : generic;
}

QIcon ItemIcons::IconFor(const TNamespace& item) {
    const QString name = IconNameFor(item);
    const auto cached = cache_.constFind(name);
    if (cached != cache_.constEnd()) return *cached;
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) icon = QIcon::fromTheme(GenericIconNameFor(item));
    if (icon.isNull() && QApplication::style() != nullptr) icon = QApplication::style()->standardIcon(StandardPixmapFor(item));
    cache_.insert(name, icon);
    return icon;
}
