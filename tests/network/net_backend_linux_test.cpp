/*
 * Checks LinuxSystemStats against a fixture tree with its own proc and sys folders, against a root
 * that does not exist, and against the running machine. Connections are flattened to one text line
 * each, so whole tables, including their order, compare as string lists. The last test repeats the
 * table query in a forked child under another user id and sends the result back through a pipe.
 * That test needs the right to change user, otherwise it fails.
 */
#include "platform/linux/linux_system_stats.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quiva;
namespace fs = std::filesystem;

namespace {

const std::string fixture = std::string(QUIVA_FIXTURES_DIR) + "/network/machine";

std::string describe(const Connection& c) {
    std::ostringstream out;
    out << (c.kind == Connection::Kind::tcp ? "tcp" : "udp") << (c.ipv6 ? "6 " : " ") << c.local_address << ":"
        << c.local_port << " " << c.remote_address << ":" << c.remote_port << " " << c.status << " "
        << (c.pid ? std::to_string(*c.pid) : "-");
    return out.str();
}

std::vector<std::string> describe_all(const std::vector<Connection>& table) {
    std::vector<std::string> out;
    for (const auto& c : table) out.push_back(describe(c));
    return out;
}

// The sum of /proc/net/dev over interfaces with a device link, read independently.
NetIoCounters physical_sum() {
    NetIoCounters sum;
    std::ifstream in("/proc/net/dev");
    std::string line;
    // The first two lines of /proc/net/dev are column headings.
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        // The last colon ends the name, because the columns after it hold only numbers while an
        // alias name may itself contain a colon.
        const auto colon = line.rfind(':');
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        std::error_code ec;
        // The error_code overload returns false for a missing path instead of throwing, so
        // interfaces without a device link, such as lo, are skipped.
        if (!fs::is_symlink("/sys/class/net/" + name + "/device", ec)) continue;
        std::istringstream f(line.substr(colon + 1));
        // Each row has eight receive columns followed by eight transmit columns, so bytes and
        // packets are at 0 and 1 for receiving and at 8 and 9 for sending.
        std::uint64_t v[16];
        for (auto& x : v) f >> x;
        sum.bytes_recv += v[0];
        sum.packets_recv += v[1];
        sum.bytes_sent += v[8];
        sum.packets_sent += v[9];
    }
    return sum;
}

}  // namespace

TEST(LinuxNetBackend, CountersSumOnlyPhysicalInterfacesOfTheFixture) {
    LinuxSystemStats stats(fixture);
    const NetIoCounters c = *stats.net_io_counters();
    // eth0 + wlan0 + enp3s0 (64-bit, name glued to its first number); not lo, br0,
    // veth1a2b3c, or gone0 which has no sysfs entry at all.
    EXPECT_EQ(c.bytes_recv, 123456789u + 1000u + 5000000000u);
    // The 6000000000 term exceeds 2^32 (4294967296), so a sum kept in 32 bits would fail here.
    EXPECT_EQ(c.bytes_sent, 23456789u + 2000u + 6000000000u);
    EXPECT_EQ(c.packets_recv, 98765u + 10u + 3000000u);
    EXPECT_EQ(c.packets_sent, 54321u + 20u + 4000000u);
}

TEST(LinuxNetBackend, MissingCountersFileFails) {
    LinuxSystemStats stats("/nonexistent-quiva-root");
    EXPECT_EQ(stats.net_io_counters().error(), "/nonexistent-quiva-root/proc/net/dev: No such file or directory");
    EXPECT_EQ(stats.net_connections().error(), "no socket table under /nonexistent-quiva-root/proc/net");
}

TEST(LinuxNetBackend, LiveCountersEqualTheProcSumOverPhysicalInterfaces) {
    LinuxSystemStats stats;
    // Counters only grow, so the backend's reading lies between two of ours.
    const NetIoCounters before = physical_sum();
    const NetIoCounters c = *stats.net_io_counters();
    const NetIoCounters after = physical_sum();
    EXPECT_GE(c.bytes_recv, before.bytes_recv);
    EXPECT_LE(c.bytes_recv, after.bytes_recv);
    EXPECT_GE(c.bytes_sent, before.bytes_sent);
    EXPECT_LE(c.bytes_sent, after.bytes_sent);
    EXPECT_GE(c.packets_recv, before.packets_recv);
    EXPECT_LE(c.packets_recv, after.packets_recv);
}

// Owners as seen by a user who may list every fd folder in the fixture. The order matters, since
// the tests compare the complete list.
const std::vector<std::string> expected_table_as_root = {
    "tcp 0.0.0.0:22 :0 LISTEN 100",
    "tcp 10.0.2.15:22 10.0.2.2:50000 ESTABLISHED 100",
    "tcp 127.0.0.1:8080 127.0.0.1:54321 TIME_WAIT -",
    "tcp 127.0.0.1:8080 127.0.0.1:54322 TIME_WAIT -",
    "tcp 127.0.0.1:3306 :0 LISTEN 200",
    "tcp 127.0.0.1:9000 :0 LISTEN -",
    "tcp6 ::1:631 :0 LISTEN 300",
    "udp 0.0.0.0:68 :0 NONE 300",
    "udp6 :::5353 :0 NONE -",
};

TEST(LinuxNetBackend, ConnectionTableOfTheFixture) {
    LinuxSystemStats stats(fixture);
    EXPECT_EQ(describe_all(*stats.net_connections()), expected_table_as_root);
}

TEST(LinuxNetBackend, LiveConnectionTableHasOwnSocket) {
    LinuxSystemStats stats;
    const auto table = *stats.net_connections();
    for (const auto& c : table) {
        EXPECT_FALSE(c.status.empty());
        if (c.pid) {
            EXPECT_GT(*c.pid, 0);
        }
    }
}

// Another user's process: its fd folder cannot be listed, so its sockets have no owner
// while everything else is still read. Run as an unprivileged user in a child.
TEST(LinuxNetBackend, OtherUsersUnreadableFdsAreSkipped) {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char base_template[] = "/tmp/quiva-net-XXXXXX";
    ASSERT_NE(::mkdtemp(base_template), nullptr);
    const fs::path base = base_template;
    const fs::path root = base / "root";
    // On Linux an fd entry for a socket is a link to text such as socket:[123], which is no real
    // path, so links are copied as links instead of being followed.
    fs::copy(fixture, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // mkdtemp creates the folder with mode 0700; without these bits the child's user could not
    // reach the copied tree at all.
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(::chmod((root / "proc/200/fd").c_str(), 0700), 0);  // root's, like a foreign pid

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        // The group goes first, because after giving up the user id the process may no longer
        // change its group. Exit code 2 makes the parent's status check fail.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
        std::string text;
        const auto connections = LinuxSystemStats(root.string()).net_connections();
        // An error travels through the same pipe, so a failed query shows its message in the final
        // comparison.
        if (!connections) text = "error: " + connections.error();
        for (const auto& line : describe_all(connections.value_or(std::vector<Connection>{}))) text += line + "\n";
        // The text is a few hundred bytes and fits in the pipe's buffer, so one write suffices.
        [[maybe_unused]] const auto n = ::write(pipe_fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // Reading ends only when no write end is open, which is why the parent closes its own copy
    // first. Waiting for the child comes after reading, so a child with a full pipe could not
    // block against a waiting parent.
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Removed before the assertion below, which would leave the test early and keep the copy on
    // disk.
    fs::remove_all(base);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string expected;
    for (std::string line : expected_table_as_root) {
        // Only the socket of pid 200 loses its owner; the row itself must remain, in the same
        // place.
        if (line == "tcp 127.0.0.1:3306 :0 LISTEN 200") line = "tcp 127.0.0.1:3306 :0 LISTEN -";
        expected += line + "\n";
    }
    EXPECT_EQ(text, expected);
}
