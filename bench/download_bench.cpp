// The longest the main thread is held while the update check's download layer fetches a large
// answer from a web server on this computer: a 10 ms timer ticks throughout, and the longest gap
// between two ticks is reported, with the whole time. Two runs: a 200 MiB updater taken whole
// (written, checksummed and flushed to disk), and an endless answer cut off at the 256 MiB limit.
// Not a test: run by hand, on a Release build for the figures that count.
//
//   download_bench [--megabytes N]

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "bench_options.h"
#include "platform/framework/exceptions.h"
#include "platform/net/http_get.h"

namespace {

struct Gaps {
    double longest = 0;
    int ticks = 0;
};

// Runs the download with the ticker going; returns the longest gap and the whole time.
std::pair<Gaps, double> Measured(THttpGet& get, std::string& outcome) {
    Gaps gaps;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps.longest = std::max(gaps.longest, Milliseconds(sinceTick));
        ++gaps.ticks;
        sinceTick.restart();
    });
    QElapsedTimer whole;
    whole.start();
    sinceTick.start();
    ticker.start(10);
    try {
        get.Get();
        outcome = "whole";
    } catch (const Exception& error) {
        outcome = error.Message();
    }
    // The gap that the end of the download held, up to this point.
    gaps.longest = std::max(gaps.longest, Milliseconds(sinceTick));
    return {gaps, Milliseconds(whole)};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int megabytes = CountOption(argc, argv, "megabytes", 200);
    QTemporaryDir site;
    QTemporaryDir target;
    const std::string updater = (site.path() + "/kivroUpdater.exe").toStdString();
    {
        std::mt19937_64 random(1);
        std::ofstream out(updater, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (int m = 0; m < megabytes; ++m) {
            for (std::size_t i = 0; i < block.size(); i += 8) {
                const std::uint64_t value = random();
                block.replace(i, 8, reinterpret_cast<const char*>(&value), 8);
            }
            out << block;
        }
    }
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KIVRO_UPDATE_SERVER), site.path()});
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(30000)) {
            std::fprintf(stderr, "the web server did not start\n");
            return 1;
        }
    }
    const std::string address = "http://127.0.0.1:" + server.readLine().trimmed().toStdString();

    std::printf("%-34s %12s %16s  %s\n", "download", "whole (ms)", "longest gap (ms)", "outcome");
    {
        // The machine's own noise: the same ticker with nothing to do.
        THttpGet idle;
        idle.URL = address + "/never";
        idle.FileName = (target.path() + "/idle").toStdString();
        idle.SilenceMs = 5000;
        std::ofstream(site.path().toStdString() + "/behaviour.json")
            << R"({"/endless": {"endless": true}, "/never": {"hold": "/nonexistent"}})";
        std::string outcome;
        const auto [gaps, whole] = Measured(idle, outcome);
        std::printf("%-34s %12.0f %16.1f  %s\n", "nothing (a silent server)", whole, gaps.longest, outcome.c_str());
    }
    for (const auto& [name, path] : {std::pair{std::to_string(megabytes) + " MiB updater, taken", "/kivroUpdater.exe"},
                                     std::pair{std::string("endless answer, cut at 256 MiB"), "/endless"}}) {
        THttpGet get;
        get.URL = address + path;
        get.FileName = (target.path() + "/kivroUpdater.exe").toStdString();
        std::string outcome;
        const auto [gaps, whole] = Measured(get, outcome);
        std::printf("%-34s %12.0f %16.1f  %s\n", name.c_str(), whole, gaps.longest, outcome.c_str());
        QFile::remove(QString::fromStdString(get.FileName));
    }
    server.kill();
    server.waitForFinished();
    return 0;
}
