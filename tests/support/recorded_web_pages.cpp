/*
 * Sends every https and http link given to QDesktopServices to this object's Open method while the
 * object lives, then removes both handlers.
 */
#include "support/recorded_web_pages.h"

#include <QDesktopServices>

RecordedWebPages::RecordedWebPages() {
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
}

RecordedWebPages::~RecordedWebPages() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}
