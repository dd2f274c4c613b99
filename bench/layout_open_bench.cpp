// Opening a stored layout of many tabs into a shown tab strip, as start-up does with a default
// layout: the file is read, every tab is added, the strip is arranged and painted once. Run for
// several counts, so that the reported complexity shows whether the cost grows with the count
// or faster. Not a test: run by hand on a Release build.
//
//   layout_open_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "config/layout_store.h"
#include "window/tab_strip.h"

namespace {

QTemporaryDir* folder = nullptr;

// One layout named "big" of `count` tabs on a hundred folders that exist, each tab with a caption
// of its own, as a user's file would hold them.
std::string LayoutsFileOf(int count) {
    const QString root = folder->path();
    const std::string fileName = (root + QStringLiteral("/layouts-%1.xml").arg(count)).toStdString();
    if (QFile::exists(QString::fromStdString(fileName))) return fileName;
    std::ofstream out(fileName, std::ios::binary);
    out << "<layouts>\r\n <layout name=\"big\">\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string project = root.toStdString() + "/project " + std::to_string(i % 100);
        QDir().mkpath(QString::fromStdString(project));
        out << "  <tab shortname=\"tab " << i << " of project " << i % 100 << "\" longname=\"" << project
            << "\" />\r\n";
    }
    out << " </layout>\r\n</layouts>\r\n";
    return fileName;
}

void OpenLayout(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string fileName = LayoutsFileOf(count);
    TTabLayout layouts;
    TDblClickTabControl strip;
    strip.resize(1280, 760);
    strip.show();
    QApplication::processEvents();
    for (auto _ : state) {
        if (!layouts.LoadLayout(fileName, "big", &strip) || strip.TabCount() != count) {
            state.SkipWithError("the layout did not open");
            break;
        }
        strip.TabArea()->repaint();
        state.PauseTiming();
        strip.ClearAllTabs();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

BENCHMARK(OpenLayout)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The offscreen platform remarks on every change of the strip's height; it would fill the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints"))) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    folder = &temporary;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
