#pragma once

// One HTTP download into a file, waited for while the window's events go on being processed.
// Only HTTPS with the system's certificate checks is used, except for this computer's own
// loopback addresses, which may be reached by plain HTTP; the same holds for every redirect.
// The body goes to a temporary file beside the target as it arrives, so that no answer is ever
// held in memory, and the file is put in place only once a complete 2xx answer has arrived: a
// failed or cut download never leaves a half file or an error page behind.

#include <QList>
#include <cstdint>
#include <functional>
#include <string>

class QSslCertificate;

class THttpGet {
public:
    std::string URL;
    std::string FileName;
    // The largest answer taken, in bytes: a larger one fails as soon as its length is known, or
    // when it grows past this.
    std::int64_t MostBytes = std::int64_t{256} << 20;
    // The longest the whole download may take, and the longest the server may stay silent.
    int DeadlineMs = 10 * 60 * 1000;
    int SilenceMs = 30 * 1000;

    // Fetches URL into FileName. Raises Exception saying why when the address is refused, the
    // server cannot be reached, answers with anything but a 2xx, sends too much, stays silent or
    // takes too long, or the answer stops short or cannot be written; raises EAbort when the
    // download was aborted or the program is ending.
    void Get();
    // Ends a running download (its Get raises EAbort); does nothing otherwise.
    void Abort();
    bool Busy() const { return running_; }

    // The SHA-256 of the file that the last Get put in place, in lowercase hex; empty when it failed.
    const std::string& Sha256() const { return sha256_; }
    // How many bytes of the body the last Get took from the connection.
    std::int64_t Received() const { return received_; }

private:
    std::function<void()> abort_;  // while the answer comes in
    bool running_ = false;
    bool aborted_ = false;
    std::string sha256_;
    std::int64_t received_ = 0;
};

// Whether a download may use the address: https, or http to a loopback host.
bool DownloadAllowed(const std::string& url);

// Tests trust a certificate authority of their own in addition to the system's; empty restores
// the system's alone.
void SetExtraTrustedCertificates(const QList<QSslCertificate>& certificates);
