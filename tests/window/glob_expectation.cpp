/*
 * Decides whether a name fits a wildcard pattern by cutting the name into UTF-8 characters and
 * running a table over its prefixes. Tokens turns the pattern into one token per literal
 * character, '?' or bracketed set, with ReadSet parsing the sets. Each token is marked when a '*'
 * came before it, and an end token is appended. ExpectedMaskMatch advances a row of flags token by
 * token, and a marked token may first skip any run of characters. ASCII letters match without
 * regard to case; other bytes and multi-byte characters match only exactly.
 */
#include "window/glob_expectation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Byte = std::uint8_t;

Byte At(std::string_view text, std::size_t pos) { return static_cast<Byte>(text[pos]); }

bool InRange(Byte byte, Byte low, Byte high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 sequence starting at pos (the table of the Unicode
// standard), or 1 for a byte that starts none.
std::size_t SequenceLength(std::string_view text, std::size_t pos) {
    const Byte lead = At(text, pos);
    // Bounds-checked, so a sequence cut short by the end of the text yields 1 instead of reading
    // past it.
    const auto continues = [&](std::size_t offset, Byte low, Byte high) {
        return pos + offset < text.size() && InRange(At(text, pos + offset), low, high);
    };
    std::size_t length = 1;
    Byte secondLow = 0x80;
    Byte secondHigh = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        // These narrowed second-byte ranges reject overlong and surrogate forms: after E0 the
        // second byte must be A0 to BF, so E0 80 80 counts as three one-byte pieces.
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 1;
    }
    if (!continues(1, secondLow, secondHigh)) return 1;
    for (std::size_t offset = 2; offset < length; ++offset) {
        if (!continues(offset, 0x80, 0xBF)) return 1;
    }
    return length;
}

// Every byte lands in exactly one piece: a valid sequence forms one piece and each stray byte
// forms its own.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = SequenceLength(text, pos);
        characters.push_back(text.substr(pos, length));
        pos += length;
    }
    return characters;
}

Byte Folded(Byte byte) { return byte >= 'a' && byte <= 'z' ? static_cast<Byte>(byte - 'a' + 'A') : byte; }

struct Token {
    enum Kind { Literal, AnyCharacter, Set, Sequence } kind = Literal;
    bool afterStar = false;
    Byte literal = 0;
    std::array<bool, 256> set{};
    bool negated = false;
    std::string_view sequence;

    // A multi-byte character never fits a Literal, and fits a Set only when the set is negated,
    // since single is false and false != negated; a Sequence compares raw bytes without folding.
    bool Fits(std::string_view character) const {
        const bool single = character.size() == 1;
        switch (kind) {
            case Literal: return single && Folded(At(character, 0)) == literal;
            case AnyCharacter: return true;
            case Set: return (single && set[Folded(At(character, 0))]) != negated;
            case Sequence: return character == sequence;
        }
        return false;
    }
};

// Reads the set whose "[" is at pos; moves pos past its "]". False for a bad set.
bool ReadSet(std::string_view pattern, std::size_t& pos, Token& token) {
    token.kind = Token::Set;
    ++pos;
    if (pos < pattern.size() && pattern[pos] == '!') {
        token.negated = true;
        ++pos;
    }
    std::optional<Byte> last;
    bool any = false;
    while (pos < pattern.size() && pattern[pos] != ']') {
        const std::size_t length = SequenceLength(pattern, pos);
        if (length > 1) {
            pos += length;  // a character of several bytes never belongs to a set
        } else if (pattern[pos] == '-') {
            if (!last || pos + 1 >= pattern.size()) return false;
            // The character after "-" ends the range, by its first byte when it has several.
            const Byte high = Folded(At(pattern, pos + 1));
            // Marks every byte from the last member up to the folded end, so 'a-c' marks A, B and
            // C; an end below the start marks nothing.
            for (unsigned byte = *last; byte <= static_cast<unsigned>(high); ++byte) {
                token.set[byte] = true;
                any = true;
            }
            pos += 1 + SequenceLength(pattern, pos + 1);
        } else {
            last = Folded(At(pattern, pos));
            token.set[*last] = true;
            any = true;
            ++pos;
        }
    }
    // An unclosed set or one with no single-byte member, such as '[]' or '[!]', is rejected.
    if (pos >= pattern.size() || !any) return false;
    ++pos;
    return true;
}

// Nothing for a bad pattern. The last token stands for the end of the name.
std::optional<std::vector<Token>> Tokens(std::string_view pattern) {
    std::vector<Token> tokens;
    bool star = false;
    int afterStars = 0;
    const auto add = [&](Token token) {
        token.afterStar = star;
        afterStars += star ? 1 : 0;
        star = false;
        tokens.push_back(token);
    };
    for (std::size_t pos = 0; pos < pattern.size();) {
        Token token;
        const char c = pattern[pos];
        if (c == '*') {
            star = true;
            ++pos;
            continue;
        }
        if (c == '?') {
            ++pos;
            if (star) continue;  // "*?" is "*"
            token.kind = Token::AnyCharacter;
        } else if (c == '[') {
            if (!ReadSet(pattern, pos, token)) return std::nullopt;
        } else if (const std::size_t length = SequenceLength(pattern, pos); length > 1) {
            token.kind = Token::Sequence;
            token.sequence = pattern.substr(pos, length);
            pos += length;
        } else {
            token.literal = Folded(At(pattern, pos));
            ++pos;
        }
        add(token);
    }
    // The end token keeps kind Literal but is never passed to Fits; only its afterStar flag is
    // read, telling whether the pattern ends in '*'.
    add(Token{});  // the end
    // More than 30 tokens that follow stars make the pattern invalid.
    if (afterStars > 30) return std::nullopt;
    return tokens;
}

}  // namespace

std::optional<bool> ExpectedMaskMatch(std::string_view pattern, std::string_view name) {
    const std::optional<std::vector<Token>> tokens = Tokens(pattern);
    if (!tokens) return std::nullopt;
    const std::vector<std::string_view> characters = Characters(name);
    const std::size_t count = characters.size();
    // fits[c]: the tokens so far can take exactly the first c characters.
    std::vector<bool> fits(count + 1, false);
    fits[0] = true;
    for (std::size_t t = 0; t + 1 < tokens->size(); ++t) {
        const Token& token = (*tokens)[t];
        if (token.afterStar) {
            // A token after a star may begin at any later position: this running OR sets fits[c]
            // when any of fits[0..c] is set.
            for (std::size_t c = 1; c <= count; ++c) fits[c] = fits[c] || fits[c - 1];
        }
        std::vector<bool> next(count + 1, false);
        // Example: pattern 'a*c' and name 'abc'. After 'a' fits is [0,1,0,0]; the star widens it
        // to [0,1,1,1]; 'c' fits only the third character, giving [0,0,0,1], so fits[3] is true.
        for (std::size_t c = 0; c < count; ++c) next[c + 1] = fits[c] && token.Fits(characters[c]);
        fits = std::move(next);
    }
    // A trailing star accepts the rest of the name, so any reachable position is a match.
    if (tokens->back().afterStar) return std::find(fits.begin(), fits.end(), true) != fits.end();
    return fits[count];
}
