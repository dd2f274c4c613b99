#pragma once

// Icons of listed items, from the desktop's icon theme by MIME type. The type is guessed from the
// name only, so no file is opened; icons are made on first use and shared by
// everything their picture depends on.

#include <QHash>
#include <QIcon>
#include <QString>
#include <array>
#include <string>
#include <unordered_map>

#include "platform/shell/shell_item.h"

class ItemIcons {
public:
    // The theme name of the item's icon ("folder", "text-plain", "drive-harddisk", ...), and the
    // generic name to fall back on when the theme lacks it.
    static QString IconNameFor(const TNamespace& item);
    static QString GenericIconNameFor(const TNamespace& item);

    // The icon; the theme's, else the generic one, else the style's standard icon.
    QIcon IconFor(const TNamespace& item);

private:
    QIcon FileIconFor(const TNamespace& item);
    QIcon Picture(const QString& name, const QString& generic, int standIn);

    QHash<QString, QIcon> cache_;
    // The icon of each file name met, for plain files and for links apart: a file's type is judged
    // by its whole name against every glob pattern, which painting cannot afford for each row.
    std::array<std::unordered_map<std::string, QIcon>, 2> fileIcons_;
};
