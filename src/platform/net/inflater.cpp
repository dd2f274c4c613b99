/*
 * Holds compressed bytes in a string until zlib has taken them and decodes them into whatever room
 * the caller gives. Feed drops the consumed prefix before appending. Decode starts the zlib stream
 * on its first call, because telling zlib from bare deflate needs the first two bytes.
 */
#include "platform/net/inflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

struct Inflater::Stream {
    z_stream z{};
};

Inflater::Inflater(Format format) : format_(format), stream_(std::make_unique<Stream>()) {}

Inflater::~Inflater() {
    if (started_) inflateEnd(&stream_->z);
}

// Before the start, more input is always taken, since Begin may still lack two bytes.
bool Inflater::WantsInput() const { return !started_ || (used_ == input_.size() && !outputFull_); }

void Inflater::Feed(const char* bytes, std::int64_t size) {
    input_.erase(0, used_);
    used_ = 0;
    input_.append(bytes, static_cast<std::size_t>(size));
}

// "deflate" is meant to be zlib data, but some servers send the bare deflate stream: a zlib
// header is told by its method nibble and its check value.
bool Inflater::Begin() {
    // Adding 16 makes zlib expect a gzip header.
    int windowBits = 15 + 16;
    if (format_ == Format::Deflate) {
        if (input_.size() < 2) return false;
        const auto first = static_cast<unsigned char>(input_[0]);
        const auto second = static_cast<unsigned char>(input_[1]);
        // Example: 0x78 0x9C has method nibble 8, and 0x789C is 30876, which is 31 × 996, so it is
        // zlib.
        const bool zlibHeader = (first & 0x0f) == 8 && (first * 256 + second) % 31 == 0;
        windowBits = zlibHeader ? 15 : -15;
    }
    // A failed init returns true with started_ false, so Decode returns -1 rather than waiting for
    // more bytes.
    started_ = inflateInit2(&stream_->z, windowBits) == Z_OK;
    return true;
}

std::int64_t Inflater::Decode(char* into, std::int64_t room) {
    outputFull_ = false;
    if (ended_ || room <= 0) return 0;
    if (!started_) {
        if (!Begin()) return 0;
        if (!started_) return -1;
    }
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(input_.data() + used_);
    z.avail_in = static_cast<uInt>(input_.size() - used_);
    z.next_out = reinterpret_cast<Bytef*>(into);
    z.avail_out = static_cast<uInt>(std::min<std::int64_t>(room, std::numeric_limits<uInt>::max()));
    const uInt roomGiven = z.avail_out;
    const int result = inflate(&z, Z_NO_FLUSH);
    used_ = input_.size() - z.avail_in;
    const std::int64_t produced = roomGiven - z.avail_out;
    if (result == Z_STREAM_END) {
        ended_ = true;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
        return -1;
    }
    // A full room may leave output inside zlib, so WantsInput stays false until a Decode leaves
    // room spare.
    outputFull_ = !ended_ && z.avail_out == 0;
    return produced;
}
