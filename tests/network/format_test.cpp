/*
 * Checks the text NetworkMonitor produces for speeds and sizes, mainly at the borders between
 * units.
 */
#include "engines/network/network_monitor.h"

#include <gtest/gtest.h>

using quiva::NetworkMonitor;

TEST(NetworkFormat, SpeedText) {
    // The unit is picked before rounding: 1023.96 is below 1024, so it stays in B/s and prints as
    // 1024.0. Negative values stay in B/s.
    const std::pair<double, const char*> cases[] = {
        {0, "0.0 B/s"},           {512, "512.0 B/s"},        {1023.96, "1024.0 B/s"},
        {1024, "1.0 KB/s"},       {1536, "1.5 KB/s"},        {1048575, "1024.0 KB/s"},
        {1048576, "1.0 MB/s"},    {123456789, "117.7 MB/s"}, {-2048, "-2048.0 B/s"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(NetworkMonitor::format_speed(value), text) << value;
}

TEST(NetworkFormat, SizeTextHasOneDecimalAndStopsAtGB) {
    // GB is the largest unit, so 2^50 bytes gives 2^50 / 2^30 = 1048576.0 GB.
    const std::pair<double, const char*> cases[] = {
        {0, "0.0 B"},           {1023, "1023.0 B"},      {1536, "1.5 KB"},
        {1048576, "1.0 MB"},    {1073741824, "1.0 GB"},  {1000000000000, "931.3 GB"},
        {1125899906842624.0, "1048576.0 GB"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(NetworkMonitor::format_size(value), text) << value;
}
