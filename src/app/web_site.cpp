/*
 * Yields the site's scheme, host and port: the built-in address, unless the environment variable
 * holds a strictly valid http or https address with a host and no user part.
 */
#include "app/web_site.h"

#include <QByteArray>
#include <QUrl>
#include <cstdlib>

std::string WebSiteAddress() {
    const char* replacement = std::getenv("KIVROFILE_UPDATE_SITE");
    if (replacement == nullptr) return kBuiltInWebSite;
    const QUrl url = QUrl::fromEncoded(QByteArray(replacement), QUrl::StrictMode);
    const bool usable = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
                        !url.host().isEmpty() && url.userInfo().isEmpty();
    if (!usable) return kBuiltInWebSite;
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString().toStdString();
}

std::string WebSitePage(const std::string& path) { return WebSiteAddress() + path; }
