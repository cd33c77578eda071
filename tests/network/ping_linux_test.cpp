// Linux-only parts of the latency probe: the ping command line and the
// ending of a hanging probe.
#include "engines/network/network_monitor.h"
#include "fake_system_stats.h"
#include "platform/ping_command.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>

using namespace quiva;
using namespace std::chrono_literals;

TEST(PingCommand, LinuxCommandIsOneRequestWithTheHostAsItsOwnArgument) {
    const CommandLine cmd = *ping_command("127.0.0.1");
    EXPECT_EQ(cmd.program, "ping");
    EXPECT_EQ(cmd.arguments, (std::vector<std::string>{"-n", "-c", "1", "-W", "2", "127.0.0.1"}));
    EXPECT_EQ(cmd.environment, (std::vector<std::pair<std::string, std::string>>{{"LC_ALL", "C"}}));
}

// Remembers the pid of every child the real runner started.
class RecordingRunner : public ProcessRunner {
public:
    std::shared_ptr<ProcessRunner> real = default_process_runner();
    std::atomic<int> last_pid{-1};
    ProcessResult run(const CommandLine& command, std::chrono::milliseconds limit,
                      const std::atomic<bool>* stop = nullptr) override {
        ProcessResult r = real->run(command, limit, stop);
        last_pid = r.pid;
        return r;
    }
};

TEST(PingProbe, HangingCommandIsAbandonedAfterFiveSecondsWithoutBlockingOthers) {
    auto runner = std::make_shared<RecordingRunner>();
    NetworkMonitor hanging(std::make_shared<FakeNetworkStats>(), runner,
                           [](const std::string&) { return CommandLine{"sleep", {"60"}, {}}; });
    const auto start = std::chrono::steady_clock::now();
    auto result = std::async(std::launch::async, [&] { return hanging.test_ping("127.0.0.1"); });

    // Meanwhile a real probe on this thread comes back long before the hanging one.
    NetworkMonitor other(std::make_shared<FakeNetworkStats>());
    EXPECT_GE(other.test_ping("127.0.0.1"), 0);
    EXPECT_EQ(result.wait_for(0ms), std::future_status::timeout);

    EXPECT_EQ(result.get(), -1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 4900ms);
    EXPECT_LT(elapsed, 8s);
    ASSERT_GT(runner->last_pid, 0);
    EXPECT_EQ(::kill(runner->last_pid, 0), -1);  // killed and reaped
    EXPECT_EQ(errno, ESRCH);
}
