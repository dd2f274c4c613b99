#include "platform/framework/shortcut.h"

#include <QKeyEvent>
#include <array>
#include <utility>

#include "platform/framework/input.h"
#include "platform/text/ascii.h"

namespace {

constexpr std::array<std::pair<int, std::string_view>, 31> kNamedKeys = {{
    {0x08, "BkSp"},  {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},   {0x20, "Space"},
    {0x21, "PgUp"},  {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},
    {0x26, "Up"},    {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},   {0x2E, "Del"},
    {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6F, "Num /"}, {0x6E, "Num Del"},
    // The punctuation keys, by the character they type without Shift on a US keyboard.
    {0xBA, ";"},     {0xBB, "="},     {0xBC, ","},     {0xBD, "-"},     {0xBE, "."},
    {0xBF, "/"},     {0xC0, "`"},     {0xDB, "["},     {0xDC, "\\"},    {0xDD, "]"},
    {0xDE, "'"},
}};

// Qt reports a punctuation key by the character it types, so the shifted character names the same
// key as the plain one (US keyboard positions).
constexpr std::array<std::pair<int, int>, 32> kPunctuationKeys = {{
    {Qt::Key_Semicolon, 0xBA},    {Qt::Key_Colon, 0xBA},       {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},         {Qt::Key_Comma, 0xBC},       {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},        {Qt::Key_Underscore, 0xBD},  {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},      {Qt::Key_Slash, 0xBF},       {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},    {Qt::Key_AsciiTilde, 0xC0},  {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},    {Qt::Key_Backslash, 0xDC},   {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD},  {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},     {Qt::Key_Exclam, '1'},       {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},    {Qt::Key_Dollar, '4'},       {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},   {Qt::Key_Ampersand, '7'},    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},     {Qt::Key_ParenRight, '0'},
}};

std::string KeyName(int key) {
    for (const auto& [code, name] : kNamedKeys) {
        if (code == key) return std::string(name);
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    // Appended rather than "literal" + string: GCC 12 warns falsely (-Wrestrict) on the latter at -O3.
    std::string text;
    if (key >= 0x60 && key <= 0x69) text.append("Num ").append(std::to_string(key - 0x60));
    if (key >= 0x70 && key <= 0x87) text.append("F").append(std::to_string(key - 0x70 + 1));
    return text;
}

int KeyNamed(std::string_view name) {
    for (int key = 1; key <= 0xFF; ++key) {
        const std::string known = KeyName(key);
        if (!known.empty() && ascii::EqualIgnoringCase(known, name)) return key;
    }
    return 0;
}

// Takes a modifier prefix off the front of the text, if there is one.
TShortCut TakeModifier(std::string_view& text) {
    static constexpr std::array<std::pair<std::string_view, TShortCut>, 4> kPrefixes = {
        {{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}, {"^", scCtrl}}};
    for (const auto& [prefix, flag] : kPrefixes) {
        // A lone "^" or "+" is a key name, not a prefix.
        if (text.size() > prefix.size() && ascii::EqualIgnoringCase(text.substr(0, prefix.size()), prefix)) {
            text.remove_prefix(prefix.size());
            return flag;
        }
    }
    return 0;
}

// The key number of a press, or 0 for a key the shortcuts cannot name. Qt numbers punctuation and
// accented letters by their character codes, which would otherwise read as other keys (an
// apostrophe as Right, a period as Del, a brace as F12).
int KeyNumberOf(const QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backtab) return 0x09;  // Shift+Tab arrives as its own key
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    if (keypad && (key == Qt::Key_Period || key == Qt::Key_Comma)) return 0x6E;
    const int code = KeyCodeOf(event);
    if (code != key) return code;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Space) {
        return code;
    }
    for (const auto& [qtKey, number] : kPunctuationKeys) {
        if (qtKey == key) return number;
    }
    return 0;
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
    const std::string name = KeyName(shortCut & kKeyMask);
    if (name.empty()) return {};
    std::string text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + name;
}

TShortCut TextToShortCut(std::string_view text) {
    TShortCut modifiers = 0;
    for (TShortCut flag = TakeModifier(text); flag != 0; flag = TakeModifier(text)) modifiers |= flag;
    const int key = KeyNamed(text);
    return key == 0 ? 0 : ShortCut(key, modifiers);
}

TShortCut ShortCutOf(const QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) return 0;
    const int code = KeyNumberOf(event);
    if (code <= 0 || code > kKeyMask) return 0;
    TShortCut modifiers = 0;
    if ((event->modifiers() & Qt::ShiftModifier) || key == Qt::Key_Backtab) modifiers |= scShift;
    if (event->modifiers() & Qt::ControlModifier) modifiers |= scCtrl;
    if (event->modifiers() & Qt::AltModifier) modifiers |= scAlt;
    return ShortCut(code, modifiers);
}
