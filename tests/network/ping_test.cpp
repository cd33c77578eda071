/*
 * Covers the latency probe from ping's text to the number test_ping() returns. The parser tests
 * feed captured-style output in several languages to parse_ping_output() and read_ping_output();
 * the command tests check which hosts are accepted; the probe tests put prepared ProcessResults in
 * a FakeRunner and inspect the commands it received. Throughout, -1 stands for no usable latency.
 * The last test launches the real ping, so it needs that program and a loopback that answers.
 */
#include "engines/network/network_monitor.h"
#include "engines/network/ping_result.h"
#include "fake_system_stats.h"
#include "platform/ping_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace quiva;
using namespace std::chrono_literals;

namespace {

// The closing statistics also contain "time 0ms", but without "=" or "<", so it must not be taken
// for the reply time.
const char* const linux_reply =
    "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
    "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.052 ms\n"
    "\n"
    "--- 127.0.0.1 ping statistics ---\n"
    "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"
    "rtt min/avg/max/mdev = 0.052/0.052/0.052/0.000 ms\n";

const char* const linux_timeout =
    "PING 192.0.2.1 (192.0.2.1) 56(84) bytes of data.\n"
    "\n"
    "--- 192.0.2.1 ping statistics ---\n"
    "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n";

// "时间<1ms" carries no exact figure; it is reported as 1 with under_one_ms set.
const char* const windows_chinese_fast =
    "\r\n正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n"
    "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"
    "\r\n127.0.0.1 的 Ping 统计信息:\r\n"
    "    数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n";

const char* const windows_chinese =
    "来自 192.0.2.53 的回复: 字节=32 时间=23ms TTL=117\r\n"
    "往返行程的估计时间(以毫秒为单位):\r\n    最短 = 23ms，最长 = 23ms，平均 = 23ms\r\n";

const char* const windows_english =
    "Reply from 192.0.2.53: bytes=32 time=23ms TTL=117\r\n"
    "Approximate round trip times in milli-seconds:\r\n    Minimum = 23ms, Maximum = 23ms, Average = 23ms\r\n";

}  // namespace

TEST(PingParser, RealOutputs) {
    const struct {
        const char* what;
        int exit_code;
        std::string output;
        int expected;
        // Cases that leave this out expect false, including failures and the 1.99 ms reply.
        bool under_one_ms = false;
    } cases[] = {
        {"Windows Chinese, under a millisecond", 0, windows_chinese_fast, 1, true},
        {"Windows Chinese", 0, windows_chinese, 23},
        {"Windows English", 0, windows_english, 23},
        {"Windows English, under a millisecond", 0, "Reply from 127.0.0.1: bytes=32 time<1ms TTL=128", 1, true},
        {"iputils, reply under a millisecond", 0, linux_reply, 1, true},
        {"iputils, 23.4 ms", 0, "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=23.4 ms\n", 23},
        {"iputils, 1.99 ms", 0, "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=1.99 ms\n", 1},
        {"iputils, 150 ms", 0, "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=150 ms\n", 150},
        {"iputils, no reply", 1, linux_timeout, -1},
        {"iputils, unknown host (stderr only)", 2, "", -1},
        {"non-zero exit with a time in the text", 1, windows_english, -1},
        {"non-zero exit, Chinese reply", 1, windows_chinese, -1},
        {"a language that matches neither pattern", 0, "Antwort von 192.0.2.53: Bytes=32 Zeit=23ms TTL=117", -1},
        {"statistics line only", 0, "1 packets transmitted, 1 received, 0% packet loss, time 0ms", -1},
        {"digits beyond int", 0, "时间=99999999999999999999ms", -1},
        {"a false start before the reply", 0, "time=. time=abc time=12.ms time=7.5 ms", 7},
        {"Chinese keyword without a number, then English", 0, "时间=ms time=9ms", 9},
        {"a billion ms and more", 0, "time=1000000001 ms", -1},
    };
    // Fractions are cut, not rounded: 23.4 gives 23 and 1.99 gives 1. A reply of 0.052 ms gives 1
    // rather than 0, and the flag tells it apart from a real 1. A non-zero exit code gives -1 even
    // when the text holds a valid time. Malformed matches are passed over, so "time=12.ms time=7.5
    // ms" yields 7.
    for (const auto& c : cases) {
        EXPECT_EQ(parse_ping_output(c.exit_code, c.output), c.expected) << c.what;
        EXPECT_EQ(read_ping_output(c.exit_code, c.output).under_one_ms, c.under_one_ms) << c.what;
    }
}

TEST(PingParser, LongLinesNeitherOverflowNorCrawl) {
    // Far more digits than an int can hold; as a whole number this must end in -1 instead of
    // wrapping to some latency.
    const std::string digits(30000, '7');
    EXPECT_EQ(parse_ping_output(0, "time=" + digits), -1);
    EXPECT_EQ(parse_ping_output(0, "time=" + digits + " ms"), -1);
    EXPECT_EQ(parse_ping_output(0, "时间=" + digits + "ms"), -1);
    // Here the digits are a fraction, 0.777..., so the length does no harm and the result is 1 as
    // for other replies under a millisecond.
    EXPECT_EQ(parse_ping_output(0, "time=0." + digits + " ms"), 1);
    std::string repeated;
    // Each "time=1." is a false start, as no digit follows the point. The parser has to get past
    // all 20000 and still find 42.
    for (int i = 0; i < 20000; ++i) repeated += "time=1.";
    EXPECT_EQ(parse_ping_output(0, repeated + "time=42 ms"), 42);
}

TEST(PingCommand, HostsThatCouldActAsOptionsOrWordsAreRefused) {
    for (const std::string good : {"127.0.0.1", "::1", "fe80::1%eth0", "dns.example-host.org", "my_host"})
        EXPECT_TRUE(is_valid_ping_host(good)) << good;
    // Besides leading dashes, the list covers the empty string, a space, shell characters, a
    // newline and a byte outside ASCII.
    for (const std::string bad : {"", "-f", "-c100", "--help", "a b", "host;reboot", "$(id)", "x\n-f", "h\xe4st"})
        EXPECT_FALSE(is_valid_ping_host(bad)) << bad;
    EXPECT_EQ(ping_command("-f").error(), "invalid ping host: -f");

    auto runner = std::make_shared<FakeRunner>();
    NetworkMonitor monitor(std::make_shared<FakeNetworkStats>(), runner);
    // The refusal comes back as -1, the same value as a failed probe, and happens before the
    // runner is asked for anything.
    EXPECT_EQ(monitor.test_ping("-f"), -1);
    EXPECT_TRUE(runner->commands.empty());  // nothing was started
}

TEST(PingProbe, RunnerOutcomesMapToLatencyOrFailure) {
    auto runner = std::make_shared<FakeRunner>();
    NetworkMonitor monitor(std::make_shared<FakeNetworkStats>(), runner);
    ProcessResult ok;
    ok.started = ok.exited = true;
    ok.exit_code = 0;
    ok.output = windows_english;
    runner->result = ok;
    EXPECT_EQ(monitor.test_ping("10.0.0.1"), 23);
    ASSERT_EQ(runner->commands.size(), 1u);
    EXPECT_EQ(runner->commands[0].arguments.back(), "10.0.0.1");

    // Copied from the good result, so exit code 0 and a readable 23 ms remain. The -1 must
    // therefore come from the timed_out and exited flags, not from the text.
    ProcessResult timed_out = ok;
    timed_out.timed_out = true;
    timed_out.exited = false;
    runner->result = timed_out;
    EXPECT_EQ(monitor.test_ping("10.0.0.1"), -1);

    ProcessResult not_started;
    runner->result = not_started;
    EXPECT_EQ(monitor.test_ping("10.0.0.1"), -1);
}

TEST(PingProbe, DefaultTargetIsTheSetting) {
    // The variable has to be set in the environment that runs the tests; if it is unset, this
    // assertion stops the test before the setting is used.
    ASSERT_STREQ(std::getenv("QUIVA_PING_HOST"), "127.0.0.1");
    EXPECT_EQ(ping_host_setting(), "127.0.0.1");
    auto runner = std::make_shared<FakeRunner>();
    NetworkMonitor monitor(std::make_shared<FakeNetworkStats>(), runner);
    // The returned latency is ignored, because only the host passed to the runner matters here.
    monitor.test_ping();
    ASSERT_EQ(runner->commands.size(), 1u);
    EXPECT_EQ(runner->commands[0].arguments.back(), "127.0.0.1");
}

TEST(PingProbe, RealProbeOfLoopbackSucceeds) {
    NetworkMonitor monitor(std::make_shared<FakeNetworkStats>());
    EXPECT_GE(monitor.test_ping("127.0.0.1"), 0);
}
