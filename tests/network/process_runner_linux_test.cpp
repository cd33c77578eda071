/*
 * Starts real programs through the default process runner and checks the result it hands back:
 * captured output, exit status, start failures, time limits and stop requests. Calls go through
 * run() with a 5 s default limit, except where a stop flag has to be passed as well. For the time
 * limit, the shell prints the pid of a process it started, and process_ended then polls that pid.
 */
#include "platform/process_runner.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <thread>

using namespace quiva;
using namespace std::chrono_literals;

namespace {

ProcessResult run(CommandLine cmd, std::chrono::milliseconds limit = 5s) {
    return default_process_runner()->run(cmd, limit);
}

// Gone, or a zombie waiting for init to reap it.
bool process_ended(int pid) {
    // Signal 0 delivers nothing and only asks whether the pid exists. A failure other than ESRCH,
    // such as EPERM, means the process is still there.
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The name in parentheses may itself hold spaces or brackets, so the search runs from the end.
    // In "42 (sleep) Z" the bracket is at 9 and the state letter at 11.
    const auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

}  // namespace

TEST(ProcessRunner, CapturesBothStreamsAndTheExitStatus) {
    const ProcessResult r = run({"sh", {"-c", "printf out; printf err >&2; exit 3"}, {}});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, "out");
    EXPECT_EQ(r.error_output, "err");
}

TEST(ProcessRunner, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    const std::string tricky = "a;b $(id) `id` > /tmp/x * 'q'";
    // A shell in between would split at the semicolon and run id. Here printf must receive the
    // text as one argument.
    const ProcessResult r = run({"printf", {"%s|%s", tricky, "-n"}, {}});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, tricky + "|-n");
}

TEST(ProcessRunner, EnvironmentOverridesAndInheritance) {
    ::setenv("QUIVA_RUNNER_PROBE", "inherited", 1);
    // The probe variable is set only in the parent, so seeing it shows that overrides add to the
    // inherited environment instead of replacing it.
    const ProcessResult r = run({"sh", {"-c", "echo \"$LC_ALL/$QUIVA_RUNNER_PROBE\""}, {{"LC_ALL", "C"}}});
    EXPECT_EQ(r.output, "C/inherited\n");
    ::unsetenv("QUIVA_RUNNER_PROBE");
}

TEST(ProcessRunner, LargeOutputIsReadWhileTheChildRuns) {
    // More than a pipe holds: a runner that waits before reading would deadlock.
    const ProcessResult r = run({"head", {"-c", "300000", "/dev/zero"}, {}});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.output.size(), 300000u);
}

TEST(ProcessRunner, MissingProgramIsReportedNotStarted) {
    const ProcessResult r = run({"quiva-no-such-program", {}, {}});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(run({"", {}, {}}).started);
}

TEST(ProcessRunner, TimeLimitKillsTheChildAndWhatItStarted) {
    // The shell starts a grandchild, reports its pid, then both would sleep a minute.
    const ProcessResult r = run({"sh", {"-c", "sleep 60 & echo $!; wait"}, {}}, 300ms);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(::kill(r.pid, 0), -1);  // the child is reaped
    // stoi stops at the newline from echo and throws on empty text, so output read before the kill
    // must survive it.
    const int grandchild = std::stoi(r.output);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = process_ended(grandchild);
        if (!ended) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(ended);
}

TEST(ProcessRunner, KilledBySignalIsNotAnExit) {
    const ProcessResult r = run({"sh", {"-c", "kill -9 $$"}, {}});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.exited);
    EXPECT_FALSE(r.timed_out);
}

TEST(ProcessRunner, AStopRequestEndsTheChildLongBeforeItsLimit) {
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = default_process_runner()->run({"sh", {"-c", "sleep 60 & echo $!; wait"}, {}}, 60s, &stop);
    const auto took = std::chrono::steady_clock::now() - start;
    // Joined only after the time is taken. The thread refers to the local flag, so it must end
    // before this scope does.
    stopper.join();
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited);
    EXPECT_LT(took, 30s);  // far below the minute the child would take
    EXPECT_EQ(::kill(r.pid, 0), -1);
}
