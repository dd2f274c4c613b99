#include "platform/framework/data_file_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

#include "platform/framework/file_descriptor.h"
#include "platform/text/format.h"

namespace {

TDataFileRead Refused(std::string problem) { return {TDataFileRead::Outcome::Refused, {}, std::move(problem)}; }

// Why a file of this kind and size is not read, or nothing when it may be read.
std::optional<std::string> RefusalFor(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file (a pipe, a device or a socket)";
    if (static_cast<unsigned long long>(info.st_size) > kLargestDataFile) return "it is larger than 64 MiB";
    return std::nullopt;
}

std::string CannotOpen(int error) { return Format("it cannot be opened (%s)", {std::strerror(error)}); }

}  // namespace

TDataFileRead ReadDataFile(const std::string& fileName) {
    // Looked at before opening: opening a device can have effects of its own.
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return Refused(CannotOpen(errno));
    }
    if (const auto refusal = RefusalFor(info)) return Refused(*refusal);
    // O_NONBLOCK: should the path have become a pipe meanwhile, the open does not wait for a writer;
    // the fstat then tells what was really opened.
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) return {};
        return Refused(CannotOpen(errno));
    }
    if (::fstat(file.Get(), &info) != 0) return Refused(CannotOpen(errno));
    if (const auto refusal = RefusalFor(info)) return Refused(*refusal);

    TDataFileRead read{TDataFileRead::Outcome::Read, {}, {}};
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return Refused(Format("it cannot be read (%s)", {std::strerror(errno)}));
        }
        if (count == 0) break;
        read.bytes.append(buffer, static_cast<std::size_t>(count));
        // A file still growing while it is read.
        if (read.bytes.size() > kLargestDataFile) return Refused("it is larger than 64 MiB");
    }
    return read;
}

std::optional<std::string> ReadWholeFile(const std::string& fileName) {
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return content;
}

bool FileExists(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(fileName), error);
}
