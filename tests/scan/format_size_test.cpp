/*
 * Fixes the exact text of byte counts: a value is divided by a power of 1024, rounded to two
 * decimals, and loses its second decimal when that is zero.
 */
#include "engines/scan/format_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// In the 1048575 row rounding comes after the unit is chosen: 1048575 / 1024 is 1023.999, which
// rounds to 1024.0 and stays in KB.
TEST(FormatSize, WorkedExamplesGiveExactTexts) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 B"},
        {1, "1.0 B"},
        {5, "5.0 B"},
        {1023, "1023.0 B"},
        {1024, "1.0 KB"},
        {1025, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1500000, "1.43 MB"},
        {123456789, "117.74 MB"},
        {1000000000, "953.67 MB"},
        {1073741824, "1.0 GB"},
        {1000000000000ULL, "931.32 GB"},
        {1099511627775ULL, "1024.0 GB"},
        {1099511627776ULL, "1.0 TB"},
        {1125899906842623ULL, "1.0 PB"},
        {1152921504606846976ULL, "1024.0 PB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(quiva::format_size(bytes), text) << bytes;
}

TEST(FormatSize, RoundsTiesToEvenAndKeepsPetabytesAboveTheScale) {
    // 1.125 KB and 1.375 KB are exact binary values: ties go to the even digit.
    EXPECT_EQ(quiva::format_size(1152), "1.12 KB");
    EXPECT_EQ(quiva::format_size(1408), "1.38 KB");
    EXPECT_EQ(quiva::format_size(2560), "2.5 KB");
    // 2^64 / 2^50 is 16384: PB is kept as the unit even for the largest count.
    EXPECT_EQ(quiva::format_size(UINT64_MAX), "16384.0 PB");
}
