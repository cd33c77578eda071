// The Linux statistics backend on this machine: values must be real and plausible.
#include "platform/linux/linux_system_stats.h"
#include "platform/linux/sysfs_text.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace quiva;

TEST(LinuxSystemStatsLive, CoresAreCountedAndOrdered) {
    LinuxSystemStats stats;
    int logical = *stats.cpu_count(true);
    int physical = *stats.cpu_count(false);
    // _SC_NPROCESSORS_CONF counts configured processors, offline ones included, so a backend that
    // counted just the online ones would differ here.
    EXPECT_EQ(logical, sysconf(_SC_NPROCESSORS_CONF));
    EXPECT_GE(physical, 1);
    EXPECT_LE(physical, logical);
}

TEST(LinuxSystemStatsLive, LoadIsAPercentage) {
    LinuxSystemStats stats;
    double load = *stats.cpu_percent(0.2);
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 100.0);
}

TEST(LinuxSystemStatsLive, MemoryTotalIsMemTotal) {
    LinuxSystemStats stats;
    // MemTotal stands on the first line of /proc/meminfo, so reading one word and one number is
    // enough; the assertion on the key stops the test if that order does not hold.
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    in >> key >> kb;
    ASSERT_EQ(key, "MemTotal:");
    auto vm = *stats.virtual_memory();
    // The kernel's "kB" means 1024 bytes: 16384 kB must come back as 16777216.
    EXPECT_EQ(vm.total, kb * 1024);
    EXPECT_EQ(vm.used + vm.available, vm.total);
    EXPECT_GT(vm.percent, 0.0);
    EXPECT_LT(vm.percent, 100.0);
    auto swap = *stats.swap_memory();
    EXPECT_EQ(swap.used + swap.free, swap.total);
}

TEST(LinuxSystemStatsLive, RootIsADriveWithStatvfsFigures) {
    LinuxSystemStats stats;
    auto parts = *stats.disk_partitions();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front().mountpoint, "/");
    for (const auto& p : parts) {
        EXPECT_EQ(p.device, p.mountpoint);
        EXPECT_NE(p.fstype, "tmpfs");
        EXPECT_NE(p.fstype, "proc");
    }
    auto usage = *stats.disk_usage("/");
    struct statvfs st {};
    ASSERT_EQ(statvfs("/", &st), 0);
    // f_blocks counts units of f_frsize, not of f_bsize. The cast comes first so that the product
    // is computed in 64 bits.
    EXPECT_EQ(usage.total, static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize);
    EXPECT_GT(usage.used, 0u);
    EXPECT_LE(usage.free, usage.total);
    EXPECT_EQ(stats.disk_usage("/no/such/folder/here").error(),
              "statvfs /no/such/folder/here: No such file or directory");
}

TEST(LinuxSystemStatsLive, BootTimeIsInThePastAndOwnProcessIsListed) {
    LinuxSystemStats stats;
    double boot = *stats.boot_time();
    // 1e9 seconds after the epoch falls in 2001, so an uptime returned in place of a boot time
    // would fail here.
    EXPECT_GT(boot, 1e9);
    EXPECT_LT(boot, static_cast<double>(std::time(nullptr)));
    auto pids = *stats.pids();
    EXPECT_NE(std::find(pids.begin(), pids.end(), getpid()), pids.end());
    char exe[4096] = {};
    // readlink writes no terminator; the zeroed buffer with one byte held back supplies it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string program = exe;
    // The whole file name is expected, even past the 15 characters the kernel keeps as a process's
    // comm.
    EXPECT_EQ(*stats.process_name(getpid()), program.substr(program.rfind('/') + 1));
    EXPECT_EQ(stats.process_name(-5).error(), "no such process: -5");
}

TEST(LinuxSystemStatsLive, LoopbackHasItsAddress) {
    LinuxSystemStats stats;
    auto addrs = *stats.net_if_addrs();
    // Indexing with a missing key would insert an empty list, so presence is asserted first.
    ASSERT_TRUE(addrs.count("lo"));
    bool found = false;
    for (const auto& a : addrs["lo"])
        if (a.family == AddressFamily::ipv4 && a.address == "127.0.0.1") found = a.netmask == "255.0.0.0";
    EXPECT_TRUE(found);
}
