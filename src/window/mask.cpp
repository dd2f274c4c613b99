#include "window/mask.h"

#include <cstring>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "window/mask_compiler.h"

namespace {

bool HasBit(const std::array<std::uint64_t, 4>& bits, std::uint8_t byte) {
    return (bits[byte >> 6] >> (byte & 63)) & 1;
}

void SetBit(std::array<std::uint64_t, 4>& bits, std::uint8_t byte) {
    bits[byte >> 6] |= std::uint64_t{1} << (byte & 63);
}

}  // namespace

TMask::TMask(std::string_view pattern) { Install(CompileMaskPattern(pattern)); }

void TMask::Reinitialize(std::string_view pattern) {
    // Compiled apart and installed only when it succeeded.
    Install(CompileMaskPattern(pattern));
}

void TMask::Install(std::vector<TMaskPiece> pieces) {
    std::vector<Step> steps;
    steps.reserve(pieces.size() - 1);
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) steps.push_back(MakeStep(pieces[i]));
    endScanAhead_ = pieces.back().ScanAhead;
    steps_ = std::move(steps);
    pieces_ = std::move(pieces);
}

// The folding of the name's bytes is done here once: a step lists every byte that fits it.
TMask::Step TMask::MakeStep(const TMaskPiece& piece) {
    Step step;
    step.scanAhead = piece.ScanAhead;
    switch (piece.Kind) {
        case mpLiteral:
            SetBit(step.acceptedBytes, piece.Literal);
            if (piece.Literal >= 'A' && piece.Literal <= 'Z') {
                SetBit(step.acceptedBytes, static_cast<std::uint8_t>(piece.Literal + 32));
            }
            break;
        case mpAnyChar:
            step.acceptedBytes.fill(~std::uint64_t{0});
            step.acceptsAnyMultiByte = true;
            break;
        case mpCharSet:
            for (unsigned value = 0; value < 256; ++value) {
                const auto byte = static_cast<std::uint8_t>(value);
                const auto folded = static_cast<std::uint8_t>(ascii::ToUpper(static_cast<char>(byte)));
                if (piece.HasChar(folded) != piece.Negated) SetBit(step.acceptedBytes, byte);
            }
            step.acceptsAnyMultiByte = piece.Negated;
            break;
        case mpMultiByte:
            step.exactSequence = true;
            step.sequenceLength = piece.SequenceLength;
            step.sequence = piece.Sequence;
            break;
    }
    step.scanByBytes = !step.exactSequence && !step.acceptsAnyMultiByte &&
                       step.acceptedBytes[2] == 0 && step.acceptedBytes[3] == 0;
    return step;
}

inline bool TMask::Fits(const Step& step, std::string_view name, std::size_t pos,
                        std::size_t& length) {
    if (pos >= name.size()) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const std::uint8_t byte = bytes[pos];
    if (byte < 0x80) {
        length = 1;
        return HasBit(step.acceptedBytes, byte);
    }
    length = utf8::MultiByteLength(bytes + pos, name.size() - pos);
    if (length == 1) return HasBit(step.acceptedBytes, byte);
    if (step.exactSequence) {
        return length == step.sequenceLength &&
               std::memcmp(bytes + pos, step.sequence.data(), length) == 0;
    }
    return step.acceptsAnyMultiByte;
}

// Finds the first character at or after `from` that fits the step.
inline bool TMask::ScanTo(const Step& step, std::string_view name, std::size_t from,
                          std::size_t& at, std::size_t& length) {
    if (step.scanByBytes) {
        // An ASCII byte never occurs inside a multi-byte sequence, so every byte that fits is the
        // start of a character.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
        for (std::size_t pos = from; pos < name.size(); ++pos) {
            if (HasBit(step.acceptedBytes, bytes[pos])) {
                at = pos;
                length = 1;
                return true;
            }
        }
        return false;
    }
    for (std::size_t pos = from; pos < name.size(); pos += utf8::CharLength(name, pos)) {
        if (Fits(step, name, pos, length)) {
            at = pos;
            return true;
        }
    }
    return false;
}

// Glob matching with one resume point: on a mismatch only the piece after the latest "*" moves on
// to its next fitting place. Every piece but the end piece takes exactly one character, so placing
// the earlier pieces as far left as possible is never worse, and the result equals an exhaustive
// search over all places of all pieces after a "*", in time linear in pieces times name length.
bool TMask::Matches(std::string_view name) const {
    const std::size_t stepCount = steps_.size();
    std::size_t pos = 0;
    std::size_t index = 0;
    bool haveResumePoint = false;
    std::size_t resumeIndex = 0;
    std::size_t resumePos = 0;
    for (;;) {
        std::size_t length = 0;
        if (index == stepCount) {
            if (endScanAhead_ || pos == name.size()) return true;
        } else if (const Step& step = steps_[index]; step.scanAhead) {
            std::size_t at = 0;
            if (!ScanTo(step, name, pos, at, length)) return false;
            haveResumePoint = true;
            resumeIndex = index;
            resumePos = at + length;
            pos = resumePos;
            ++index;
            continue;
        } else if (Fits(step, name, pos, length)) {
            pos += length;
            ++index;
            continue;
        }
        if (!haveResumePoint) return false;
        index = resumeIndex;
        pos = resumePos;
    }
}
