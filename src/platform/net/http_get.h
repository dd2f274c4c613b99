#pragma once

// One HTTP download into a file, waited for while the window's events go on being processed.
// Only HTTPS with the system's certificate checks is used, except for this computer's own
// loopback addresses, which may be reached by plain HTTP; the same holds for every redirect.
// The file is replaced only once a complete 2xx answer has arrived, so a failed or cut download
// never leaves a half file or an error page behind.

#include <QList>
#include <string>

class QNetworkReply;
class QSslCertificate;

class THttpGet {
public:
    std::string URL;
    std::string FileName;

    // Fetches URL into FileName. Raises Exception saying why when the address is refused, the
    // server cannot be reached, answers with anything but 2xx, or the answer stops short or
    // cannot be written; raises EAbort when the download was aborted or the program is ending.
    void Get();
    // Ends a running download (its Get raises EAbort); does nothing otherwise.
    void Abort();
    bool Busy() const { return reply_ != nullptr; }

private:
    QNetworkReply* reply_ = nullptr;  // while a download runs
    bool aborted_ = false;
};

// Whether a download may use the address: https, or http to a loopback host.
bool DownloadAllowed(const std::string& url);

// Tests trust a certificate authority of their own in addition to the system's; empty restores
// the system's alone.
void SetExtraTrustedCertificates(const QList<QSslCertificate>& certificates);
