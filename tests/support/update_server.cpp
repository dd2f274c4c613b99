/*
 * Runs update_server.py under python3 as a child process that serves the files in root_, and
 * learns its port from the first line the script prints. Put and SetBehaviour write files into
 * root_, while Requests and Ends read the logs in that folder back as lines. For HTTPS, the
 * constructor first makes a certificate authority and a server certificate in keys_ with openssl,
 * because their paths go on the script's command line. The destructor kills the server.
 */
#include "support/update_server.h"

#include <QTcpServer>
#include <filesystem>
#include <stdexcept>

namespace {

// Both output channels are merged, so the error message holds all of openssl's output; a run that
// takes longer than 60 s, crashes or exits with a non-zero code throws.
void Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error("failed: " + program.toStdString() + " " + arguments.join(' ').toStdString() + "\n" +
                                 process.readAll().toStdString());
    }
}

// The whole lines of a log the server appends to.
std::vector<std::string> LinesOf(const std::string& fileName) {
    std::vector<std::string> lines;
    const std::string log = ReadTextFile(fileName);
    std::size_t start = 0;
    // Only lines ended by '\n' are kept, so a line still being written is left out: "a\nb" gives
    // {"a"}.
    for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(log.substr(start, end - start));
    }
    return lines;
}

}  // namespace

// root_ and keys_ are members made before this body runs, so their paths already exist here.
UpdateServer::UpdateServer(Scheme scheme) : scheme_(scheme == Scheme::Https ? "https" : "http") {
    QStringList arguments = {QStringLiteral(KIVRO_TEST_SUPPORT_DIR "/update_server.py"), QString::fromStdString(root_.Path())};
    if (scheme == Scheme::Https) {
        MakeCertificates();
        arguments << QString::fromStdString(keys_ / "server.pem") << QString::fromStdString(keys_ / "server.key");
    }
    // The server's errors go to the test's own error output, while its standard output stays
    // readable for the port.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    // Reads until a whole line has arrived; each wait lasts up to 30 s, and a wait with no data
    // throws.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(30000)) throw std::runtime_error("the test web server did not start");
    }
    // The first line holds the port number, trimmed of its line end.
    port_ = process_.readLine().trimmed().toInt();
}

UpdateServer::~UpdateServer() {
    // The server is killed and waited for in this body, so it is gone before the folders it uses
    // are removed.
    process_.kill();
    process_.waitForFinished(10000);
}

std::string UpdateServer::Address() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

void UpdateServer::Put(const std::string& path, std::string_view content) {
    // The path is appended as it stands, so Put("/a/b.txt") creates root/a and writes
    // root/a/b.txt.
    const std::string fileName = root_.Path() + path;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
    WriteTextFile(fileName, content);
}

// Each call replaces the whole behaviour file.
void UpdateServer::SetBehaviour(std::string_view json) { WriteTextFile(root_ / "behaviour.json", json); }

std::vector<std::string> UpdateServer::Requests() const { return LinesOf(root_ / "requests.log"); }

std::vector<std::string> UpdateServer::Ends() const { return LinesOf(root_ / "ends.log"); }

void UpdateServer::MakeCertificates() {
    const QString folder = QString::fromStdString(keys_.Path());
    const QString openssl = QStringLiteral("openssl");
    // Options shared by both keys: a new EC key on the prime256v1 curve, stored unencrypted so
    // that the server can load it without a passphrase.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // A self-signed authority that is valid for 2 days.
    Run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), folder + "/ca.key", QStringLiteral("-out"), folder + "/ca.pem",
                                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=kivroFile test authority")});
    // The server's key and a signing request for the subject 127.0.0.1.
    Run(openssl, QStringList{QStringLiteral("req")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), folder + "/server.key", QStringLiteral("-out"),
                                 folder + "/server.csr", QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    // Clients check an IP address against subjectAltName, and CA:FALSE keeps the server
    // certificate from acting as an authority.
    WriteTextFile(keys_ / "server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // The authority signs the request; -CAcreateserial writes a serial number file next to ca.pem.
    Run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), folder + "/server.csr",
                  QStringLiteral("-CA"), folder + "/ca.pem", QStringLiteral("-CAkey"), folder + "/ca.key",
                  QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                  QStringLiteral("-extfile"), folder + "/server.ext", QStringLiteral("-out"), folder + "/server.pem"});
    // fromPath gives an empty list when the file holds no readable certificate.
    authority_ = QSslCertificate::fromPath(folder + "/ca.pem");
    if (authority_.isEmpty()) throw std::runtime_error("the test certificate authority cannot be read");
}

// Port 0 lets the system choose a free port; the probe closes when it goes out of scope, so
// nothing listens on the port afterwards.
int UnusedLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
}
