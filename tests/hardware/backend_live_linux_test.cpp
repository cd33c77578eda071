// The Linux WMI-shaped provider, host identity, storage query and both engines on
// this machine: real values, checked against what the kernel reports directly.
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "platform/linux/block_devices.h"
#include "platform/linux/linux_host_identity.h"
#include "platform/linux/linux_storage_query.h"
#include "platform/linux/linux_hardware_facts.h"
#include "platform/linux/sysfs_text.h"
#include "platform/pci_names.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

using namespace quiva;

namespace {

// Returns the value from the first matching line, which belongs to the first processor listed. An
// unreadable file or an unknown key gives an empty string.
std::string cpuinfo_field(const char* key) {
    auto text = sysfs::read_text("/proc/cpuinfo");
    for (const auto& line : sysfs::split_lines(text.value_or(""))) {
        std::string k, v;
        if (sysfs::split_key_value(line, ':', k, v) && k == key) return v;
    }
    return {};
}

std::string pretty_name() {
    auto text = sysfs::read_text("/etc/os-release");
    // The copy under /usr/lib is the standard fallback for systems without the file in /etc.
    if (!text) text = sysfs::read_text("/usr/lib/os-release");
    for (const auto& line : sysfs::split_lines(text.value_or("")))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            // The prefix is 12 characters long. Surrounding quotes are cut as well, so
            // PRETTY_NAME="Some System 1" yields Some System 1.
            std::string v = line.substr(12);
            if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
            return v;
        }
    return {};
}

// Whole disks as the kernel lists them: entries of /sys/block with a device link.
std::vector<std::string> kernel_disks() {
    // Virtual devices such as loop and device-mapper nodes have no device link, and "sr" names are
    // optical drives, so neither counts as a disk here.
    std::vector<std::string> disks;
    for (const auto& name : sysfs::list_names("/sys/block"))
        if (access(("/sys/block/" + name + "/device").c_str(), F_OK) == 0 && name.rfind("sr", 0) != 0)
            disks.push_back(name);
    return disks;
}

}  // namespace

TEST(LinuxHardwareFactsLive, ListingsDescribeThisMachine) {
    LinuxHardwareFacts facts;
    auto processors = *facts.processors();
    ASSERT_FALSE(processors.empty());
    EXPECT_EQ(processors[0].name, cpuinfo_field("model name"));
    std::int64_t logical = 0;
    // The provider may list several processors, so their thread counts are added up before the
    // comparison. The kernel figure counts configured processors, including any that are offline.
    for (const auto& p : processors) logical += p.logical_processors.value_or(0);
    EXPECT_EQ(logical, sysconf(_SC_NPROCESSORS_CONF));

    auto drives = *facts.disk_drives();
    auto disks = kernel_disks();
    // The loop below pairs the two lists by index, so unequal lengths have to stop the test first.
    // It also requires the provider to keep the order of the /sys/block listing.
    ASSERT_EQ(drives.size(), disks.size());
    ASSERT_FALSE(drives.empty());
    for (std::size_t i = 0; i < disks.size(); ++i) {
        auto sectors = sysfs::read_integer("/sys/block/" + disks[i] + "/size");
        ASSERT_TRUE(sectors);
        // The kernel gives this size in units of 512 bytes whatever the disk's own block size:
        // 2097152 units are 1073741824 bytes.
        EXPECT_EQ(drives[i].size, *sectors * 512);
        EXPECT_EQ(drives[i].device_id, "/dev/" + disks[i]);
    }

    auto os = *facts.operating_systems();
    ASSERT_EQ(os.size(), 1u);
    EXPECT_EQ(os[0].caption, pretty_name());
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(os[0].build_number, names.release);
    // Present or not, the adapter and module lists are readable.
    EXPECT_NO_THROW(*facts.graphics_adapters());
    EXPECT_NO_THROW(*facts.memory_modules());
}

TEST(LinuxHardwareFactsLive, PciNamesComeFromTheIdDatabase) {
    auto names = default_pci_names();
    EXPECT_EQ(names->vendor(0x1af4), "Red Hat, Inc.");
    auto navi = names->device(0x1002, 0x73df);
    ASSERT_TRUE(navi);
    // The database text may hold more than the chip name, so only a part of it is looked for.
    EXPECT_NE(navi->find("Navi 22"), std::string::npos);
    // A pair that the database does not know has to come back empty rather than as a made-up name.
    EXPECT_FALSE(names->device(0xffff, 0xfffe));
}

TEST(LinuxHostIdentityLive, WindowsStyleProcessorText) {
    LinuxHostIdentity host;
    const std::string vendor = cpuinfo_field("vendor_id");
    const std::string text = *host.processor();
    const std::string expected_arch = vendor == "GenuineIntel" ? "Intel64" : "AMD64";
    // The expected text follows the Windows style, for example "Intel64 Family 6 Model 85 Stepping
    // 7, GenuineIntel". It is built from the raw kernel fields, so the provider is not checked
    // against itself.
    EXPECT_EQ(text, expected_arch + " Family " + cpuinfo_field("cpu family") + " Model " + cpuinfo_field("model") +
                        " Stepping " + cpuinfo_field("stepping") + ", " + vendor);
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(*host.hostname(), names.nodename);
    EXPECT_EQ(*host.machine(), names.machine);
    EXPECT_EQ(*host.system(), names.sysname);
}

TEST(LinuxStorageQueryLive, RootDiskAnswersFromSysfs) {
    auto disks = disks_for_mount("/", "/");
    ASSERT_EQ(disks.size(), 1u);  // this machine's root is on one block device
    const std::string& disk = disks.front();
    auto facts = LinuxStorageQuery().query("/");
    ASSERT_TRUE(facts);
    auto rotational = sysfs::read_integer("/sys/block/" + disk + "/queue/rotational");
    ASSERT_TRUE(rotational);
    // The kernel writes 0 for a disk without spinning parts, so the flag is inverted. The NVMe
    // answer is checked against the device name alone.
    EXPECT_EQ(facts->solid_state, *rotational == 0);
    EXPECT_EQ(facts->nvme, disk.rfind("nvme", 0) == 0);
}

TEST(HardwareEnginesLive, RealPlausibleRecords) {
    std::ostringstream console;
    // The console is a string stream so that the test can show further down that a normal run
    // prints nothing.
    HardwareInfo info(default_system_stats(), default_hardware_fact_provider(), default_registry(), default_host_identity(),
                      console);
    Record memory = info.get_memory_info();
    std::uint64_t kb = 0;
    // MemTotal is the first line of the file and counts units of 1024 bytes: 8388608 kB are
    // 8589934592 bytes. If the line cannot be parsed, kb stays 0 and the comparison fails.
    sscanf(sysfs::read_line("/proc/meminfo").value_or("").c_str(), "MemTotal: %lu kB", &kb);
    EXPECT_EQ(static_cast<std::uint64_t>(memory.integer("total")), kb * 1024);
    EXPECT_EQ(info.get_disk_info().size(), kernel_disks().size());

    Record system = info.get_system_info();
    EXPECT_EQ(system.text("system"), pretty_name());
    EXPECT_EQ(system.text("machine"), std::string(sizeof(void*) == 8 ? "x86_64 (64-bit)" : ""));
    EXPECT_EQ(system.text("boot_time").size(), 19u);
    // The text begins with the year, so a plain string comparison is enough to catch a time far in
    // the future.
    EXPECT_LT(system.text("boot_time"), std::string("2100"));
    EXPECT_EQ(console.str(), "");

    ConfigRating rating(default_system_stats(), default_hardware_fact_provider(), default_registry(), default_storage_query(),
                        default_host_identity(), console);
    Record r = rating.get_rating();
    // A weighted mean cannot fall below its lowest part, and 35, the score for too little memory,
    // is the lowest part score that the tests with fakes expect.
    EXPECT_GE(r.integer("total_score"), 35);
    EXPECT_LE(r.integer("total_score"), 100);
    EXPECT_EQ(r.record("cpu")->integer("cores"), sysconf(_SC_NPROCESSORS_CONF));
    EXPECT_EQ(r.record("cpu")->text("name"), cpuinfo_field("model name"));
    const std::string type = r.record("disk")->text("type");
    // The type depends on the machine, so any of the three known texts passes, but the fallback
    // "Unknown" does not.
    EXPECT_TRUE(type == "HDD" || type == "SSD" || type == "NVMe SSD") << type;
    EXPECT_GT(r.record("system")->integer("process_count"), 0);
}
