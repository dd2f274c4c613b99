/*
 * The style's folder icon is used only when the theme lacks that name.
 */
#include "platform/framework/program_icon.h"

#include <QApplication>
#include <QStyle>

QIcon ProgramIcon() {
    return QIcon::fromTheme(QStringLiteral("system-file-manager"), QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
}
