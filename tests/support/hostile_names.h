#pragma once

// Names that would act on the screen if shown as they are, each with the form it must be shown
// in: every character that steers the direction of the text or is a control written out.
struct HostileName {
    const char* real;   // UTF-8, as on disk
    const char* shown;  // UTF-8
};

inline constexpr HostileName kHostileNames[] = {
    {"rtl\xE2\x80\xAEtxt.exe", "rtl\\u202Etxt.exe"},      // override: would show as "rtlexe.txt"
    {"iso\xE2\x81\xA6late", "iso\\u2066late"},            // isolate
    {"two\nrows", "two\\u000Arows"},                      // newline: would take two rows
    {"ctl\x01x", "ctl\\u0001x"},                          // control character
    {"tab\tx", "tab\\u0009x"},
    {"mark\xE2\x80\x8Fx", "mark\\u200Fx"},                // right-to-left mark
    {"tag\xF3\xA0\x81\x81x", "tag\\U000E0041x"},          // tag character
};
