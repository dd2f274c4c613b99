#pragma once

// Decodes a gzip or deflate body piece by piece, never producing more at a time than the caller
// has room for: a small compressed answer that expands to gigabytes is only ever decoded as far
// as it is read.

#include <cstdint>
#include <memory>
#include <string>

class Inflater {
public:
    enum class Format { Gzip, Deflate };
    explicit Inflater(Format format);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Whether all input given so far has been decoded and given out (or the decoder still waits
    // for the start of the stream); only then is more taken.
    bool WantsInput() const;
    // Takes compressed bytes, which are copied.
    void Feed(const char* bytes, std::int64_t size);
    // Decodes into the room given; the bytes decoded, or -1 when the data is damaged.
    std::int64_t Decode(char* into, std::int64_t room);
    // Whether the compressed stream has come to its end.
    bool Ended() const { return ended_; }

private:
    struct Stream;
    bool Begin();

    Format format_;
    std::unique_ptr<Stream> stream_;
    std::string input_;
    std::size_t used_ = 0;  // of input_, taken by the decoder
    bool started_ = false;
    bool outputFull_ = false;  // the last Decode filled its room: more may wait inside
    bool ended_ = false;
};
