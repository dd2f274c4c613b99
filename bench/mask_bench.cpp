// The wildcard mask against glibc's fnmatch(pattern, name, FNM_CASEFOLD) on the same million
// generated file names. Prints, per pattern, the time of the mask divided by that of fnmatch,
// both in the program's UTF-8 locale and in the byte-only "C" locale.

#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "window/mask.h"

namespace {

// Each pattern is wrapped in stars, so "*.txt*" also matches a name ending in .txt.bak.
const std::vector<std::string> kPatterns = {"*.txt*", "*report*", "*a*b*c*", "*[a-m]*.jpg*", "*?x*", "*qqqq*"};

// A million names of mixed length and kind: words, numbers, separators, common extensions, and
// about one in eight with non-ASCII characters.
const std::vector<std::string>& Names() {
    // Built once, on first call, from a fixed seed, so the mask and fnmatch see the same million
    // names in every run.
    static const std::vector<std::string> names = [] {
        const std::vector<std::string> words = {
            "report", "Report", "photo", "IMG_", "DSC", "notes", "backup", "final", "draft", "invoice",
            "summary", "data", "x", "matrix", "budget", "letter", "scan", "track", "video", "archive"};
        const std::vector<std::string> foreign = {
            "caf\xC3\xA9", "\xC3\x9C" "bersicht", "\xE6\x97\xA5\xE6\x9C\xAC", "na\xC3\xAFve",
            "\xF0\x9F\x98\x80", "\xD0\xBE\xD1\x82\xD1\x87\xD0\xB5\xD1\x82"};
        const std::vector<std::string> extensions = {
            ".txt", ".jpg", ".JPG", ".png", ".doc", ".cpp", ".h", ".tar.gz", "", ".txt.bak", ".pdf", ".mp3"};
        const std::vector<std::string> separators = {"", "_", "-", " ", "."};
        std::mt19937 random(12345);
        std::vector<std::string> out;
        out.reserve(1'000'000);
        for (int i = 0; i < 1'000'000; ++i) {
            std::string name;
            // Each name has one to five parts.
            const int parts = 1 + static_cast<int>(random() % 5);
            for (int p = 0; p < parts; ++p) {
                // Separators go only between parts, and the empty one lets parts run together.
                if (p > 0) name += separators[random() % separators.size()];
                // Each test draws a fresh number. A part is non-ASCII with chance 1 in 8; of the
                // rest, 1 in 3 is a number below 100,000. That makes 7/24 numbers and 7/12 words.
                if (random() % 8 == 0) {
                    name += foreign[random() % foreign.size()];
                } else if (random() % 3 == 0) {
                    name += std::to_string(random() % 100000);
                } else {
                    name += words[random() % words.size()];
                }
            }
            // Every name gets exactly one extension, which may be empty.
            name += extensions[random() % extensions.size()];
            out.push_back(std::move(name));
        }
        return out;
    }();
    return names;
}

void MaskMatches(benchmark::State& state, const std::string& pattern) {
    const TMask mask(pattern);
    const auto& names = Names();
    long matches = 0;
    for (auto _ : state) {
        // Reset on each iteration, so the counter reports the matches of a single pass over the
        // million names.
        matches = 0;
        for (const auto& name : names) matches += mask.Matches(name);
        // Keeps the compiler from dropping a loop whose result is otherwise unused.
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
}

void Fnmatch(benchmark::State& state, const std::string& pattern, const char* locale) {
    // The locale is set for this benchmark only and put back to "C" afterwards. fnmatch returns 0
    // on a match.
    std::setlocale(LC_ALL, locale);
    const auto& names = Names();
    long matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const auto& name : names) matches += ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    std::setlocale(LC_ALL, "C");
}

// Keeps the console output and remembers each run's time for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With a single run, its iteration time stands for the pattern. try_emplace keeps only the
    // first one, and a median aggregate, when present, overwrites it.
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median stands for the pattern.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times_.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Both columns divide the mask's time by fnmatch's, so a value below 1 means the mask was
    // faster. All times share the millisecond unit.
    void PrintRatios() const {
        std::printf("\n%-16s %18s %18s\n", "pattern", "mask / fnmatch", "mask / fnmatch");
        std::printf("%-16s %18s %18s\n", "", "(C.UTF-8)", "(C)");
        for (const auto& pattern : kPatterns) {
            const double ours = TimeOf("mask/" + pattern);
            std::printf("%-16s %18.3f %18.3f\n", pattern.c_str(), ours / TimeOf("fnmatch_utf8/" + pattern),
                        ours / TimeOf("fnmatch_c/" + pattern));
        }
    }

private:
    // Returns 0.0 for a benchmark that did not run, e.g. one excluded by --benchmark_filter, which
    // makes its ratio print as 0, inf or nan.
    double TimeOf(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0.0 : found->second;
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    Names();  // generated before any timing
    for (const auto& pattern : kPatterns) {
        // Registers three benchmarks per pattern. The prefixes before the slash are the ones
        // PrintRatios joins with the pattern.
        benchmark::RegisterBenchmark(("mask/" + pattern).c_str(), MaskMatches, pattern)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fnmatch_utf8/" + pattern).c_str(), Fnmatch, pattern, "C.UTF-8")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fnmatch_c/" + pattern).c_str(), Fnmatch, pattern, "C")
            ->Unit(benchmark::kMillisecond);
    }
    // Called after registration; it takes the --benchmark_ flags out of argv.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed only after every benchmark has reported, so times_ holds all the times the table
    // needs.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
