/*
 * Checks how many threads the analyzer picks from a processor count and a load figure. The first
 * test calls the pure function directly; the other two build a DiskAnalyzer on a fake stats source
 * and capture stdout around the constructor, so the choice and its message must both happen there.
 */
#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyzerWorkerCount, FollowsTheTableOfProcessorsAndLoad) {
    // processors, load 30 to 60, below 30, above 60
    const int table[][4] = {{1, 4, 2, 4},    {2, 4, 4, 4},    {4, 4, 5, 4},    {8, 6, 7, 4},
                            {12, 9, 11, 5},  {16, 12, 15, 7}, {24, 19, 24, 11}, {32, 25, 32, 15}};
    for (const auto& row : table) {
        // Loads 45, 10 and 75 stand for the three bands. The checks at 30 and 60 expect the middle
        // column, so both bounds belong to that band.
        EXPECT_EQ(quiva::analyzer_worker_count(row[0], 45), row[1]) << row[0];
        EXPECT_EQ(quiva::analyzer_worker_count(row[0], 10), row[2]) << row[0];
        EXPECT_EQ(quiva::analyzer_worker_count(row[0], 75), row[3]) << row[0];
        // The bounds themselves change nothing.
        EXPECT_EQ(quiva::analyzer_worker_count(row[0], 30), row[1]) << row[0];
        EXPECT_EQ(quiva::analyzer_worker_count(row[0], 60), row[1]) << row[0];
    }
}

TEST(AnalyzerWorkerCount, SamplesTheLoadForAThirdOfASecondAndSaysSo) {
    auto stats = std::make_shared<FakeSystemStats>(4, 12.5);
    quiva::DiskAnalyzer::Options options;
    options.stats = stats;
    testing::internal::CaptureStdout();
    quiva::DiskAnalyzer analyzer({}, options);
    const std::string console = testing::internal::GetCapturedStdout();
    // Four processors at 12.5 fall in the column below 30, hence 5.
    EXPECT_EQ(analyzer.worker_threads(), 5);
    EXPECT_DOUBLE_EQ(stats->last_interval, 0.3);
    EXPECT_EQ(console, "系统CPU核心数: 4, 当前负载: 12.5%, 使用线程数: 5\n");
    EXPECT_DOUBLE_EQ(analyzer.max_scan_time(), 25.0);
}

TEST(AnalyzerWorkerCount, AFailingFacilityGivesEightSilently) {
    quiva::DiskAnalyzer::Options options;
    options.stats = std::make_shared<FakeSystemStats>(4, 10.0, /*fail=*/true);
    testing::internal::CaptureStdout();
    quiva::DiskAnalyzer analyzer({}, options);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // With these readings a working source would give 5, so 8 shows that the fallback was used.
    EXPECT_EQ(analyzer.worker_threads(), 8);
}

}  // namespace
