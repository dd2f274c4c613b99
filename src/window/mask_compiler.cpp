/*
 * Turns a wildcard pattern into pieces in one left-to-right pass. Run walks the pattern and
 * remembers a pending "*" until the next piece is added. Add moves that flag onto the piece and
 * counts the pieces that follow a "*". ReadCharacter reads one literal or multi-byte character,
 * and ReadSet reads one bracketed set. Set errors are raised as soon as they are found, but the
 * limit error is raised only after the end piece, so a fault inside a set is reported first.
 */
#include "window/mask_compiler.h"

#include "platform/text/ascii.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// Positions are 1-based; callers pass one past the offending byte, or the pattern's size plus one
// for a fault at its end.
[[noreturn]] void RaiseInvalidMask(std::string_view pattern, std::size_t position) {
    throw EMaskException(Format("'%s' is an invalid mask at (%d)", {utf8::WithControlsEscaped(pattern), position}));
}

std::uint8_t Folded(char c) { return static_cast<std::uint8_t>(ascii::ToUpper(c)); }

// The bit sits in word byte/64 at bit byte%64; 'A' (65) sets bit 1 of word 1.
void AddToSet(TMaskPiece& piece, std::uint8_t byte) {
    piece.Chars[byte >> 6] |= std::uint64_t{1} << (byte & 63);
}

bool SetIsEmpty(const TMaskPiece& piece) {
    for (const auto word : piece.Chars) {
        if (word != 0) return false;
    }
    return true;
}

class PatternCompiler {
public:
    explicit PatternCompiler(std::string_view pattern) : pattern_(pattern) {}

    std::vector<TMaskPiece> Run() {
        std::size_t pos = 0;
        while (pos < pattern_.size()) {
            const char c = pattern_[pos];
            if (c == '*') {
                scanPending_ = true;
                ++pos;
            } else if (c == '?') {
                // After a "*" a "?" adds nothing: "*?" compiles like "*".
                if (!scanPending_) Add(TMaskPiece{.Kind = mpAnyChar}, pos + 1);
                ++pos;
            } else if (c == '[') {
                pos = ReadSet(pos + 1);
            } else {
                pos = ReadCharacter(pos);
            }
        }
        // The end piece takes any trailing "*", which lets the rest of the name pass.
        Add(TMaskPiece{.Kind = mpLiteral, .Literal = 0}, pattern_.size() + 1);
        // Raised only now, so that an error inside a set later in the pattern is reported first.
        if (limitErrorPosition_ != 0) RaiseInvalidMask(pattern_, limitErrorPosition_);
        return std::move(pieces_);
    }

private:
    // Adds a piece completed at the 1-based position; it takes the pending "*".
    void Add(TMaskPiece piece, std::size_t completedAt) {
        piece.ScanAhead = scanPending_;
        // Equality records only the first piece beyond the limit, the 31st after a "*"; later ones
        // leave that position as it is.
        if (scanPending_ && ++scanAheadCount_ == TMask::kMaxScanAheadPieces + 1) {
            limitErrorPosition_ = completedAt;
        }
        scanPending_ = false;
        pieces_.push_back(piece);
    }

    std::size_t ReadCharacter(std::size_t pos) {
        const std::size_t length = utf8::CharLength(pattern_, pos);
        TMaskPiece piece;
        if (length > 1) {
            piece.Kind = mpMultiByte;
            piece.SequenceLength = static_cast<std::uint8_t>(length);
            for (std::size_t i = 0; i < length; ++i) {
                piece.Sequence[i] = static_cast<std::uint8_t>(pattern_[pos + i]);
            }
        } else {
            piece.Kind = mpLiteral;
            piece.Literal = Folded(pattern_[pos]);
        }
        Add(piece, pos + length);
        return pos + length;
    }

    // Reads a set whose "[" stood just before pos; returns the position after its "]".
    std::size_t ReadSet(std::size_t pos) {
        TMaskPiece piece{.Kind = mpCharSet};
        if (pos < pattern_.size() && pattern_[pos] == '!') {
            piece.Negated = true;
            ++pos;
        }
        bool haveLast = false;
        std::uint8_t last = 0;
        for (;;) {
            // A set left open is reported one past the end of the pattern.
            if (pos >= pattern_.size()) RaiseInvalidMask(pattern_, pattern_.size() + 1);
            const char c = pattern_[pos];
            if (c == ']') break;
            const std::size_t length = utf8::CharLength(pattern_, pos);
            if (length > 1) {
                pos += length;  // a multi-byte character never belongs to a set
            } else if (c == '-') {
                // A "-" with no single-byte character before it in the set, such as "[-a]" or
                // "[!-a]", is rejected.
                if (!haveLast) RaiseInvalidMask(pattern_, pos + 1);
                if (pos + 1 >= pattern_.size()) RaiseInvalidMask(pattern_, pattern_.size() + 1);
                // The character after "-", whatever it is, ends the range; of a multi-byte
                // character its first byte counts.
                const std::uint8_t upper = Folded(pattern_[pos + 1]);
                // "[a-c]" adds 'A' through 'C' (65 to 67); if the upper byte is below the lower
                // one, nothing is added. An unsigned counter keeps the loop from wrapping when the
                // upper byte is 255.
                for (unsigned value = last; value <= upper; ++value) {
                    AddToSet(piece, static_cast<std::uint8_t>(value));
                }
                // Steps over the "-" and the whole character that ends the range.
                pos += 1 + utf8::CharLength(pattern_, pos + 1);
            } else {
                last = Folded(c);
                haveLast = true;
                AddToSet(piece, last);
                ++pos;
            }
        }
        // A set with nothing but multi-byte characters or reversed ranges is rejected at its "]".
        if (SetIsEmpty(piece)) RaiseInvalidMask(pattern_, pos + 1);
        Add(piece, pos + 1);
        return pos + 1;
    }

    std::string_view pattern_;
    std::vector<TMaskPiece> pieces_;
    bool scanPending_ = false;
    int scanAheadCount_ = 0;
    std::size_t limitErrorPosition_ = 0;
};

}  // namespace

std::vector<TMaskPiece> CompileMaskPattern(std::string_view pattern) {
    return PatternCompiler(pattern).Run();
}
