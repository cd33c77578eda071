/*
 * Checks the worker count at three levels: the plain function of processors and load, the wrapper
 * that reads both from a stats object, and the scan, which uses the wrapper unless it is given a
 * count.
 */
#include "scan_test_support.h"

#include <gtest/gtest.h>

TEST(WorkerCount, TableOfProcessorsAndLoad) {
    struct Row {
        int cpus, mid, low, high;
    };
    // The row {8, 5, 6, 4} reads: 8 processors give 5 workers at 45 percent load, 6 at 10 and 4 at
    // 90.
    const Row table[] = {{1, 4, 2, 4},    {2, 4, 4, 4},    {4, 4, 4, 4},     {8, 5, 6, 4},
                         {12, 8, 9, 4},   {16, 11, 13, 6}, {24, 16, 19, 9},  {32, 22, 26, 13}};
    for (const Row& r : table) {
        EXPECT_EQ(quiva::optimal_worker_count(r.cpus, 45), r.mid) << r.cpus;
        EXPECT_EQ(quiva::optimal_worker_count(r.cpus, 10), r.low) << r.cpus;
        EXPECT_EQ(quiva::optimal_worker_count(r.cpus, 90), r.high) << r.cpus;
        // Exactly 30 and exactly 60 change nothing.
        EXPECT_EQ(quiva::optimal_worker_count(r.cpus, 30), r.mid) << r.cpus;
        EXPECT_EQ(quiva::optimal_worker_count(r.cpus, 60), r.mid) << r.cpus;
    }
}

TEST(WorkerCount, SamplesTheLoadOnlyWhereItMattersAndFallsBackToEight) {
    scan_test::FakeStats stats;
    stats.logical = 1;
    stats.load = 10;
    EXPECT_EQ(quiva::calculate_optimal_workers(&stats), 2);
    EXPECT_EQ(stats.load_samples, 1);

    stats.logical = 2;
    EXPECT_EQ(quiva::calculate_optimal_workers(&stats), 4);
    EXPECT_EQ(stats.load_samples, 1);  // 2 processors give 4 at any load

    stats.logical = 16;
    stats.load = 75;
    EXPECT_EQ(quiva::calculate_optimal_workers(&stats), 6);

    stats.logical = 0;
    EXPECT_EQ(quiva::calculate_optimal_workers(&stats), 8);
    // The load is still 75, where a working read of 8 processors would give 4, so the 8 expected
    // below can come only from the fallback.
    stats.logical = 8;
    stats.fail = true;
    EXPECT_EQ(quiva::calculate_optimal_workers(&stats), 8);
    EXPECT_EQ(quiva::calculate_optimal_workers(nullptr), 8);
}

TEST(WorkerCount, ScanTakesAGivenCountOrTheRule) {
    auto stats = std::make_shared<scan_test::FakeStats>();
    stats->logical = 24;
    stats->load = 50;
    quiva::ParallelScan::Options o;
    o.stats = stats;
    EXPECT_EQ(quiva::ParallelScan("/x", 0, o).max_workers, 16);
    EXPECT_EQ(quiva::ParallelScan("/x", 3, o).max_workers, 3);
}
