/*
 * Accepts the address only as a strictly valid, already-encoded URL, then hands it to
 * QDesktopServices.
 */
#include "platform/shell/web_page.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

void OpenWebPage(const std::string& address) {
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    if (url.isValid()) QDesktopServices::openUrl(url);
}
