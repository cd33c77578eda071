/*
 * Checks how the number of listing threads follows what those threads are doing. The first tests
 * feed censuses straight into ListingConcurrency, which gathers a window of them before it moves
 * its target. The ThreadActivity tests cover the parsing of a thread's current system call and of
 * the processors' idle time. The remaining tests run whole walks and scans over a FakeListing that
 * makes up folders on demand, with a reader that gives every thread the same state, and so push
 * the pool up to the cap or down to the processor count, or check that a fixed count ignores it.
 */
#include "scan_test_support.h"

#include "engines/scan/listing_concurrency.h"
#include "engines/scan/tree_walk.h"
#include "platform/thread_activity.h"

#include <gtest/gtest.h>

#include <algorithm>

using quiva::ListingConcurrency;
using quiva::WorkerCensus;

namespace {

// One window of identical censuses and the target expected after it.
struct Window {
    WorkerCensus census;
    int target;
};

// Feeds each census for one full window and checks the target returned by the window's last call.
// The control is carried from window to window, so a row's listing count has to match the target
// that the window before it ended on.
int run_windows(ListingConcurrency& control, const std::vector<Window>& windows, const std::string& name) {
    int target = control.target();
    for (std::size_t w = 0; w < windows.size(); ++w) {
        for (int k = 0; k < ListingConcurrency::kCensusesPerDecision; ++k) target = control.observe(windows[w].census);
        EXPECT_EQ(target, windows[w].target) << name << ", window " << w;
    }
    return target;
}

}  // namespace

TEST(ListingConcurrency, DecisionsOnRecordedCensuses) {
    // listing, known, blocked, queued
    const WorkerCensus cpu_bound{4, 4, 0, 500};
    // Growth adds one thread per blocked one, held to the queue and the cap: 4 blocked of 4 gives
    // 8, with 3 folders queued 7, and 40 of 40 gives 64 instead of 80. With 3 of 8 blocked the
    // count holds. With few or none blocked it drops by a quarter, rounded down but at least one:
    // 16, 12, 9, 7, 6, 5, 4.
    const struct {
        const char* name;
        int start;
        std::vector<Window> windows;
    } cases[] = {
        {"CPU-bound stays", 4, {{cpu_bound, 4}, {cpu_bound, 4}, {{4, 4, 1, 500}, 4}}},
        {"all blocked: one more thread per blocked one", 4, {{{4, 4, 4, 500}, 8}, {{8, 8, 8, 500}, 16}}},
        {"half blocked grows by half", 4, {{{4, 4, 2, 500}, 6}}},
        {"between the shares the count holds", 8, {{{8, 8, 3, 500}, 8}}},
        {"no more threads than folders waiting", 4, {{{4, 4, 4, 3}, 7}, {{7, 7, 7, 0}, 7}}},
        {"the cap holds", 40, {{{40, 40, 40, 5000}, 64}, {{64, 64, 64, 5000}, 64}}},
        {"activity unknown: the count holds", 4, {{{4, 0, 0, 500}, 4}, {{4, 0, 0, 500}, 4}}},
        {"gives threads back down to the start when CPU-bound",
         4,
         {{{4, 4, 4, 500}, 8},
          {{8, 8, 8, 500}, 16},
          {{16, 16, 0, 500}, 12},
          {{12, 12, 1, 500}, 9},
          {{9, 9, 0, 500}, 7},
          {{7, 7, 0, 500}, 6},
          {{6, 6, 0, 500}, 5},
          {{5, 5, 0, 500}, 4},
          {{4, 4, 0, 500}, 4}}},
        {"a count of 0 or past the cap starts within bounds", 0, {{{1, 1, 0, 5}, 1}}},
        {"a start above the cap is the cap", 100, {{{64, 64, 64, 500}, 64}}},
        // listing, known, blocked, queued, idle share of the machine's processors
        {"idle processors while folders wait grow the count, as many again as would fill them",
         4,
         {{{4, 4, 0, 500, 0.25}, 6}, {{6, 6, 0, 500, 0.25}, 9}}},
        {"idle processors with no folder waiting hold", 4, {{{4, 4, 0, 0, 0.9}, 4}}},
        {"busy processors hold, whoever keeps them busy", 4, {{{4, 4, 0, 500, 0.0}, 4}, {{4, 4, 1, 500, 0.08}, 4}}},
        {"idle share alone decides where threads cannot be read (Windows)", 4, {{{4, 0, 0, 500, 0.5}, 8}}},
        {"some idle share keeps grown threads; none gives them back",
         4,
         {{{4, 4, 0, 500, 0.5}, 8}, {{8, 8, 0, 500, 0.08}, 8}, {{8, 8, 0, 500, 0.01}, 6}}},
    };
    for (const auto& c : cases) {
        ListingConcurrency control(c.start);
        run_windows(control, c.windows, c.name);
    }
}

TEST(ListingConcurrency, CpuBoundListingGivesThreadsBackBelowTheStartDownToTheFloor) {
    // A start of 4 on 2 processors: CPU-bound, two threads are enough.
    ListingConcurrency control(4, quiva::kMaxListingWorkers, 2);
    // The third constructor argument is the floor. From 4 the count goes to 3, then 2, and stays
    // there though listing is still CPU-bound; with no floor given, the table above stops at the
    // start of 4.
    run_windows(control, {{{4, 4, 0, 500, 0.0}, 3}, {{3, 3, 0, 500, 0.01}, 2}, {{2, 2, 0, 500, 0.02}, 2}}, "floor 2");
    // Blocked again: it grows as from any count.
    run_windows(control, {{{2, 2, 2, 500}, 4}}, "blocked after the floor");
    // A floor above the start is the start.
    ListingConcurrency above(2, quiva::kMaxListingWorkers, 8);
    run_windows(above, {{{2, 2, 0, 500, 0.0}, 2}}, "floor above the start");
}

TEST(ListingConcurrency, DecidesOnlyAtTheEndOfAWindow) {
    ListingConcurrency control(4);
    const WorkerCensus blocked{4, 4, 4, 500};
    // The loop ends one census short of a window, so the target has to stay at 4; the next call
    // completes the window and decides 4 + 4 = 8.
    for (int k = 1; k < ListingConcurrency::kCensusesPerDecision; ++k) EXPECT_EQ(control.observe(blocked), 4) << k;
    EXPECT_EQ(control.observe(blocked), 8);
    // One census of a shallow queue in the window holds growth to what waited all along.
    for (int k = 1; k < ListingConcurrency::kCensusesPerDecision; ++k) control.observe({8, 8, 8, 500});
    // 8 blocked threads would ask for 8 more, but the smallest queue seen in the window is 2, so
    // the target is 8 + 2 = 10.
    EXPECT_EQ(control.observe({8, 8, 8, 2}), 10);
}

TEST(ThreadActivity, FromTheCallAThreadSleepsIn) {
    using quiva::ThreadActivity;
    // The text's leading number has to match one of these as a whole: 217 is blocked, 2170 is only
    // waiting, and 21x, which isn't a number, is unknown.
    const std::vector<long> file_calls{257, 217};
    const struct {
        const char* text;
        ThreadActivity expected;
    } cases[] = {
        {"running\n", ThreadActivity::running},
        {"217 0x3 0x7ffd 0x8000 0x0 0x0 0x0 0x7ffd 0x7f12\n", ThreadActivity::blocked},
        {"257 0xffffff9c 0x55 0x90800 0x0 0x0 0x0 0x7ffd 0x7f12", ThreadActivity::blocked},
        {"202 0x55 0x80 0x2 0x0 0x0 0x0 0x7ffd 0x7f12\n", ThreadActivity::waiting},  // a lock
        {"-1 0x7ffd 0x7f12\n", ThreadActivity::waiting},
        {"2170 0x3\n", ThreadActivity::waiting},
        {"21x 0x3\n", ThreadActivity::unknown},
        {"", ThreadActivity::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(quiva::thread_activity_from_syscall(c.text, file_calls), c.expected) << c.text;
}

TEST(ThreadActivity, IdleShareBetweenTwoProcessorReadings) {
    // The fields are running totals, so a share comes from differences. Here the total is 10000
    // and idle plus iowait 8500; in the first row they reach 10400 and 8600, so the share is 100 /
    // 400 = 0.25. Without usable readings the answer is -1, which can't be mistaken for the 0.0 of
    // busy processors.
    const std::string start = "cpu  1000 0 500 8000 500 0 0 0 0 0\ncpu0 1 2 3 4 5\n";
    const struct {
        const char* name;
        std::string before, after;
        double expected;
    } cases[] = {
        {"a quarter idle, iowait counted as idle", start, "cpu  1200 0 600 8050 550 0 0 0 0 0\n", 0.25},
        {"all busy", start, "cpu  1600 0 900 8000 500 0 0 0 0 0\n", 0.0},
        {"four fields only (no iowait): unknown", "cpu  1 2 3 4\n", "cpu  2 3 4 5\n", -1.0},
        {"no time passed", start, start, -1.0},
        {"a first reading", "", start, -1.0},
        {"not the aggregate line", "cpu0 1 2 3 4 5\n", "cpu0 2 3 4 5 6\n", -1.0},
        {"idle time going back", start, "cpu  1600 0 900 7000 500 0 0 0 0 0\n", -1.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(quiva::idle_share_between(c.before, c.after), c.expected) << c.name;
}

namespace {

// Every thread looked at is waiting on the device.
class AllBlocked : public quiva::ThreadActivityReader {
public:
    quiva::ThreadActivity read(quiva::ThreadId) override { return quiva::ThreadActivity::blocked; }
};

// Every thread looked at is on a processor, and none is left idle: listing is CPU-bound.
class AllRunning : public quiva::ThreadActivityReader {
public:
    quiva::ThreadActivity read(quiva::ThreadId) override { return quiva::ThreadActivity::running; }
    // 0.0 is a real reading, unlike the -1 of an unknown share, so it counts as evidence that no
    // processor is free.
    double idle_share() override { return 0.0; }
};

// Every folder holds four more, without end: the walk never drains by itself.
std::shared_ptr<scan_test::FakeListing> endless_tree(std::chrono::milliseconds per_listing) {
    auto listing = std::make_shared<scan_test::FakeListing>();
    listing->delay_per_listing = per_listing;
    // Entries are made up at each call, with no stored tree, so the walk can go down without
    // bound; four subfolders per listing keep the queue deep enough not to hold growth back.
    listing->generated = [](const std::string&) {
        return std::vector<scan_test::FakeListing::Entry>{
            {"a", true, 0}, {"b", true, 0}, {"c", true, 0}, {"d", true, 0}, {"f", false, 10}};
    };
    return listing;
}

std::shared_ptr<quiva::TreeWalk> adaptive_walk(std::shared_ptr<scan_test::FakeListing> listing) {
    quiva::WalkSettings settings;
    settings.listing = std::move(listing);
    settings.rules = quiva::linux_path_rules();
    settings.adaptive = true;
    settings.activity = std::make_shared<AllBlocked>();
    settings.census_interval = std::chrono::milliseconds(1);
    return quiva::TreeWalk::create("/endless", std::move(settings));
}

// Polls `done` for up to `bound` (generous: the machine may be busy).
template <typename Done>
bool eventually(Done done, std::chrono::seconds bound = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    // The condition is looked at before the clock, so it gets at least one try, and false means
    // only that the time ran out.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(ListingConcurrency, BlockedWorkersGrowThePoolToTheCapAndAStopEndsEveryThread) {
    auto walk = adaptive_walk(endless_tree(std::chrono::milliseconds(2)));
    walk->start(2);
    // With all threads blocked and a deep queue the count can double with each window: 2, 4, 8,
    // 16, 32, 64.
    ASSERT_TRUE(eventually([&] { return walk->workers_started() == quiva::kMaxListingWorkers; }))
        << walk->workers_started();
    EXPECT_FALSE(walk->progress().ended);
    walk->stop();
    // Each thread notices the stop between two folders or within one census interval.
    EXPECT_TRUE(eventually([&] { return walk->threads_running() == 0; }, std::chrono::seconds(10)))
        << walk->threads_running();
    EXPECT_TRUE(walk->wait(std::chrono::milliseconds(0)));
    walk->join(std::nullopt);
    walk->close();
    // Counts the threads ever started, so it stays at the cap after they have ended.
    EXPECT_EQ(walk->workers_started(), quiva::kMaxListingWorkers);
    EXPECT_TRUE(walk->incomplete());
}

TEST(ListingConcurrency, ThreadsOverALoweredTargetListNothing) {
    // Endless, but each folder's first subfolder (the one its lister keeps) is
    // empty, so every thread soon asks the queue for work again.
    auto listing = std::make_shared<scan_test::FakeListing>();
    listing->delay_per_listing = std::chrono::milliseconds(1);
    listing->generated = [](const std::string& path) {
        if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/a") == 0) {
            return std::vector<scan_test::FakeListing::Entry>{{"f", false, 1}};
        }
        return std::vector<scan_test::FakeListing::Entry>{{"a", true, 0}, {"b", true, 0}, {"c", true, 0}};
    };
    quiva::WalkSettings settings;
    settings.listing = listing;
    settings.rules = quiva::linux_path_rules();
    settings.adaptive = true;
    settings.activity = std::make_shared<AllRunning>();
    settings.census_interval = std::chrono::milliseconds(1);
    auto walk = quiva::TreeWalk::create("/endless", std::move(settings));
    // CPU-bound listing gives threads back down to the processor count.
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (processors >= quiva::kMaxListingWorkers) GTEST_SKIP() << "no count above the processors to give back";
    // The start has to lie above the floor for there to be anything to give back: 6 processors
    // start with 12 threads, which go down by way of 9 and 7 to 6.
    const int start = std::min(quiva::kMaxListingWorkers, processors + 6);
    walk->start(start);
    ASSERT_TRUE(eventually([&] { return walk->listing_target() < start; })) << walk->listing_target();
    ASSERT_TRUE(eventually([&] { return walk->listing_target() == processors; })) << walk->listing_target();
    const int before = listing->listings.load();
    // A thread may still be inside a folder when the target drops. Fifty more listings give the
    // surplus threads time to finish theirs, before the peak is reset and measured over the next
    // 300.
    ASSERT_TRUE(eventually([&] { return listing->listings.load() > before + 50; }));
    listing->most_at_once = 0;
    const int from = listing->listings.load();
    ASSERT_TRUE(eventually([&] { return listing->listings.load() > from + 300; }));
    EXPECT_LE(listing->most_at_once.load(), processors);
    EXPECT_EQ(walk->workers_started(), start);
    walk->stop();
    walk->join(std::nullopt);
    EXPECT_EQ(walk->threads_running(), 0);
}

TEST(ListingConcurrency, AFixedCountNeverGrows) {
    auto listing = endless_tree(std::chrono::milliseconds(2));
    quiva::WalkSettings settings;
    settings.listing = listing;
    settings.rules = quiva::linux_path_rules();
    // Every thread reads as blocked, which would make an adaptive walk grow; adaptive isn't set
    // here, so the 3 threads have to stay 3.
    settings.activity = std::make_shared<AllBlocked>();
    settings.census_interval = std::chrono::milliseconds(1);
    auto walk = quiva::TreeWalk::create("/endless", std::move(settings));
    walk->start(3);
    ASSERT_TRUE(eventually([&] { return listing->listings.load() > 200; }));
    EXPECT_EQ(walk->workers_started(), 3);
    walk->stop();
    walk->join(std::nullopt);
    EXPECT_EQ(walk->threads_running(), 0);
}

TEST(ListingConcurrency, AnAdaptiveScanAddsUpLikeAFixedOne) {
    // A finite tree listed while the pool grows and shrinks gives the same totals.
    auto listing = std::make_shared<scan_test::FakeListing>();
    listing->delay_per_listing = std::chrono::milliseconds(5);
    listing->generated = [](const std::string& path) {
        std::vector<scan_test::FakeListing::Entry> entries{{"f", false, 3}};
        // The path's slashes give the depth: /t has 1, and folders with 5 get no subfolders, which
        // leaves five levels.
        if (std::count(path.begin(), path.end(), '/') < 5) {
            for (const char* name : {"a", "b", "c", "d"}) entries.push_back({name, true, 0});
        }
        return entries;
    };
    quiva::ParallelScan::Options options;
    options.listing = listing;
    options.rules = quiva::linux_path_rules();
    options.max_scan_time = 0;
    options.activity = std::make_shared<AllBlocked>();
    quiva::ParallelScan scan("/t", 0, options);
    const scan_test::Outcome out = scan_test::run_scan(scan);
    ASSERT_TRUE(out.tree);
    // 1 + 4 + 16 + 64 + 256 folders of one 3-byte file each.
    EXPECT_EQ(out.tree->size, 341u * 3);
    EXPECT_EQ(scan.counts().directories, 341u);
    // More threads started than max_workers shows that the pool grew during the scan; without
    // that, the right totals would prove nothing about a changing count.
    EXPECT_GT(scan.counts().workers_started, scan.max_workers);
    EXPECT_TRUE(scan.adaptive_workers);
}
