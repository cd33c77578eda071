// HardwareInfo against fake platform pieces: records, defaults, fallbacks and console lines.
#include "engines/hardware/hardware_info.h"
#include "hardware_fakes.h"
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

const char* const kAdapterClass =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

struct Collector {
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::shared_ptr<FakeWmiConnector> wmi = std::make_shared<FakeWmiConnector>();
    std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::ostringstream console;
    HardwareInfo info{stats, wmi, registry, host, console};

    std::vector<WmiObject>& instances(const std::string& cls) { return wmi->connection->classes[cls]; }
    int lines() const {
        const std::string text = console.str();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
};

WmiObject os_instance(const std::string& caption) {
    return wmi_object({{"Caption", caption}, {"Version", std::string("10.0.19045")}, {"BuildNumber", std::string("19045")}});
}

}  // namespace

TEST(HardwareInfoSystem, CaptionGivesTheSystemName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Microsoft Windows 11 Pro", "Windows 11"},
        {"Microsoft Windows 10 Home", "Windows 10"},
        {"Microsoft Windows 8.1 Pro", "Windows 8.1"},
        {"Microsoft Windows 8 Enterprise", "Windows 8"},
        {"Microsoft Windows 7 Ultimate", "Windows 7"},
        {"Microsoft Windows Server 2019 Standard", "Windows Server 2019 Standard"},
        {"Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux 12 (bookworm)"},
    };
    for (const auto& [caption, system] : cases) {
        Collector c;
        c.instances("Win32_OperatingSystem") = {os_instance(caption)};
        EXPECT_EQ(c.info.get_system_info().text("system"), system) << caption;
    }
}

TEST(HardwareInfoSystem, ReleaseJoinsBuildAndDisplayVersion) {
    Collector with;
    with.instances("Win32_OperatingSystem") = {os_instance("Microsoft Windows 10 Pro")};
    with.registry->keys[kCurrentVersion].texts["DisplayVersion"] = "22H2";
    Record record = with.info.get_system_info();
    EXPECT_EQ(record.text("release"), "19045 (22H2)");
    EXPECT_EQ(with.registry->open_keys, 0);

    Collector without;
    without.instances("Win32_OperatingSystem") = {os_instance("Microsoft Windows 10 Pro")};
    record = without.info.get_system_info();
    EXPECT_EQ(record.text("release"), "19045");
    EXPECT_EQ(record.text("version"), "10.0.19045");
    EXPECT_EQ(record.text("machine"), "x86_64 (64-bit)");
    EXPECT_EQ(record.text("processor"), "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel");
    EXPECT_EQ(record.text("hostname"), "workstation");
    EXPECT_EQ(record.text("edition"), "");
    EXPECT_EQ(record.keys(), (std::vector<std::string>{"system", "release", "version", "machine", "processor",
                                                        "hostname", "boot_time", "edition"}));
}

TEST(HardwareInfoSystem, BootTimeIsLocalTime) {
    Collector c;
    c.instances("Win32_OperatingSystem") = {os_instance("Microsoft Windows 10 Pro")};
    std::time_t boot = 1700000000;
    std::tm local{};
    ASSERT_TRUE(to_local_time(boot, local));
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(c.info.get_system_info().text("boot_time"), expected);
}

TEST(HardwareInfoSystem, MissingOrNullPropertiesGiveTheFallbackRecord) {
    std::vector<WmiObject> broken = {
        wmi_object({{"Caption", std::string("Microsoft Windows 10 Pro")}, {"Version", std::string("10.0")}}),
        wmi_object({{"Caption", null}, {"Version", std::string("10.0")}, {"BuildNumber", std::string("1")}}),
    };
    for (const auto& instance : broken) {
        Collector c;
        c.instances("Win32_OperatingSystem") = {instance};
        Record record = c.info.get_system_info();
        EXPECT_EQ(record.text("system"), "Linux");
        EXPECT_EQ(record.text("release"), "6.1.0-18-amd64");
        EXPECT_EQ(record.text("machine"), "x86_64");  // no bracketed part in the fallback
        EXPECT_EQ(record.text("edition"), "");
    }
}

TEST(HardwareInfoWithoutWmi, EveryPartDegradesAndEachAttemptPrints) {
    Collector c;
    c.wmi->fails = true;
    Record all = c.info.get_all_info();
    EXPECT_EQ(c.wmi->attempts, 5);
    EXPECT_EQ(c.lines(), 5);
    EXPECT_NE(c.console.str().find("WMI初始化失败: RPC server unavailable\n"), std::string::npos);

    const Record& cpu = *all.record("cpu");
    EXPECT_FALSE(cpu.contains("name"));
    EXPECT_FALSE(cpu.contains("manufacturer"));
    const Record& memory = *all.record("memory");
    EXPECT_EQ(memory.integer("speed"), 0);
    EXPECT_EQ(memory.text("type"), "Unknown");
    EXPECT_TRUE(memory.list("slots")->empty());
    EXPECT_TRUE(all.list("gpu")->empty());
    EXPECT_EQ(all.record("system")->text("machine"), "x86_64");
    // Disks come from the drives, without bytes_per_sector.
    const RecordList& disks = *all.list("disks");
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].as_record().text("model"), "/");
    EXPECT_EQ(disks[0].as_record().integer("total"), 1000);
    EXPECT_FALSE(disks[0].as_record().contains("bytes_per_sector"));
    EXPECT_EQ(all.keys(), (std::vector<std::string>{"system", "cpu", "memory", "disks", "gpu", "network"}));
}

TEST(HardwareInfoWithoutWmi, ALaterRequestConnectsAgain) {
    Collector c;
    c.wmi->fails = true;
    c.info.get_gpu_info();
    c.wmi->fails = false;
    c.instances("Win32_VideoController") = {wmi_object({{"Name", std::string("GPU")}})};
    EXPECT_EQ(c.info.get_gpu_info().size(), 1u);
    c.info.get_gpu_info();
    EXPECT_EQ(c.wmi->attempts, 2);  // a connection once made is kept
}

TEST(HardwareInfoCpu, RecordFromFacilityAndFirstProcessor) {
    Collector c;
    c.instances("Win32_Processor") = {
        wmi_object({{"Name", std::string("Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz  ")},
                    {"Manufacturer", std::string("GenuineIntel")}}),
        wmi_object({{"Name", std::string("second")}, {"Manufacturer", std::string("x")}})};
    Record cpu = c.info.get_cpu_info();
    EXPECT_EQ(cpu.keys(), (std::vector<std::string>{"processor", "physical_cores", "total_cores", "max_frequency",
                                                     "current_frequency", "cpu_percent", "name", "manufacturer"}));
    EXPECT_EQ(cpu.integer("physical_cores"), 4);
    EXPECT_EQ(cpu.integer("total_cores"), 8);
    EXPECT_DOUBLE_EQ(cpu.number("max_frequency"), 4200);
    EXPECT_DOUBLE_EQ(cpu.number("current_frequency"), 2400);
    EXPECT_DOUBLE_EQ(cpu.number("cpu_percent"), 12.5);
    EXPECT_EQ(cpu.text("name"), "Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz  ");  // untrimmed
    EXPECT_EQ(cpu.text("manufacturer"), "GenuineIntel");
}

TEST(HardwareInfoCpu, FrequencyAndWmiFailuresFallBack) {
    Collector none;
    none.stats->freq = std::nullopt;
    none.instances("Win32_Processor") = {wmi_object({{"Name", null}})};
    Record cpu = none.info.get_cpu_info();
    EXPECT_EQ(cpu.number("max_frequency", -1), 0);
    EXPECT_EQ(cpu.text("name"), "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel");
    EXPECT_EQ(cpu.text("manufacturer"), "Unknown");

    Collector failing;
    failing.stats->freq_throws = true;
    failing.wmi->connection->failing["Win32_Processor"] = "quota";
    cpu = failing.info.get_cpu_info();
    EXPECT_EQ(cpu.number("current_frequency", -1), 0);
    EXPECT_EQ(cpu.text("name"), failing.host->processor_text);
    EXPECT_EQ(cpu.text("manufacturer"), "Unknown");

    Collector empty;
    cpu = empty.info.get_cpu_info();
    EXPECT_FALSE(cpu.contains("name"));

    Collector broken;
    broken.stats->counts_throw = true;
    EXPECT_THROW(broken.info.get_all_info(), std::runtime_error);  // the page catches it
}

TEST(HardwareInfoMemory, LaterModulesOverwriteTypeAndSpeed) {
    struct Case {
        std::vector<std::pair<std::int64_t, std::int64_t>> modules;  // (MemoryType, Speed)
        std::string type;
        std::int64_t speed;
    };
    const Case cases[] = {
        {{{24, 1600}, {26, 2666}}, "DDR4", 2666},
        {{{0, 3200}, {0, 0}}, "Unknown", 3200},
        {{{0, 2666}, {0, 3200}}, "Unknown", 3200},
        {{{34, 4800}, {99, 5600}}, "DDR5", 5600},
        {{{20, 0}, {21, 0}, {22, 0}}, "DDR2 FB-DIMM", 0},
    };
    for (const auto& c : cases) {
        Collector col;
        for (auto [type, speed] : c.modules)
            col.instances("Win32_PhysicalMemory").push_back(
                wmi_object({{"MemoryType", type}, {"Speed", speed}, {"Capacity", std::string("8589934592")}}));
        Record memory = col.info.get_memory_info();
        EXPECT_EQ(memory.text("type"), c.type);
        EXPECT_EQ(memory.integer("speed"), c.speed);
    }
}

TEST(HardwareInfoMemory, TheSmbiosCodeNamesTheTypeBeforeTheCimCode) {
    struct Case {
        std::optional<std::int64_t> smbios;
        std::int64_t cim;
        std::string type;
    };
    const Case cases[] = {
        {35, 0, "LPDDR5"},  // Windows 10 and later: CIM 0, SMBIOS code set
        {0x1E, 0, "LPDDR4"},
        {0x22, 0, "DDR5"},
        {0x24, 0, "HBM3"},
        {20, 20, "DDR2 FB-DIMM"},  // the same number means DDR in CIM
        {std::nullopt, 20, "DDR"},  // older systems: the CIM code alone
        {2, 24, "DDR3"},  // SMBIOS "Unknown" leaves the CIM code to name it
        {0x16, 0, "Unknown"},  // reserved
    };
    for (const auto& c : cases) {
        Collector col;
        WmiObject module = wmi_object({{"MemoryType", c.cim}, {"Capacity", std::string("8589934592")}});
        if (c.smbios) module.set("SMBIOSMemoryType", *c.smbios);
        col.instances("Win32_PhysicalMemory").push_back(module);
        EXPECT_EQ(col.info.get_memory_info().text("type"), c.type) << c.type;
    }
}

TEST(HardwareInfoMemory, SlotsForNonZeroCapacitiesAndWalkEndsOnFailure) {
    Collector c;
    c.instances("Win32_PhysicalMemory") = {
        wmi_object({{"Capacity", std::string("17179869184")}, {"Speed", std::int64_t{0}}}),
        wmi_object({{"Capacity", std::string("0")}, {"Speed", std::int64_t{3200}}}),
        wmi_object({{"Capacity", std::string("1610612736")}}),
        wmi_object({{"Capacity", std::string("not a number")}, {"Speed", std::int64_t{9999}}}),
        wmi_object({{"Capacity", std::string("8589934592")}, {"MemoryType", std::int64_t{26}}})};
    Record memory = c.info.get_memory_info();
    const RecordList& slots = *memory.list("slots");
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_DOUBLE_EQ(slots[0].as_record().number("capacity"), 16.0);
    EXPECT_EQ(slots[0].as_record().integer("speed", -1), 0);
    EXPECT_DOUBLE_EQ(slots[1].as_record().number("capacity"), 1.5);
    EXPECT_EQ(memory.integer("speed"), 9999);  // read before the failing capacity
    EXPECT_EQ(memory.text("type"), "Unknown");  // the module after the failure is not read
    EXPECT_EQ(memory.integer("total"), 17179869184);
    EXPECT_DOUBLE_EQ(memory.number("swap_percentage"), 50.0);
}

TEST(HardwareInfoDisks, RecordsWithDefaultsAndTrimmedSerial) {
    Collector c;
    c.instances("Win32_DiskDrive") = {
        wmi_object({{"Model", std::string("Samsung SSD 980 PRO 1TB")},
                    {"Size", std::string("1000202273280")},
                    {"MediaType", std::string("Fixed hard disk media")},
                    {"InterfaceType", std::string("SCSI")},
                    {"FirmwareRevision", std::string("5B2QGXA7")},
                    {"SerialNumber", std::string("  S5GXNF0R123456  ")},
                    {"BytesPerSector", std::int64_t{4096}}}),
        wmi_object({{"Model", null}, {"Size", std::string("")}, {"SerialNumber", std::string("")}})};
    RecordList disks = c.info.get_disk_info();
    ASSERT_EQ(disks.size(), 2u);
    const Record& first = disks[0].as_record();
    EXPECT_EQ(first.integer("total"), 1000202273280);
    EXPECT_EQ(first.text("serial"), "S5GXNF0R123456");
    EXPECT_EQ(first.integer("bytes_per_sector"), 4096);
    const Record& second = disks[1].as_record();
    EXPECT_EQ(second.text("model", "x"), "");
    EXPECT_EQ(second.integer("total", -1), 0);
    EXPECT_EQ(second.text("serial", "x"), "");
    EXPECT_EQ(second.text("firmware", "x"), "");
    EXPECT_EQ(second.integer("bytes_per_sector"), 512);
}

TEST(HardwareInfoDisks, FailureKeepsDrivesReadAndFallsBackWhenNoneWere) {
    Collector partial;
    partial.instances("Win32_DiskDrive") = {wmi_object({{"Model", std::string("A")}, {"Size", std::string("10")}}),
                                           wmi_object({{"Model", std::string("B")}, {"Size", std::string("x")}})};
    EXPECT_EQ(partial.info.get_disk_info().size(), 1u);
    EXPECT_NE(partial.console.str().find("获取物理磁盘信息失败: "), std::string::npos);

    Collector fails;
    fails.wmi->connection->failing["Win32_DiskDrive"] = "access denied";
    fails.stats->partitions = {{"/", "/", "ext4", ""}, {"/media/cd", "/media/cd", "iso9660", ""},
                               {"/home", "/home", "ext4", ""}};
    fails.stats->usage["/home"] = {5000, 1, 4999, 0.0};
    RecordList disks = fails.info.get_disk_info();
    EXPECT_EQ(fails.console.str(), "获取物理磁盘信息失败: access denied\n");
    ASSERT_EQ(disks.size(), 2u);  // the unreadable drive is skipped
    EXPECT_EQ(disks[1].as_record().text("model"), "/home");
    EXPECT_EQ(disks[1].as_record().integer("total"), 5000);

    Collector nothing;
    nothing.stats->partitions_throw = true;
    EXPECT_TRUE(nothing.info.get_disk_info().empty());
}

TEST(HardwareInfoGpu, NullsGiveDefaults) {
    Collector c;
    c.instances("Win32_VideoController") = {
        wmi_object({{"Name", std::string("Microsoft Basic Display Adapter")}, {"DriverVersion", null},
                    {"CurrentHorizontalResolution", null}, {"CurrentVerticalResolution", null}})};
    RecordList gpus = c.info.get_gpu_info();
    ASSERT_EQ(gpus.size(), 1u);
    const Record& gpu = gpus[0].as_record();
    EXPECT_EQ(gpu.text("driver_version"), "Unknown");
    EXPECT_EQ(gpu.text("video_processor"), "Unknown");
    EXPECT_EQ(gpu.text("video_mode"), "Unknown");
    EXPECT_EQ(gpu.text("resolution"), "0 x 0");
    EXPECT_EQ(gpu.integer("adapter_ram", -1), 0);
}

TEST(HardwareInfoGpu, OutOfRangeMemoryGoesToTheRegistry) {
    struct Case {
        std::int64_t adapter_ram;
        std::string name;
        std::string driver_desc;
        std::int64_t expected;
    };
    const std::int64_t eight_gib = 8589934592;
    const Case cases[] = {
        {-2147483648, "NVIDIA GeForce RTX 3070", "NVIDIA GeForce RTX 3070", eight_gib},
        {107374182401, "NVIDIA GeForce RTX 3070", "NVIDIA GeForce RTX 3070", eight_gib},
        {0, "AMD Radeon RX 6700 XT", "AMD Radeon RX 6700", eight_gib},        // DriverDesc shorter
        {0, "Radeon RX 6700", "AMD Radeon RX 6700 XT (Microsoft Corp.)", eight_gib},  // Name shorter
        {0, "nvidia geforce rtx 3070", "NVIDIA GeForce RTX 3070", 0},         // case-sensitive
        {1073741824, "NVIDIA GeForce RTX 3070", "NVIDIA GeForce RTX 3070", 1073741824},
        {107374182400, "X", "Y", 107374182400},
    };
    for (const auto& k : cases) {
        Collector c;
        FakeRegistryNode& cls = c.registry->keys[kAdapterClass];
        FakeRegistryNode locked;
        locked.unopenable = true;
        FakeRegistryNode no_desc;
        no_desc.numbers["HardwareInformation.qwMemorySize"] = 1;
        FakeRegistryNode zero;
        zero.texts["DriverDesc"] = k.driver_desc;
        zero.numbers["HardwareInformation.qwMemorySize"] = 0;
        FakeRegistryNode match;
        match.texts["DriverDesc"] = k.driver_desc;
        match.numbers["HardwareInformation.qwMemorySize"] = eight_gib;
        cls.subkeys = {locked, no_desc, zero, match};
        c.instances("Win32_VideoController") = {wmi_object({{"Name", k.name}, {"AdapterRAM", k.adapter_ram}})};
        RecordList gpus = c.info.get_gpu_info();
        ASSERT_EQ(gpus.size(), 1u);
        EXPECT_EQ(gpus[0].as_record().integer("adapter_ram"), k.expected) << k.name << " " << k.adapter_ram;
        EXPECT_EQ(c.registry->open_keys, 0);
    }
}

TEST(HardwareInfoGpu, FailureReturnsAdaptersReadBefore) {
    Collector c;
    c.instances("Win32_VideoController") = {
        wmi_object({{"Name", std::string("first")}}),
        wmi_object({{"Name", std::string("second")}, {"AdapterRAM", std::string("lots")}})};
    EXPECT_EQ(c.info.get_gpu_info().size(), 1u);
    EXPECT_EQ(c.console.str().rfind("GPU info error: ", 0), 0u);
}

TEST(HardwareInfoNetwork, LinkAndIpv4AddressesOnly) {
    Collector c;
    c.stats->addresses = {
        {"eth0", {{AddressFamily::link, "52:54:00:12:34:56", ""},
                  {AddressFamily::ipv4, "10.0.0.5", "255.255.255.0"},
                  {AddressFamily::ipv4, "10.0.0.6", "255.255.255.0"},
                  {AddressFamily::ipv6, "fe80::1", ""}}},
        {"tun0", {{AddressFamily::ipv4, "10.8.0.2", "255.255.255.0"}}},
        {"six", {{AddressFamily::ipv6, "2001:db8::1", ""}}},
        {"late", {{AddressFamily::ipv4, "192.168.1.2", ""}, {AddressFamily::link, "aa:bb:cc:dd:ee:ff", ""}}},
    };
    Record map = c.info.get_network_info();
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"eth0", "late", "tun0"}));
    EXPECT_EQ(map.record("eth0")->text("mac"), "52:54:00:12:34:56");
    EXPECT_EQ(map.record("eth0")->text("ip"), "10.0.0.6");  // a later address replaces an earlier one
    EXPECT_TRUE(map.record("tun0")->find("mac")->is_null());
    EXPECT_EQ(map.record("tun0")->text("ip"), "10.8.0.2");
    // Windows lists the link address after the IPv4 ones: the record keeps both.
    EXPECT_EQ(map.record("late")->text("mac"), "aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(map.record("late")->text("ip"), "192.168.1.2");
}
