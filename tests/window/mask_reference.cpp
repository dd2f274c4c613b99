/*
 * Decides whether a name matches a compiled list of mask pieces by trying each piece in turn and
 * backtracking through saved resume points. Run tries from the start, then replays saved points
 * from the most recent first. Try walks the pieces from one name position, saving a point at each
 * scanning piece's hit. Fits tests one piece against one character and counts every step.
 * ReferenceMatches runs one search and reports how many steps it took.
 */
#include "window/mask_reference.h"

#include <cstring>
#include <stdexcept>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace {

// A saved restart: the byte offset just past a scan's hit, and the index of the piece whose scan
// continues from there.
struct ResumePoint {
    std::size_t pos;
    std::size_t piece;
};

class ReferenceSearch {
public:
    ReferenceSearch(const std::vector<TMaskPiece>& pieces, std::string_view name, std::uint64_t limit)
        : pieces_(pieces), name_(name), limit_(limit) {}

    // With pieces A (scanning), B and the end piece, on "aab": the first try hits "a" at 0, saves
    // {1,0}, fails B at 1; the pop scans from 1, hits at 1, then B at 2 and the end at 3 fit.
    bool Run() {
        if (Try(0, 0)) return true;
        while (stackSize_ > 0) {
            const ResumePoint point = stack_[--stackSize_];
            if (Try(point.pos, point.piece)) return true;
        }
        return false;
    }

    std::uint64_t Steps() const { return steps_; }

private:
    // The last piece is the end piece, which fits only at the name's end and consumes nothing.
    bool IsEnd(std::size_t piece) const { return piece + 1 == pieces_.size(); }

    bool Fits(std::size_t index, std::size_t pos) {
        // Passing the limit throws, and nothing in the search catches it.
        if (++steps_ > limit_) throw std::runtime_error("step limit");
        if (IsEnd(index)) return pos == name_.size();
        if (pos >= name_.size()) return false;
        const TMaskPiece& piece = pieces_[index];
        const std::size_t length = utf8::CharLength(name_, pos);
        const auto folded = static_cast<std::uint8_t>(ascii::ToUpper(name_[pos]));
        switch (piece.Kind) {
            case mpLiteral: return length == 1 && folded == piece.Literal;
            case mpAnyChar: return true;
            // A multi-byte character is never in a set, so only a negated set takes it.
            case mpCharSet: return (length == 1 && piece.HasChar(folded)) != piece.Negated;
            case mpMultiByte:
                return length == piece.SequenceLength &&
                       std::memcmp(name_.data() + pos, piece.Sequence.data(), length) == 0;
        }
        return false;
    }

    bool Try(std::size_t pos, std::size_t index) {
        for (; index < pieces_.size(); ++index) {
            // The scan steps over whole characters, so it never stops inside one.
            if (pieces_[index].ScanAhead) {
                while (pos < name_.size() && !Fits(index, pos)) pos += utf8::CharLength(name_, pos);
                if (pos < name_.size()) {
                    if (stackSize_ == kStackRoom) throw std::logic_error("resume stack overflow");
                    stack_[stackSize_++] = {pos + utf8::CharLength(name_, pos), index};
                }
            }
            if (!Fits(index, pos)) return false;
            if (!IsEnd(index)) pos += utf8::CharLength(name_, pos);
        }
        return true;
    }

    // Room for 30 saved points; one more throws logic_error.
    static constexpr std::size_t kStackRoom = 30;
    const std::vector<TMaskPiece>& pieces_;
    std::string_view name_;
    std::uint64_t limit_;
    std::uint64_t steps_ = 0;
    ResumePoint stack_[kStackRoom]{};
    std::size_t stackSize_ = 0;
};

}  // namespace

bool ReferenceMatches(const std::vector<TMaskPiece>& pieces, std::string_view name, std::uint64_t* steps,
                      std::uint64_t stepLimit) {
    ReferenceSearch search(pieces, name, stepLimit);
    const bool result = search.Run();
    // Steps is written only when the search returns without throwing.
    if (steps != nullptr) *steps = search.Steps();
    return result;
}
