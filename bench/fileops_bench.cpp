// Copy throughput of the file-operation engine against cp, on warm caches, in one folder:
// a tree of 10,000 small files (1-8 KiB in 100 folders) and one 1 GiB file.
//
//   fileops_bench [work-folder (default /tmp)] [runs (default 5)] [big file MiB (default 1024)]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/shell/file_operation.h"

// posix_spawnp in RunProgram is handed the environment explicitly, so each spawned cp inherits
// this process's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

// 100 folders of 100 files each give the 10,000 small files named in main's label.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// Totals of what one copy moves; Compare turns them into MB/s (bytes / 1e6 per second) and
// files/s.
struct Sample {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
};

// Sizes come from a fixed-seed linear congruential sequence, so every run builds the same tree.
// Each file is filled with one letter, 'a' + file % 26.
Sample MakeSmallTree(const std::string& root) {
    Sample sample;
    std::uint32_t seed = 12345;
    std::string content;
    for (int folder = 0; folder < kFolders; ++folder) {
        const std::string path = root + "/folder" + std::to_string(folder);
        fs::create_directories(path);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            seed = seed * 1664525u + 1013904223u;
            // (seed >> 8) % 7169 spans 0 to 7168, so sizes run from 1,024 to 8,192 bytes. For the
            // first file, seed 12345 steps to 87,628,868; 342,300 % 7169 = 5,357, plus 1,024 gives
            // 6,381 bytes.
            const std::size_t size = 1024 + (seed >> 8) % (7 * 1024 + 1);
            content.assign(size, static_cast<char>('a' + file % 26));
            std::ofstream(path + "/file" + std::to_string(file) + ".dat", std::ios::binary)
                .write(content.data(), static_cast<std::streamsize>(size));
            sample.bytes += size;
            ++sample.files;
        }
    }
    return sample;
}

Sample MakeBigFile(const std::string& file, std::uint64_t mebibytes) {
    std::string block(1 << 20, '\0');
    // The byte pattern is fixed, and writing the loop index into the first byte makes each MiB
    // block differ from the one before it.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 4096);
    std::ofstream out(file, std::ios::binary);
    for (std::uint64_t i = 0; i < mebibytes; ++i) {
        block[0] = static_cast<char>(i);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // For example, 1024 MiB gives 1024 << 20 = 1,073,741,824 bytes, counted as a single file.
    return {mebibytes << 20, 1};
}

// Finds the command through PATH and waits for it. Returns -1 when it cannot be spawned or does
// not exit normally, else its exit status.
int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sorts a copy. With an even count it takes the upper middle, e.g. the third of four. main clamps
// runs to at least 1, so the vector is never empty here.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times one copy into a fresh, empty target; the target is removed afterwards, untimed.
double TimeCopy(const std::string& target, const std::function<bool()>& copy) {
    fs::remove_all(target);
    fs::create_directories(target);
    ::sync();  // the previous run's writes must not be flushed during this one
    const auto start = std::chrono::steady_clock::now();
    const bool ok = copy();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
    // A failed copy ends the whole program with status 1 instead of reporting a time for partial
    // work.
    if (!ok) {
        std::fprintf(stderr, "copy into %s failed\n", target.c_str());
        std::exit(1);
    }
    fs::remove_all(target);
    return seconds;
}

void Compare(const char* what, const std::string& source, const std::string& work, Sample sample,
             int runs, const std::vector<std::string>& cpCommand) {
    const std::string target = work + "/target";
    std::vector<double> ours, theirs;
    for (int run = 0; run < runs; ++run) {
        // Ours and cp alternate within each run, so neither has all its runs before the other's.
        ours.push_back(TimeCopy(target, [&] {
            const fileops::Outcome outcome = fileops::Run({fileops::Kind::Copy, {source}, target}, {});
            for (const std::string& failure : outcome.failures) std::fprintf(stderr, "%s\n", failure.c_str());
            return outcome.failures.empty();
        }));
        theirs.push_back(TimeCopy(target, [&] {
            std::vector<std::string> command = cpCommand;
            command.push_back(source);
            // The trailing slash makes cp place the source inside target, as target/small or
            // target/big.bin.
            command.push_back(target + "/");
            return RunProgram(command) == 0;
        }));
    }
    const double mb = static_cast<double>(sample.bytes) / 1e6;
    const double files = static_cast<double>(sample.files);
    // The last column is cp's median time divided by ours, so 2.00 means ours took half as long as
    // cp.
    const double oursTime = Median(ours), theirTime = Median(theirs);
    std::printf("%-22s ours %8.3f s %9.1f MB/s %9.0f files/s | %-5s %8.3f s %9.1f MB/s %9.0f files/s "
                "| ratio ours/cp %.2f\n",
                what, oursTime, mb / oursTime, files / oursTime, cpCommand[0].c_str(), theirTime,
                mb / theirTime, files / theirTime, theirTime / oursTime);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : "/tmp";
    // Arguments are positional. runs is clamped to at least 1, and a big-file size that is not a
    // number reads as 0 MiB.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::uint64_t bigMiB = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1024;
    std::string pattern = base + "/kivro-fileops-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the created folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string work = pattern;
    std::printf("work folder %s, median of %d runs, warm caches\n", work.c_str(), runs);

    const Sample small = MakeSmallTree(work + "/small");
    Compare("10,000 small files", work + "/small", work, small, runs, {"cp", "-r"});
    // The small tree is deleted before the big file is made, so the two samples never occupy the
    // disk at the same time.
    fs::remove_all(work + "/small");

    const Sample big = MakeBigFile(work + "/big.bin", bigMiB);
    Compare((std::to_string(bigMiB) + " MiB file").c_str(), work + "/big.bin", work, big, runs, {"cp"});

    fs::remove_all(work);
    return 0;
}
