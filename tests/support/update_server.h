#pragma once

#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// A real web server on 127.0.0.1 (update_server.py) for the life of the object, serving the files
// put into it. With TLS it uses a certificate of its own, signed by a certificate authority made
// for this server alone, which the system does not trust.
class UpdateServer {
public:
    enum class Scheme { Http, Https };
    explicit UpdateServer(Scheme scheme = Scheme::Http);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // "http://127.0.0.1:PORT" (or https), without a trailing slash.
    std::string Address() const;
    // Serves the content at the path (which starts with "/").
    void Put(const std::string& path, std::string_view content);
    // The JSON object of update_server.py's special answers, by path.
    void SetBehaviour(std::string_view json);
    // The paths asked for so far, in order.
    std::vector<std::string> Requests() const;
    // How the answers so far ended, in order: "PATH complete BYTES", or "PATH closed BYTES" when
    // the client closed the connection after BYTES of the body.
    std::vector<std::string> Ends() const;
    // The authority that signed the server's certificate (empty without TLS).
    const QList<QSslCertificate>& Authority() const { return authority_; }

private:
    void MakeCertificates();

    TempFolder root_;
    TempFolder keys_;
    QProcess process_;
    QList<QSslCertificate> authority_;
    std::string scheme_;
    int port_ = 0;
};

// A free port of 127.0.0.1 on which nothing listens (taken and given back at once).
int UnusedLoopbackPort();
