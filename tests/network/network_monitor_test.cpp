#include "engines/network/network_monitor.h"
#include "fake_system_stats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace quiva;
using namespace std::chrono_literals;

namespace {

struct ScriptedClock {
    std::shared_ptr<double> now = std::make_shared<double>(0.0);
    NetworkMonitor::Clock clock() const {
        return [now = now] { return *now; };
    }
};

NetworkMonitor monitor_on(std::shared_ptr<FakeNetworkStats> stats, const ScriptedClock& clock) {
    return NetworkMonitor(stats, std::make_shared<FakeRunner>(), ping_command, clock.clock());
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

TEST(NetworkMonitor, StatsAreAllZeroBeforeTheFirstPass) {
    auto stats = std::make_shared<FakeNetworkStats>();
    stats->counters = [] { return NetIoCounters{5000, 7000, 1, 1}; };
    NetworkMonitor monitor(stats, std::make_shared<FakeRunner>());
    const NetworkStats s = monitor.get_current_stats();
    EXPECT_EQ(s.upload_speed, 0.0);
    EXPECT_EQ(s.download_speed, 0.0);
    EXPECT_EQ(s.ping, 0);
    EXPECT_EQ(s.total_upload, 0u);
    EXPECT_EQ(s.total_download, 0u);
    EXPECT_TRUE(s.connections.empty());
    EXPECT_FALSE(monitor.running);
    EXPECT_EQ(stats->counter_calls(), 0);  // construction starts nothing
}

TEST(NetworkMonitor, SpeedsAreDifferencesOverTheMeasuredIntervalAndNeverNegative) {
    auto stats = std::make_shared<FakeNetworkStats>();
    NetIoCounters now{1000, 2000, 0, 0};
    stats->counters = [&now] { return now; };
    ScriptedClock clock;
    *clock.now = 10.0;
    NetworkMonitor monitor = monitor_on(stats, clock);

    monitor._take_baseline();
    now = {1000 + 2048, 2000 + 4096, 0, 0};
    *clock.now = 12.0;
    monitor._sample_once();
    NetworkStats s = monitor.get_current_stats();
    EXPECT_DOUBLE_EQ(s.upload_speed, 1024.0);
    EXPECT_DOUBLE_EQ(s.download_speed, 2048.0);
    EXPECT_EQ(s.total_upload, 3048u);
    EXPECT_EQ(s.total_download, 6096u);

    // An interface went away: the sent counter falls by 2048 within half a second,
    // while 1000 bytes came in. The fallen counter gives 0, never a negative speed.
    now = {1000, 7096, 0, 0};
    *clock.now = 12.5;
    monitor._sample_once();
    s = monitor.get_current_stats();
    EXPECT_DOUBLE_EQ(s.upload_speed, 0.0);
    EXPECT_DOUBLE_EQ(s.download_speed, 2000.0);
    EXPECT_EQ(s.total_upload, 1000u);

    // No time passed: speeds and totals stay, but the new reading becomes the baseline.
    now = {999999, 999999, 0, 0};
    monitor._sample_once();
    s = monitor.get_current_stats();
    EXPECT_DOUBLE_EQ(s.upload_speed, 0.0);
    EXPECT_DOUBLE_EQ(s.download_speed, 2000.0);
    EXPECT_EQ(s.total_upload, 1000u);
    now = {999999 + 100, 999999 + 300, 0, 0};
    *clock.now = 13.5;
    monitor._sample_once();
    s = monitor.get_current_stats();
    EXPECT_DOUBLE_EQ(s.upload_speed, 100.0);
    EXPECT_DOUBLE_EQ(s.download_speed, 300.0);

    EXPECT_DOUBLE_EQ(monitor.get_speed_test().upload, 100.0);
    EXPECT_DOUBLE_EQ(monitor.get_speed_test().download, 300.0);
}

TEST(NetworkMonitor, FailedBaselineCountsFromConstructionAndFailedPassKeepsFigures) {
    auto stats = std::make_shared<FakeNetworkStats>();
    bool fail = true;
    NetIoCounters now{4000, 8000, 0, 0};
    stats->counters = [&]() -> Outcome<NetIoCounters> {
        if (fail) return Failure{"counters unavailable"};
        return now;
    };
    ScriptedClock clock;
    *clock.now = 100.0;
    NetworkMonitor monitor = monitor_on(stats, clock);
    monitor._take_baseline();  // silent
    fail = false;
    *clock.now = 104.0;
    monitor._sample_once();
    EXPECT_DOUBLE_EQ(monitor.get_current_stats().upload_speed, 1000.0);
    EXPECT_DOUBLE_EQ(monitor.get_current_stats().download_speed, 2000.0);

    fail = true;
    *clock.now = 105.0;
    testing::internal::CaptureStdout();
    monitor._sample_once();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "网络监控错误: counters unavailable\n");
    EXPECT_DOUBLE_EQ(monitor.get_current_stats().upload_speed, 1000.0);
    EXPECT_EQ(monitor.get_current_stats().total_download, 8000u);
}

TEST(NetworkMonitor, TwoStartsRunOneSamplingThreadAndStopEndsItAtOnce) {
    auto stats = std::make_shared<FakeNetworkStats>();
    auto monitor = std::make_unique<NetworkMonitor>(stats, std::make_shared<FakeRunner>());
    monitor->start_monitor();
    monitor->start_monitor();
    EXPECT_TRUE(monitor->running);
    // Baseline and first pass: two readings, then the loop sleeps a second.
    ASSERT_TRUE(wait_until([&] { return stats->counter_calls() >= 2; }));
    EXPECT_EQ(stats->counter_threads().size(), 1u);
    EXPECT_EQ(stats->counter_threads().count(std::this_thread::get_id()), 0u);

    monitor->stop_monitor();
    EXPECT_FALSE(monitor->running);
    const auto before = std::chrono::steady_clock::now();
    monitor.reset();  // joins the thread, which must not sit out its second
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
}

// Stops that land while a loop sleeps, wakes or starts, from several threads
// at once on a busy machine: each must end its thread within a second. The
// drivers run apart from the test so a stop that never returns fails the test
// instead of hanging the program.
TEST(NetworkMonitor, EveryStopEndsTheThreadWithinASecond) {
    constexpr int kDrivers = 4, kCycles = 100;
    std::atomic<int> cycles_done{0};
    std::atomic<bool> slow_stop{false};
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    std::thread drivers([&cycles_done, &slow_stop, finished] {
        std::vector<std::thread> each;
        for (int d = 0; d < kDrivers; ++d) {
            each.emplace_back([d, &cycles_done, &slow_stop] {
                for (int i = 0; i < kCycles; ++i) {
                    auto stats = std::make_shared<FakeNetworkStats>();
                    auto* monitor = new NetworkMonitor(stats, std::make_shared<FakeRunner>());
                    const int calls = stats->counter_calls();
                    monitor->start_monitor();
                    // As the loop starts, as it enters its wait (right after its first
                    // pass read the counters), or while it sleeps.
                    if ((i + d) % 3 == 1) {
                        while (stats->counter_calls() < calls + 2) std::this_thread::yield();
                    } else if ((i + d) % 3 == 2) {
                        wait_until([&] { return stats->counter_calls() >= calls + 2; });
                    }
                    const auto before = std::chrono::steady_clock::now();
                    monitor->stop_monitor();
                    delete monitor;
                    if (std::chrono::steady_clock::now() - before > 1s) slow_stop = true;
                    ++cycles_done;
                }
            });
        }
        for (auto& t : each) t.join();
        finished->set_value();
    });
    if (done.wait_for(120s) != std::future_status::ready) {
        drivers.detach();  // stuck in a stop: leave it so the failure is reported
        FAIL() << "a stop never returned; cycles done: " << cycles_done;
    }
    drivers.join();
    EXPECT_FALSE(slow_stop) << "a stop took over a second";
}

TEST(NetworkMonitor, DestroyingARunningMonitorEndsTheThreadAtOnce) {
    auto stats = std::make_shared<FakeNetworkStats>();
    auto monitor = std::make_unique<NetworkMonitor>(stats, std::make_shared<FakeRunner>());
    monitor->start_monitor();
    ASSERT_TRUE(wait_until([&] { return stats->counter_calls() >= 2; }));
    const auto before = std::chrono::steady_clock::now();
    monitor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
}

TEST(NetworkMonitor, RestartAfterStopKeepsOneLoop) {
    auto stats = std::make_shared<FakeNetworkStats>();
    NetworkMonitor monitor(stats, std::make_shared<FakeRunner>());
    monitor.start_monitor();
    ASSERT_TRUE(wait_until([&] { return stats->counter_calls() >= 2; }));
    monitor.stop_monitor();
    monitor.start_monitor();
    ASSERT_TRUE(wait_until([&] { return stats->counter_calls() >= 4; }));
    // Old loop ended before the new one began: over 1.5 s only one pass per second follows.
    const int calls = stats->counter_calls();
    std::this_thread::sleep_for(1500ms);
    EXPECT_LE(stats->counter_calls() - calls, 2);
    EXPECT_TRUE(monitor.running);
}

TEST(NetworkMonitor, SamplerPublishesSpeedsTotalsAndConnectionsOfOnePass) {
    auto stats = std::make_shared<FakeNetworkStats>();
    std::atomic<std::uint64_t> tick{0};
    stats->counters = [&] {
        const std::uint64_t t = ++tick;
        return NetIoCounters{t * 1000, t * 1000, 0, 0};
    };
    stats->names = {{42, "app"}};
    stats->connections = [&] {
        // The number of connections follows the counters, so a torn read shows.
        const auto n = static_cast<int>(tick.load());
        return std::vector<Connection>(n, Connection{Connection::Kind::tcp, false, "", 0, "", 0, "ESTABLISHED", 42});
    };
    NetworkMonitor monitor(stats, std::make_shared<FakeRunner>());
    monitor.start_monitor();
    ASSERT_TRUE(wait_until([&] { return !monitor.get_current_stats().connections.empty(); }));
    const NetworkStats s = monitor.get_current_stats();
    ASSERT_EQ(s.connections.size(), 1u);
    EXPECT_EQ(s.total_upload, static_cast<std::uint64_t>(s.connections[0].count) * 1000);
    EXPECT_GT(s.upload_speed, 0.0);
}
