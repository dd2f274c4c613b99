/*
 * Checks that Format fills printf-style placeholders in order without reading placeholders inside
 * a value. Placeholders with no matching value stay as written. A lone percent sign is kept, and
 * -7 skips %x to fill %d.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, FillsPlaceholdersWithValuesTakenAsTheyAre) {
    EXPECT_EQ(Format("'%s' is an invalid mask at (%d)", {"[%d%s", 3}), "'[%d%s' is an invalid mask at (3)");
    EXPECT_EQ(Format("%s %fgb free", {"/", 12.345}), "/ 12.35gb free");  // printf rounding
    EXPECT_EQ(Format("%.1f%%", {2.25}), "2.2%");
    EXPECT_EQ(Format("%d of %d", {5}), "5 of %d");  // a missing value leaves the placeholder
    EXPECT_EQ(Format("100%", {}), "100%");
    EXPECT_EQ(Format("%x %d", {-7}), "%x -7");
}

}  // namespace
