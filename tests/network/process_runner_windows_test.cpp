/*
 * Runs cmd through the default process runner on Windows and checks captured streams, environment
 * overrides, start failures, time limits and stop requests. Where a whole process tree must end,
 * running_named counts processes by name before and after, since the test has no pid for the ping
 * that cmd starts. The stop test calls the runner directly to pass its flag, which a second thread
 * sets while the child runs.
 */
#include "platform/process_runner.h"
#include "platform/system_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>

using namespace quiva;
using namespace std::chrono_literals;

namespace {

ProcessResult run(CommandLine cmd, std::chrono::milliseconds limit = 10s) {
    return default_process_runner()->run(cmd, limit);
}

// Asks the system statistics for each pid's name and compares it in lower case, so the wanted name
// must be passed in lower case too.
int running_named(const std::string& wanted) {
    auto stats = default_system_stats();
    int count = 0;
    for (int pid : *stats->pids()) {
        // A process that ended between the two calls has no name.
        std::string name = stats->process_name(pid).value_or("");
        // The lambda takes an unsigned char because tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == wanted) ++count;
    }
    return count;
}

}  // namespace

TEST(ProcessRunnerWindows, CapturesBothStreamsAndTheExitStatus) {
    // The & follows "out" directly because cmd would echo a space before it as part of the text.
    const ProcessResult r = run({"cmd", {"/c", "echo out& echo err 1>&2& exit 3"}, {}});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 3);
    // Only the first three characters are compared, since echo ends its line with more than the
    // word itself.
    EXPECT_EQ(r.output.substr(0, 3), "out");
    EXPECT_EQ(r.error_output.substr(0, 3), "err");
}

TEST(ProcessRunnerWindows, EnvironmentOverridesReachTheChild) {
    const ProcessResult r = run({"cmd", {"/c", "echo %QUIVA_RUNNER_PROBE%"}, {{"QUIVA_RUNNER_PROBE", "set here"}}});
    EXPECT_EQ(r.output.substr(0, 8), "set here");
}

TEST(ProcessRunnerWindows, MissingProgramIsReportedNotStarted) {
    const ProcessResult r = run({"quiva-no-such-program", {}, {}});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(run({"", {}, {}}).started);
}

TEST(ProcessRunnerWindows, TimeLimitEndsTheChildAndWhatItStarted) {
    // cmd starts ping, which alone would take 15 s; both must be gone at the limit.
    const int before = running_named("ping.exe");
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = run({"cmd", {"/c", "ping -n 16 127.0.0.1"}, {}}, 500ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    EXPECT_FALSE(r.exited);
    // Far below the 15 s the ping would need: the limit held.
    EXPECT_LT(took, 8s);
    // Other pings may be running on the machine, so the count has to return to its earlier value,
    // not to zero. The loop allows about 2 s for that.
    int after = running_named("ping.exe");
    for (int i = 0; i < 100 && after > before; ++i) {
        std::this_thread::sleep_for(20ms);
        after = running_named("ping.exe");
    }
    EXPECT_EQ(after, before);
}

TEST(ProcessRunnerWindows, AStopRequestEndsTheChildLongBeforeItsLimit) {
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = default_process_runner()->run({"cmd", {"/c", "ping -n 31 127.0.0.1"}, {}}, 60s, &stop);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited);
    EXPECT_LT(took, 20s);  // the ping alone would take 30 s
}
