#pragma once

// The program's own picture, the one the notification-area icon shows too: the desktop's
// file-manager icon, or the style's open folder where the desktop has none.

#include <QIcon>

QIcon ProgramIcon();
