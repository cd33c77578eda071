// Readers of /proc and /sys given absurd values: each is clamped or discarded, one tree per case.
#include "engines/hardware/hardware_info.h"
#include "fixture_machines.h"
#include "hardware_fakes.h"
#include "platform/linux/linux_system_stats.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

// These tests point the Linux readers at small /proc and /sys trees holding impossible figures and
// check what comes out. The path built here is the root handed to a reader's constructor, so the
// figures come from the chosen tree and not from the running machine. Depending on the figure, a
// bad value is limited, replaced by another source or left out, and the remaining values still
// count. The disk test also follows such a value through HardwareInfo to the finished record.
std::string odd(const char* name) { return std::string(QUIVA_FIXTURES_DIR) + "/hardware/odd/" + name; }


}  // namespace

TEST(OddValues, MemoryFiguresStayWithinTheTotal) {
    const std::uint64_t kib = 1024;
    const struct {
        const char* tree;
        std::uint64_t free, available, used;
        // Used memory is the total less the available figure: 4000000 - 1000000 leaves 3000000
        // KiB, or 75 percent. Left unchecked, an available figure above the total would make that
        // unsigned subtraction wrap round. In the second row it comes out equal to the free
        // figure, not cut to the total.
        double percent;
    } cases[] = {
        {"mem_free_above_total", 4000000 * kib, 4000000 * kib, 0, 0.0},
        {"mem_available_above_total", 1000000 * kib, 1000000 * kib, 3000000 * kib, 75.0},
        // A negative free figure and figures past 64 bits are left out; the estimate stands in.
        {"mem_negative_and_huge", 0, 2000000 * kib, 2000000 * kib, 50.0},
    };
    for (const auto& c : cases) {
        const VirtualMemory vm = *LinuxSystemStats(odd(c.tree)).virtual_memory();
        EXPECT_EQ(vm.total, 4000000 * kib) << c.tree;
        EXPECT_EQ(vm.free, c.free) << c.tree;
        EXPECT_EQ(vm.available, c.available) << c.tree;
        EXPECT_EQ(vm.used, c.used) << c.tree;
        EXPECT_DOUBLE_EQ(vm.percent, c.percent) << c.tree;
    }
}

TEST(OddValues, NegativeClocksAreNoClocks) {
    // cpu0's current clock is negative, cpu1's scaling bounds are: cpuinfo's bound stands in.
    auto freq = LinuxSystemStats(odd("negative_cpu_frequency")).cpu_freq();
    // Stops the test here, since the result is dereferenced next.
    ASSERT_TRUE(freq);
    EXPECT_DOUBLE_EQ(freq->current, 2000.0);
    EXPECT_DOUBLE_EQ(freq->max, 3000.0);
    EXPECT_DOUBLE_EQ(freq->min, 0.0);
    auto from_cpuinfo = LinuxSystemStats(odd("negative_cpuinfo_mhz")).cpu_freq();
    ASSERT_TRUE(from_cpuinfo);
    EXPECT_DOUBLE_EQ(from_cpuinfo->current, 1800.0);
}

TEST(OddValues, NegativeBootTimeGivesWayToTheUptime) {
    const double before = static_cast<double>(std::time(nullptr));
    const double boot = *LinuxSystemStats(odd("negative_btime")).boot_time();
    const double after = static_cast<double>(std::time(nullptr));
    // The boot time is now the current time less an uptime of 1000 seconds. Reading the clock
    // before and after the call brackets the answer, and the lower bound leaves one more second
    // for rounding.
    EXPECT_GE(boot, before - 1001);
    EXPECT_LE(boot, after - 1000);
    // With neither figure usable the result is empty, not zero or a negative time.
    EXPECT_FALSE(LinuxSystemStats(odd("negative_btime_no_uptime")).boot_time());
}

TEST(OddValues, DiskWithANegativeOrHugeSizeKeepsItsPlaceWithoutASize) {
    auto drives = *LinuxHardwareFacts(odd("disk_size_minus_one")).disk_drives();
    ASSERT_EQ(drives.size(), 3u);
    // The drive stays in the list with its size unset, so the drives after it keep their
    // positions.
    EXPECT_FALSE(drives[0].size);
    EXPECT_EQ(drives[1].size, 512000000);
    EXPECT_FALSE(drives[2].size);

    std::ostringstream console;
    // The same tree read through the collector: an unset size becomes a total of 0, and the other
    // drives are unaffected.
    HardwareInfo info(std::make_shared<FakeStats>(), std::make_shared<FixtureProvider>(odd("disk_size_minus_one"), default_pci_names()),
                      default_registry(), std::make_shared<FakeHost>(), console);
    RecordList disks = info.get_disk_info();
    ASSERT_EQ(disks.size(), 3u);
    EXPECT_EQ(disks[0].as_record().integer("total"), 0);
    EXPECT_EQ(disks[1].as_record().integer("total"), 512000000);
    EXPECT_EQ(disks[2].as_record().text("model"), "Disk sdc");
    // An empty console shows that a bad size does not make the listing fail, which would have
    // printed a line and switched to the partitions.
    EXPECT_EQ(console.str(), "");
}

TEST(OddValues, NetworkCountersWithASignOrPast64BitsAreLeftOut) {
    // Taken as unsigned, a negative counter would wrap to a huge number and swamp the total.
    const NetIoCounters counters = *LinuxSystemStats(odd("net_counter_negative")).net_io_counters();
    EXPECT_EQ(counters.bytes_recv, 1000u);  // eth1 alone
    EXPECT_EQ(counters.bytes_sent, 2000u);
    EXPECT_EQ(counters.packets_recv, 10u);
}
