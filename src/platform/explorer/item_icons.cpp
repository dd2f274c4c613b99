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

QIcon ItemIcons::IconFor(const TNamespace& item) {
    if (item.Kind() == ItemKind::File && !item.IsFolder() && !item.Facts().isBrokenLink) return FileIconFor(item);
    return Picture(IconNameFor(item), GenericIconNameFor(item), StandardPixmapFor(item));
}

// Such a file's picture depends on nothing but its name and whether it is a link, so it is
// remembered by those two. The names kept are bounded: a folder renamed over and over would
// otherwise fill memory with names long gone.
QIcon ItemIcons::FileIconFor(const TNamespace& item) {
    constexpr std::size_t kNamesKept = 16384;
    auto& byName = fileIcons_[item.Facts().isLink ? 1 : 0];
    std::string name = item.NameInFolder();
    const auto known = byName.find(name);
    if (known != byName.end()) return known->second;
    const QMimeType type = MimeTypeByName(item);
    QIcon icon = Picture(type.iconName(), GenericNameOf(type), StandardPixmapFor(item));
    if (byName.size() >= kNamesKept) byName.clear();
    byName.emplace(std::move(name), icon);
    return icon;
}

// The picture depends on the theme's name, the generic name and the style's stand-in, which shows
// whether the item is a link: all three make the key, so that a linked folder's picture is never
// given to a plain one, nor the other way round.
QIcon ItemIcons::Picture(const QString& name, const QString& generic, int standIn) {
    const QString key = name + QLatin1Char('\n') + generic + QLatin1Char('\n') + QString::number(standIn);
    const auto cached = cache_.constFind(key);
    if (cached != cache_.constEnd()) return *cached;
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) icon = QIcon::fromTheme(generic);
    if (icon.isNull() && QApplication::style() != nullptr) {
        icon = QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(standIn));
    }
    cache_.insert(key, icon);
    return icon;
}
