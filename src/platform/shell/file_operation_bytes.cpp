#include "platform/shell/file_operation_engine.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace fileops::detail {

namespace {

// Big enough that a large file costs few calls, small enough that Cancel answers quickly.
constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// Whether the file system has left parts of the file unallocated: only then is it worth asking
// where its data lies.
bool HasHoles(const struct stat& info) {
    return info.st_size > 0 &&
           static_cast<std::uint64_t>(info.st_blocks) * 512 < static_cast<std::uint64_t>(info.st_size);
}

// Whether the bytes from `from` up to `to` read as zeros, or the file ends before.
bool ReadsAsZeros(int file, off_t from, off_t to, std::vector<char>& buffer) {
    if (buffer.empty()) buffer.resize(kBufferBytes);
    while (from < to) {
        const auto most = static_cast<off_t>(buffer.size());
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(to - from, most));
        const ssize_t length = ::pread(file, buffer.data(), wanted, from);
        if (length < 0 && errno == EINTR) continue;
        if (length < 0) return false;
        if (length == 0) return true;
        const auto end = buffer.begin() + length;
        if (std::find_if(buffer.begin(), end, [](char byte) { return byte != 0; }) != end) {
            return false;
        }
        from += length;
    }
    return true;
}

}  // namespace

// Where the next stretch of data from `at` begins, and where the hole after it begins, both at
// most `size`; 0, or the error of the file system, which may not tell where data lies.
int FindData(int file, off_t at, off_t size, off_t& data, off_t& hole) {
    data = ::lseek(file, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) {
        data = size;  // nothing but a hole up to the end
    } else if (data < 0) {
        return errno;
    }
    data = std::min(data, size);
    hole = data < size ? ::lseek(file, data, SEEK_HOLE) : size;
    if (hole < 0) return errno;
    hole = std::min(hole, size);
    return 0;
}

// The copy's holes are where its writer never wrote; the source must hold nothing but zeros there.
// A file cut short while it was written, and written on from where its writer stood, has a hole
// where the lost bytes were. Only the source's data inside the copy's holes is read, from the
// first hole of the copy on.
bool HolesReadAsZeros(int copy, int source, off_t size, off_t hole) {
    std::vector<char> buffer;
    while (hole < size) {
        off_t data = ::lseek(copy, hole, SEEK_DATA);
        if (data < 0 && errno != ENXIO) return false;
        data = data < 0 ? size : std::min(data, size);
        for (off_t at = hole; at < data;) {
            off_t sourceData = 0, sourceHole = 0;
            if (FindData(source, at, data, sourceData, sourceHole) != 0) {
                // A source that cannot tell where its data lies is read through.
                sourceData = at;
                sourceHole = data;
            }
            if (sourceData >= data) break;
            if (!ReadsAsZeros(source, sourceData, sourceHole, buffer)) return false;
            at = sourceHole;
        }
        if (data >= size) break;
        hole = ::lseek(copy, data, SEEK_HOLE);
        if (hole < 0) return false;
    }
    return true;
}

// ---- the byte copy --------------------------------------------------------------------------

Placed Engine::CopyFile(int sourceFolder, const char* sourceName, const std::string& sourcePath,
                        int folder, const std::string& name) {
    // O_NONBLOCK: should the entry have become a pipe meanwhile, opening it must not hang.
    const FileDescriptor in(::openat(sourceFolder, sourceName,
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!in.Valid() || ::fstat(in.Get(), &info) != 0) {
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    if (!S_ISREG(info.st_mode)) {
        FailBecause(sourcePath, "it changed while being copied");
        return Placed::Not;
    }
    const mode_t mode = CopyMode(info.st_mode);
    FileDescriptor out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!out.Valid()) {
        if (errno == EEXIST) return Placed::NameTaken;
        Fail(sourcePath, errno);
        return Placed::Not;
    }
    std::uint64_t copied = 0;
    int error = CopyBytes(in.Get(), out.Get(), info, copied);
    // A move gives up its source afterwards, so the copy must hold all of it.
    const bool changed = error == 0 && request_.kind == Kind::Move && !SameSize(in.Get(), info, copied);
    struct stat copy {};
    if (error == 0 && !changed) {
        if ((mode & ~umask_) != mode) ::fchmod(out.Get(), mode);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out.Get(), times);
        if (::fstat(out.Get(), &copy) != 0) error = errno;
        if (!out.Close() && error == 0) error = errno;
    }
    if (error != 0 || changed) {
        out.Close();
        ::unlinkat(folder, name.c_str(), 0);
        if (changed) {
            FailBecause(sourcePath, "it changed while being moved");
        } else if (error != ECANCELED) {
            Fail(sourcePath, error);
        }
        return Placed::Not;
    }
    // As it was before it was read: a change during the copy must keep the source too.
    Record(sourcePath, info, copy);
    StepDone(Step::FileCopied, sourcePath);
    ItemDone();
    return Placed::Whole;
}

bool Engine::SameSize(int in, const struct stat& before, std::uint64_t copied) {
    struct stat after {};
    return ::fstat(in, &after) == 0 && after.st_size == before.st_size &&
           copied == static_cast<std::uint64_t>(before.st_size);
}

// Returns 0, ECANCELED, or the error of the read or write. `copied` counts holes kept as holes.
int Engine::CopyBytes(int in, int out, const struct stat& info, std::uint64_t& copied) {
    if (HasHoles(info)) {
        const int result = CopyData(in, out, info.st_size, copied);
        if (result != -1) return result;
    }
    return CopyRange(in, out, UINT64_MAX, copied);
}

// Copies the stretches that hold data and skips the holes between, so that a sparse file stays
// sparse (and fits where its apparent size would not); the length is set at the end.
int Engine::CopyData(int in, int out, off_t size, std::uint64_t& copied) {
    off_t at = 0;
    while (at < size) {
        if (Cancelled()) return ECANCELED;
        off_t data = 0, hole = 0;
        if (const int error = FindData(in, at, size, data, hole); error != 0) {
            // -1: the file system cannot tell where the data lies; nothing was written yet.
            return at == 0 && (error == EINVAL || error == EOPNOTSUPP) ? -1 : error;
        }
        const auto skipped = static_cast<std::uint64_t>(data - at);
        copied += skipped;
        progress_.bytesDone += skipped;
        if (data < hole) {
            if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0) return errno;
            const int error = CopyRange(in, out, static_cast<std::uint64_t>(hole - data), copied);
            if (error != 0) return error;
        }
        at = hole;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// Copies up to `length` bytes from where the two files stand, or less at the source's end.
int Engine::CopyRange(int in, int out, std::uint64_t length, std::uint64_t& copied) {
    bool inKernel = true;
    std::uint64_t done = 0;
    while (done < length) {
        if (Cancelled()) return ECANCELED;
        const std::uint64_t most = std::min<std::uint64_t>(length - done, kChunkBytes);
        ssize_t count = 0;
        if (inKernel) {
            count = ::copy_file_range(in, nullptr, out, nullptr, most, 0);
            // Some file systems cannot copy in the kernel, and some files (in /proc, say) claim
            // nothing to copy there: read and write instead, from where we stand.
            if ((count < 0 && done == 0 &&
                 (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                  errno == EBADF)) ||
                (count == 0 && done == 0)) {
                inKernel = false;
                continue;
            }
        } else {
            count = ReadWriteChunk(in, out, most);
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return 0;
        done += static_cast<std::uint64_t>(count);
        copied += static_cast<std::uint64_t>(count);
        progress_.bytesDone += static_cast<std::uint64_t>(count);
        StepDone(Step::ChunkWritten, progress_.current);
        Report();
    }
    return 0;
}

ssize_t Engine::ReadWriteChunk(int in, int out, std::uint64_t most) {
    if (buffer_.empty()) buffer_.resize(kBufferBytes);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(most, buffer_.size()));
    ssize_t length = 0;
    do {
        length = ::read(in, buffer_.data(), wanted);
    } while (length < 0 && errno == EINTR);
    if (length <= 0) return length;
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(length)) {
        const ssize_t count = ::write(out, buffer_.data() + written,
                                      static_cast<std::size_t>(length) - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return count == 0 ? (errno = EIO, -1) : -1;
        written += static_cast<std::size_t>(count);
    }
    return length;
}

}  // namespace fileops::detail
