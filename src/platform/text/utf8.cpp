/*
 * Classifies and rewrites UTF-8 by the rule that a byte starting no valid sequence is a one-byte
 * character of its own. MultiByteLength decides each character's length; the scanning functions
 * step through text with it by way of CharLength, while the building ones encode code points with
 * AppendCodePoint.
 */
#include "platform/text/utf8.h"

#include <array>
#include <cstdio>

namespace utf8 {

namespace {

bool IsContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t MultiByteLength(const unsigned char* p, std::size_t remaining) noexcept {
    const unsigned char lead = p[0];
    std::size_t length = 0;
    // Allowed range of the second byte; it rules out overlong forms, surrogates and values
    // beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0x80..0xC1 (stray continuation bytes and the overlong leads C0 and C1) and 0xF5 and
    // above start nothing.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        // Example: ED A0 80 would encode the surrogate U+D800; its second byte A0 is above 9F, so
        // the lead counts as one broken byte.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    // A truncated sequence also gives 1. The range on the second byte already makes it a
    // continuation byte, so the loop checks from the third.
    if (remaining < length || p[1] < low || p[1] > high) return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(p[i])) return 1;
    }
    return length;
}

bool IsValid(std::string_view text) noexcept {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = CharLength(text, pos);
        // A byte of 0x80 or above that stands alone is exactly what makes text invalid.
        if (length == 1) return false;
        pos += length;
    }
    return true;
}

std::size_t CharCount(std::string_view text) noexcept {
    std::size_t count = 0;
    // Example: C3 A9 counts one, and a lone C3 also one.
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) ++count;
    return count;
}

std::string FromWindows1252(std::string_view bytes) {
    // Code points of 0x80..0x9F; the rest of the code page equals Latin-1.
    static constexpr std::array<char16_t, 32> kHighControls = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else if (byte < 0xA0) {
            // Every table entry and every byte A0..FF is a valid code point, so AppendCodePoint
            // never refuses here; byte E9 becomes U+00E9, the two bytes C3 A9.
            AppendCodePoint(out, kHighControls[byte - 0x80]);
        } else {
            AppendCodePoint(out, byte);
        }
    }
    return out;
}

bool AppendCodePoint(std::string& out, char32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return false;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        // Example: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return true;
}

}  // namespace utf8

namespace utf8 {

std::string Sanitized(std::string_view text) {
    if (IsValid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharLength(text, pos);
        if (length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) {
            // Only bytes of 0x80 or above can be broken; a single ASCII byte is valid and copied.
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
    return out;
}

bool IsControlOrSteering(char32_t c) noexcept {
    // Whatever this accepts must also be stopped by MayNeedEscape in shown_text.cpp, or ShownText
    // returns texts holding it unchanged; EscapeAt in shown_text_typed.cpp reads back only what
    // this accepts.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

std::string WithControlsEscaped(std::string_view text) {
    const std::string valid = Sanitized(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t pos = 0; pos < valid.size();) {
        const std::size_t length = CharLength(valid, pos);
        const std::string_view character(valid.data() + pos, length);
        // After Sanitized every character is a valid sequence, so this is its real code point.
        const char32_t c = CodePointAt(valid, pos, length);
        pos += length;
        if (!IsControlOrSteering(c)) {
            out.append(character);
            continue;
        }
        char escape[16];
        std::snprintf(escape, sizeof escape, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
        out += escape;
    }
    return out;
}

std::string CutAtCharacter(std::string_view text, std::size_t bytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + CharLength(text, end);
        // Example: "aé" (61 C3 A9) cut at 2 bytes gives "a", since é would end at byte 3.
        if (next > bytes) break;
        end = next;
    }
    return std::string(text.substr(0, end));
}

}  // namespace utf8
