/*
 * Builds the status bar's texts from printf-style patterns. SizedText picks a pattern by checking
 * the byte count against 1024³, 1024² and 1024, largest first, and fills it with the leading word
 * and the size. The size is scaled to two decimals, or printed whole below 1024. Counts of zero or
 * less use the pattern with no size. The objects, selection and free-space texts share this path
 * and differ only in their patterns.
 */
#include "window/status_texts.h"

#include <cstdio>

#include "platform/text/format.h"

namespace {

// Steps of 1024: 1536 bytes falls in the kilo tier and shows as 1.50kb.
constexpr std::int64_t kKilo = 1024;
constexpr std::int64_t kMega = kKilo * 1024;
constexpr std::int64_t kGiga = kMega * 1024;

// The patterns of one kind of text, one per size tier.
struct SizeForms {
    const char* giga;
    const char* mega;
    const char* kilo;
    const char* bytes;
    const char* none;
};

constexpr SizeForms kObjects = {"%s objects (%sgb)", "%s objects (%smb)", "%s objects (%skb)", "%s objects (%sb)",
                                "%s objects"};
constexpr SizeForms kSelection = {"%s selected (%sgb) of ", "%s selected (%smb) of ", "%s selected (%skb) of ",
                                  "%s selected (%sb) of ", "%s selected of "};
constexpr SizeForms kDiskFree = {"%s %sgb free", "%s %smb free", "%s %skb free", "%s %sb free", "%s full"};

// Digits stay ASCII whatever the locale: only the separator is the user's.
std::string TwoDecimals(double value, const QLocale& locale) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    // Only the decimal point is swapped for the locale's: 3.20 becomes 3,20 where the separator is
    // a comma.
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, locale.decimalPoint().toStdString());
    }
    return text;
}

std::string SizedText(const SizeForms& forms, const std::string& first, std::int64_t bytes, const QLocale& locale) {
    const auto scaled = [&](std::int64_t unit) {
        return TwoDecimals(static_cast<double>(bytes) / static_cast<double>(unit), locale);
    };
    // 3355443 bytes reaches kMega, and 3355443 / 1048576 rounds to 3.20, giving "12 objects
    // (3.20mb)".
    if (bytes >= kGiga) return Format(forms.giga, {first, scaled(kGiga)});
    if (bytes >= kMega) return Format(forms.mega, {first, scaled(kMega)});
    if (bytes >= kKilo) return Format(forms.kilo, {first, scaled(kKilo)});
    // Below 1024 the exact count is shown without decimals. Zero falls through to the sizeless
    // pattern, such as "home full".
    if (bytes >= 1) return Format(forms.bytes, {first, std::to_string(bytes)});
    return Format(forms.none, {first});
}

}  // namespace

std::string ObjectsText(int count, std::int64_t bytes, const QLocale& locale) {
    return SizedText(kObjects, std::to_string(count), bytes, locale);
}

// Only exactly one takes the singular, so zero reads " in 0 groups".
std::string GroupsText(int groups) { return Format(groups == 1 ? " in %d group" : " in %d groups", {groups}); }

std::string SelectionText(int count, std::int64_t bytes, const QLocale& locale) {
    return SizedText(kSelection, std::to_string(count), bytes, locale);
}

std::string DiskFreeText(const std::string& volume, std::int64_t bytes, const QLocale& locale) {
    // A negative count yields an empty text, so "full" appears only for zero.
    if (bytes < 0) return {};
    return SizedText(kDiskFree, volume, bytes, locale);
}
