#pragma once

// Wildcard masks for the name filter: compiled once, then tested against many file names.
//
// "*" stands for any run of characters, "?" for one character, "[...]" for one character of a
// set ("[!...]" for one not in it, "a-c" a range). Only the letters a-z match regardless of case.
// Patterns and names are UTF-8 bytes; a valid multi-byte sequence is one character (it fits "?"
// whole and is compared exactly), and a byte that starts no valid sequence is a character of its
// own. Characters of more than one byte never belong to a set.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/exceptions.h"

class EMaskException : public Exception {
public:
    using Exception::Exception;
};

enum TMaskPieceKind : std::uint8_t { mpLiteral, mpAnyChar, mpCharSet, mpMultiByte };

// One compiled piece of a pattern. The last piece of a mask is always the end piece: an
// mpLiteral holding 0 that fits only the end of the name.
struct TMaskPiece {
    bool ScanAhead = false;  // one or more "*" stood before the piece
    TMaskPieceKind Kind = mpLiteral;
    std::uint8_t Literal = 0;  // mpLiteral: the byte with a-z folded to A-Z
    bool Negated = false;      // mpCharSet
    std::array<std::uint64_t, 4> Chars{};  // mpCharSet: one bit per byte value, a-z folded
    std::array<std::uint8_t, 4> Sequence{};  // mpMultiByte: the character's bytes
    std::uint8_t SequenceLength = 0;

    bool HasChar(std::uint8_t byte) const { return (Chars[byte >> 6] >> (byte & 63)) & 1; }
};

class TMask {
public:
    // At most this many pieces of one mask may follow a "*".
    static constexpr int kMaxScanAheadPieces = 30;

    // Raises EMaskException for a bad pattern.
    explicit TMask(std::string_view pattern);

    // Compiles a new pattern. On error the mask keeps its previous pattern and stays usable.
    void Reinitialize(std::string_view pattern);

    bool Matches(std::string_view name) const;

    const std::vector<TMaskPiece>& Pieces() const { return pieces_; }
    int PieceCount() const { return static_cast<int>(pieces_.size()); }

private:
    // How a scan after a "*" looks for the next place a step fits.
    enum class ScanKind : std::uint8_t {
        kFewBytes,   // one or two ASCII bytes fit (a letter in both cases)
        kByteTable,  // only ASCII bytes fit: a table lookup per byte, no UTF-8 decoding
        kCharacters  // multi-byte or non-ASCII characters may fit: character by character
    };

    // A piece other than the end piece, in the form the matcher tests quickly.
    struct Step {
        std::array<std::uint8_t, 256> acceptsByte{};  // single-byte characters that fit
        bool acceptsAnyMultiByte = false;             // "?" and negated sets
        bool exactSequence = false;                   // mpMultiByte
        bool scanAhead = false;
        ScanKind scanKind = ScanKind::kCharacters;
        char scanByte1 = 0;
        char scanByte2 = 0;
        // When not 0: the step that far on, last of a run of ASCII steps, needs one of these.
        std::uint8_t checkOffset = 0;
        char checkByte1 = 0;
        char checkByte2 = 0;
        std::uint8_t sequenceLength = 0;
        std::array<std::uint8_t, 4> sequence{};
    };

    void Install(std::vector<TMaskPiece> pieces);
    static Step MakeStep(const TMaskPiece& piece);
    static void ChooseScan(Step& step);
    static void AddRunChecks(std::vector<Step>& steps);
    template <bool kAsciiSteps>
    bool MatchSteps(std::string_view name) const;
    static bool FitsAsciiStep(const Step& step, std::string_view name, std::size_t pos, std::size_t& length);
    static bool Fits(const Step& step, std::string_view name, std::size_t pos, std::size_t& length);
    static bool ScanTo(const Step& step, std::string_view name, std::size_t from, std::size_t& at,
                       std::size_t& length);

    std::vector<TMaskPiece> pieces_;
    std::vector<Step> steps_;
    bool endScanAhead_ = false;
    bool asciiSteps_ = false;  // every step fits only ASCII bytes
};
