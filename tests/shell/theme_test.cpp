#include "widgets/theme.h"

#include <gtest/gtest.h>

TEST(Theme, ColoursAreLowerCaseHexAndAccentEqualsSuccess) {
    EXPECT_EQ(CYBERPUNK_COLORS["accent"], CYBERPUNK_COLORS["success"]);
    EXPECT_EQ(CYBERPUNK_COLORS["bg_primary"], "#0a0a0a");
    EXPECT_EQ(FONTS["mono_large"].pointSize(), 20);
    EXPECT_TRUE(FONTS["mono_large"].bold());
}
