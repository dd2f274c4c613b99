#pragma once

// Icons of listed items, from the desktop's icon theme by MIME type. The type is guessed from the
// name only, so no file is opened; icons are made on first use and shared by
// everything their picture depends on.

#include <QHash>
#include <QIcon>
#include <QString>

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
    QHash<QString, QIcon> cache_;
};
