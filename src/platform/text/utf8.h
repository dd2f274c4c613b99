#pragma once

// UTF-8 as the program's code page. A "character" is a valid UTF-8 sequence, or a single byte
// that does not start one (a stray continuation byte, a truncated or overlong sequence): such a
// byte is a character of its own, so that names with broken encodings stay usable byte for byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Length in bytes of the character that starts at text[pos]: 2 to 4 for a valid multi-byte
// sequence, otherwise 1. pos must be below text.size().
inline std::size_t CharLength(std::string_view text, std::size_t pos) noexcept;

// Same as CharLength for a byte of 0x80 or above (the slow path, kept out of line).
std::size_t MultiByteLength(const unsigned char* p, std::size_t remaining) noexcept;

bool IsValid(std::string_view text) noexcept;

// Number of characters in the text, by the rule above.
std::size_t CharCount(std::string_view text) noexcept;

// Reads the bytes as Windows-1252 and returns them as UTF-8. The five codes that Windows-1252
// leaves undefined map to the C1 control characters of the same number.
std::string FromWindows1252(std::string_view bytes);

// Appends the code point as UTF-8. Returns false (and appends nothing) for a surrogate or a value
// beyond U+10FFFF.
bool AppendCodePoint(std::string& out, char32_t codePoint);

inline std::size_t CharLength(std::string_view text, std::size_t pos) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    return *p < 0x80 ? 1 : MultiByteLength(p, text.size() - pos);
}

// The code point of the character at text[pos] whose length CharLength gave; U+FFFD for a byte
// that starts no character.
inline char32_t CodePointAt(std::string_view text, std::size_t pos, std::size_t length) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    switch (length) {
        case 1: return *p < 0x80 ? *p : 0xFFFD;
        case 2: return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        case 3: return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        default:
            return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
                   (p[3] & 0x3F);
    }
}

}  // namespace utf8

namespace utf8 {

// The text with every byte that starts no valid character replaced by U+FFFD, for display.
std::string Sanitized(std::string_view text);

// A control character, or an invisible character that steers the direction or the joining of
// the text around it.
bool IsControlOrSteering(char32_t c) noexcept;

// Sanitized, and with every control character and every invisible character that steers the
// direction or the joining of text written as "\uXXXX" ("\UXXXXXXXX" beyond U+FFFF): a text
// from outside shown in a sentence can then neither reorder nor hide the words around it.
std::string WithControlsEscaped(std::string_view text);

// The longest start of the text of at most `bytes` bytes that does not split a character.
std::string CutAtCharacter(std::string_view text, std::size_t bytes);

}  // namespace utf8
