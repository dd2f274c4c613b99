#include "window/mask.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "window/mask_compiler.h"

namespace {

constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
constexpr std::uint64_t kLow7Bits = 0x7F7F7F7F7F7F7F7Full;

// High bit set in exactly those bytes of the word that equal `byte` (no carry crosses a byte).
std::uint64_t BytesEqual(std::uint64_t word, char byte) {
    const std::uint64_t diff = word ^ (kLowBits * static_cast<std::uint8_t>(byte));
    return ~(((diff & kLow7Bits) + kLow7Bits) | diff | kLow7Bits);
}

std::uint64_t LoadWord(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Looks for places i where p[i] is one of `first` and, with kCheckSecond, p[i + offset] is one
// of `second`: the byte a step fits and the byte the last step of its run fits, tested together.
template <bool kCheckSecond>
struct CandidateTest {
    char first1, first2;
    std::size_t offset;
    char second1, second2;

    bool At(const char* q) const {
        const bool firstFits = q[0] == first1 || q[0] == first2;
        if constexpr (!kCheckSecond) return firstFits;
        return firstFits && (q[offset] == second1 || q[offset] == second2);
    }

    // One bit per byte (its high bit) for the 8 places from q.
    std::uint64_t Hits8(const char* q) const {
        const std::uint64_t a = LoadWord(q);
        const std::uint64_t firstFits = BytesEqual(a, first1) | BytesEqual(a, first2);
        if constexpr (!kCheckSecond) return firstFits;
        const std::uint64_t b = LoadWord(q + offset);
        return firstFits & (BytesEqual(b, second1) | BytesEqual(b, second2));
    }

#if defined(__SSE2__)
    // One bit per place for the 16 places from q.
    unsigned Hits16(const char* q) const {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i fits = _mm_or_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(first1)), _mm_cmpeq_epi8(a, _mm_set1_epi8(first2)));
        if constexpr (kCheckSecond) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offset));
            fits = _mm_and_si128(fits, _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(second1)),
                                                    _mm_cmpeq_epi8(b, _mm_set1_epi8(second2))));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(fits));
    }
#endif
};

// The first place in [p, p + n - offset) that passes the test, or null. Whole blocks are read
// while they fit; the last block overlaps the one before, so nothing is read past p + n.
template <bool kCheckSecond>
[[gnu::always_inline]] inline const char* FindCandidate(const char* p, std::size_t n, const CandidateTest<kCheckSecond>& test) {
    if (n <= test.offset) return nullptr;
    const char* const end = p + (n - test.offset);  // one past the last place
#if defined(__SSE2__)
    if (end - p >= 16) {
        for (; end - p >= 16; p += 16) {
            if (const unsigned hits = test.Hits16(p)) return p + __builtin_ctz(hits);
        }
        if (p == end) return nullptr;
        const unsigned hits = test.Hits16(end - 16) >> (16 - (end - p));
        return hits == 0 ? nullptr : p + __builtin_ctz(hits);
    }
#endif
    if (end - p >= 8) {
        for (; end - p >= 8; p += 8) {
            if (const std::uint64_t hits = test.Hits8(p)) return p + __builtin_ctzll(hits) / 8;
        }
        if (p == end) return nullptr;
        const std::uint64_t hits = test.Hits8(end - 8) >> (8 * (8 - (end - p)));
        return hits == 0 ? nullptr : p + __builtin_ctzll(hits) / 8;
    }
    for (; p < end; ++p) {
        if (test.At(p)) return p;
    }
    return nullptr;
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
    AddRunChecks(steps);
    endScanAhead_ = pieces.back().ScanAhead;
    asciiSteps_ = std::all_of(steps.begin(), steps.end(),
                              [](const Step& step) { return step.scanKind != ScanKind::kCharacters; });
    steps_ = std::move(steps);
    pieces_ = std::move(pieces);
}

// The folding of the name's bytes is done here once: a step lists every byte that fits it.
TMask::Step TMask::MakeStep(const TMaskPiece& piece) {
    Step step;
    step.scanAhead = piece.ScanAhead;
    switch (piece.Kind) {
        case mpLiteral:
            step.acceptsByte[piece.Literal] = 1;
            if (piece.Literal >= 'A' && piece.Literal <= 'Z') step.acceptsByte[piece.Literal + 32] = 1;
            break;
        case mpAnyChar:
            step.acceptsByte.fill(1);
            step.acceptsAnyMultiByte = true;
            break;
        case mpCharSet:
            for (unsigned value = 0; value < 256; ++value) {
                const auto folded = static_cast<std::uint8_t>(ascii::ToUpper(static_cast<char>(value)));
                step.acceptsByte[value] = piece.HasChar(folded) != piece.Negated;
            }
            step.acceptsAnyMultiByte = piece.Negated;
            break;
        case mpMultiByte:
            step.exactSequence = true;
            step.sequenceLength = piece.SequenceLength;
            step.sequence = piece.Sequence;
            break;
    }
    ChooseScan(step);
    return step;
}

// An ASCII byte never occurs inside a multi-byte sequence, so a step that only ASCII bytes fit
// can be searched for byte by byte: every byte found starts a character.
void TMask::ChooseScan(Step& step) {
    if (step.exactSequence || step.acceptsAnyMultiByte) return;
    std::vector<char> fitting;
    for (unsigned value = 0; value < 256; ++value) {
        if (!step.acceptsByte[value]) continue;
        if (value >= 0x80) return;
        fitting.push_back(static_cast<char>(value));
    }
    if (fitting.empty()) return;
    if (fitting.size() <= 2) {
        step.scanKind = ScanKind::kFewBytes;
        step.scanByte1 = fitting.front();
        step.scanByte2 = fitting.back();
    } else {
        step.scanKind = ScanKind::kByteTable;
    }
}

// A scan for a step that begins a run of steps fitting only ASCII bytes may also test the byte of
// the run's last step: a place where that byte does not fit cannot begin a match of the run.
void TMask::AddRunChecks(std::vector<Step>& steps) {
    for (std::size_t first = 0; first < steps.size(); ++first) {
        Step& step = steps[first];
        if (!step.scanAhead || step.scanKind != ScanKind::kFewBytes) continue;
        std::size_t last = first;
        while (last + 1 < steps.size() && !steps[last + 1].scanAhead &&
               steps[last + 1].scanKind != ScanKind::kCharacters) {
            ++last;
        }
        if (last == first || last - first > 255 || steps[last].scanKind != ScanKind::kFewBytes) continue;
        step.checkOffset = static_cast<std::uint8_t>(last - first);
        step.checkByte1 = steps[last].scanByte1;
        step.checkByte2 = steps[last].scanByte2;
    }
}

inline bool TMask::Fits(const Step& step, std::string_view name, std::size_t pos,
                        std::size_t& length) {
    if (pos >= name.size()) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const std::uint8_t byte = bytes[pos];
    if (byte < 0x80) {
        length = 1;
        return step.acceptsByte[byte];
    }
    length = utf8::MultiByteLength(bytes + pos, name.size() - pos);
    if (length == 1) return step.acceptsByte[byte];
    if (step.exactSequence) {
        return length == step.sequenceLength &&
               std::memcmp(bytes + pos, step.sequence.data(), length) == 0;
    }
    return step.acceptsAnyMultiByte;
}

// For a step that only ASCII bytes fit: no character of more than one byte can fit it.
inline bool TMask::FitsAsciiStep(const Step& step, std::string_view name, std::size_t pos,
                                 std::size_t& length) {
    length = 1;
    return pos < name.size() && step.acceptsByte[static_cast<std::uint8_t>(name[pos])];
}

// Finds the first character at or after `from` that fits the step.
inline bool TMask::ScanTo(const Step& step, std::string_view name, std::size_t from,
                          std::size_t& at, std::size_t& length) {
    if (from >= name.size()) return false;
    const char* begin = name.data();
    const char* found = nullptr;
    switch (step.scanKind) {
        case ScanKind::kFewBytes:
            if (step.checkOffset == 0) {
                const CandidateTest<false> test{step.scanByte1, step.scanByte2, 0, 0, 0};
                found = FindCandidate(begin + from, name.size() - from, test);
            } else {
                const CandidateTest<true> test{step.scanByte1, step.scanByte2, step.checkOffset,
                                               step.checkByte1, step.checkByte2};
                found = FindCandidate(begin + from, name.size() - from, test);
            }
            break;
        case ScanKind::kByteTable:
            for (std::size_t pos = from; pos < name.size(); ++pos) {
                if (step.acceptsByte[static_cast<std::uint8_t>(begin[pos])]) {
                    found = begin + pos;
                    break;
                }
            }
            break;
        case ScanKind::kCharacters:
            for (std::size_t pos = from; pos < name.size(); pos += utf8::CharLength(name, pos)) {
                if (Fits(step, name, pos, length)) {
                    at = pos;
                    return true;
                }
            }
            return false;
    }
    if (found == nullptr) return false;
    at = static_cast<std::size_t>(found - begin);
    length = 1;
    return true;
}

// Glob matching with one resume point: on a mismatch only the piece after the latest "*" moves on
// to its next fitting place. Every piece but the end piece takes exactly one character, so placing
// the earlier pieces as far left as possible is never worse, and the result equals an exhaustive
// search over all places of all pieces after a "*", in time linear in pieces times name length.
bool TMask::Matches(std::string_view name) const {
    return asciiSteps_ ? MatchSteps<true>(name) : MatchSteps<false>(name);
}

template <bool kAsciiSteps>
bool TMask::MatchSteps(std::string_view name) const {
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
        } else if (kAsciiSteps ? FitsAsciiStep(step, name, pos, length) : Fits(step, name, pos, length)) {
            pos += length;
            ++index;
            continue;
        }
        if (!haveResumePoint) return false;
        index = resumeIndex;
        pos = resumePos;
    }
}
