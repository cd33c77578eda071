// Windows parts of the latency probe: the ping.exe command line and the ending
// of a hanging probe.
#include "engines/network/network_monitor.h"
#include "fake_system_stats.h"
#include "platform/ping_command.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>

using namespace quiva;
using namespace std::chrono_literals;

namespace {

// Delegates to the real runner and keeps the pid of the last run, so a test can check what became
// of the process after the probe gave up.
class RecordingRunner : public ProcessRunner {
public:
    std::shared_ptr<ProcessRunner> real = default_process_runner();
    std::atomic<int> last_pid{-1};
    ProcessResult run(const CommandLine& command, std::chrono::milliseconds limit,
                      const std::atomic<bool>* stop = nullptr) override {
        ProcessResult r = real->run(command, limit, stop);
        // Stored after run() returns, so -1 means that no run has finished yet.
        last_pid = r.pid;
        return r;
    }
};

}  // namespace

TEST(PingCommand, WindowsCommandIsOneRequestWithTheHostAsItsOwnArgument) {
    const CommandLine cmd = *ping_command("127.0.0.1");
    EXPECT_EQ(cmd.program, "ping");
    // "-n 1" sends one request and "-w 2000" waits 2000 ms for the reply, well inside the five
    // seconds after which the probe is abandoned.
    EXPECT_EQ(cmd.arguments, (std::vector<std::string>{"-n", "1", "-w", "2000", "127.0.0.1"}));
    EXPECT_TRUE(cmd.environment.empty());
}

TEST(PingProbe, HangingCommandIsAbandonedAfterFiveSeconds) {
    auto runner = std::make_shared<RecordingRunner>();
    NetworkMonitor hanging(std::make_shared<FakeNetworkStats>(), runner, [](const std::string&) {
        // Ignores the host and starts a ping of 60 requests, sent about a second apart, so it
        // would run far beyond the 8 s upper bound below.
        return CommandLine{"cmd", {"/c", "ping -n 60 127.0.0.1"}, {}};
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(hanging.test_ping("127.0.0.1"), -1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 4900ms);
    EXPECT_LT(elapsed, 8s);
    ASSERT_GT(runner->last_pid, 0);
    // Ended: the process is gone or no longer running.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(runner->last_pid));
    // A null handle is accepted as ended. Otherwise a wait of 0 ms returns WAIT_OBJECT_0 only if
    // the process has already exited.
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
        CloseHandle(process);
    }
}
