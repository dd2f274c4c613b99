#pragma once

// The status bar's texts: counts with sizes in powers of 1024 (gb, mb, kb, b, or none when there
// is nothing to weigh), the group part, and the free space of a volume. Numbers carry two
// decimals with the locale's decimal separator and never a thousands separator.

#include <QLocale>
#include <cstdint>
#include <string>

// "12 objects (3.20mb)"
std::string ObjectsText(int count, std::int64_t bytes, const QLocale& locale);
// " in 1 group", " in 3 groups" (also for none)
std::string GroupsText(int groups);
// "2 selected (1.50kb) of " (ends in a blank: the objects text follows)
std::string SelectionText(int count, std::int64_t bytes, const QLocale& locale);
// "home 12.34gb free", "home full" when nothing is free, nothing when the volume cannot be read
std::string DiskFreeText(const std::string& volume, std::int64_t bytes, const QLocale& locale);
