#pragma once

// The program's own picture: the desktop's file-manager icon, or the style's folder where the
// desktop has none.

#include <QIcon>

QIcon ProgramIcon();
