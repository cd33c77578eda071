// HardwareInfo against fake platform pieces: records, defaults, fallbacks and console lines.
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "hardware_fakes.h"
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

// Each test sets fields on fake statistics, fact, registry and host objects, asks a HardwareInfo
// for one part or for everything, and compares the record that comes back. Collector ties the
// fakes to one HardwareInfo and a console stream, so the printed failure lines can be checked as
// well. Both sides hold the same fakes through shared pointers, so a change made after
// construction is seen by the next request. Connected state outlives a request, so the table tests
// build a new Collector for each row.
const char* const kAdapterClass =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

struct Collector {
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::shared_ptr<FakeFactProvider> facts = std::make_shared<FakeFactProvider>();
    std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::ostringstream console;
    // Must stay the last member: members are initialised in declaration order, and this one takes
    // the pointers and the stream declared above it. It is also destroyed first, while the stream
    // still exists.
    HardwareInfo info{stats, facts, registry, host, console};

    FakeFactSource& source() { return *facts->source; }
    // Counts line ends, so a message printed without a closing newline would not be counted.
    int lines() const {
        const std::string text = console.str();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
};

// Fills the caption, version and build number that the full record is made from. The fallback test
// below builds its instances by hand, because it has to leave one of them out.
OperatingSystemFacts os_instance(const std::string& caption) {
    return OperatingSystemFacts{.caption = caption, .version = "10.0.19045", .build_number = "19045"};
}

}  // namespace

TEST(HardwareInfoSystem, CaptionGivesTheSystemName) {
    // A client caption is cut to the product and its number, a server caption loses just the
    // leading "Microsoft ", and a caption without that prefix passes unchanged. The 8.1 row guards
    // the order of matching: "Windows 8" is also the start of "Windows 8.1", so trying the shorter
    // name first would give the wrong system.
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
        c.source().systems = {os_instance(caption)};
        EXPECT_EQ(c.info.get_system_info().text("system"), system) << caption;
    }
}

TEST(HardwareInfoSystem, ReleaseJoinsBuildAndDisplayVersion) {
    Collector with;
    with.source().systems = {os_instance("Microsoft Windows 10 Pro")};
    // The bracketed part of the release comes from this registry value, not from the facts: build
    // 19045 and "22H2" give "19045 (22H2)".
    with.registry->keys[kCurrentVersion].texts["DisplayVersion"] = "22H2";
    Record record = with.info.get_system_info();
    EXPECT_EQ(record.text("release"), "19045 (22H2)");
    // A count back at zero shows that the key opened for DisplayVersion was closed again.
    EXPECT_EQ(with.registry->open_keys, 0);

    // With no such registry value the release is the bare build number, with no empty brackets
    // after it.
    Collector without;
    without.source().systems = {os_instance("Microsoft Windows 10 Pro")};
    record = without.info.get_system_info();
    EXPECT_EQ(record.text("release"), "19045");
    EXPECT_EQ(record.text("version"), "10.0.19045");
    EXPECT_EQ(record.text("machine"), "x86_64 (64-bit)");
    EXPECT_EQ(record.text("processor"), "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel");
    EXPECT_EQ(record.text("hostname"), "workstation");
    EXPECT_EQ(record.text("edition"), "");
    // The vectors are compared element by element, so this fixes the order of the keys as well as
    // their names. It also shows that edition is present and empty, which the text check alone
    // cannot tell from a missing key.
    EXPECT_EQ(record.keys(), (std::vector<std::string>{"system", "release", "version", "machine", "processor",
                                                        "hostname", "boot_time", "edition"}));
}

TEST(HardwareInfoSystem, BootTimeIsLocalTime) {
    Collector c;
    c.source().systems = {os_instance("Microsoft Windows 10 Pro")};
    // Has to equal the boot time that the fake statistics report by default. The expected text is
    // made from it in the time zone of the machine running the test, so the check holds in
    // whatever zone that is.
    std::time_t boot = 1700000000;
    std::tm local{};
    ASSERT_TRUE(to_local_time(boot, local));
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(c.info.get_system_info().text("boot_time"), expected);
}

TEST(HardwareInfoSystem, MissingOrNullPropertiesGiveTheFallbackRecord) {
    // The first instance lacks a build number and the second a caption. One missing property is
    // enough to drop the whole instance: even the caption and version that are present do not
    // reach the record, which is filled from the host instead.
    const OperatingSystemFacts broken[] = {
        {.caption = "Microsoft Windows 10 Pro", .version = "10.0"},
        {.version = "10.0", .build_number = "1"},
    };
    for (const auto& instance : broken) {
        Collector c;
        c.source().systems = {instance};
        Record record = c.info.get_system_info();
        EXPECT_EQ(record.text("system"), "Linux");
        EXPECT_EQ(record.text("release"), "6.1.0-18-amd64");
        EXPECT_EQ(record.text("machine"), "x86_64");  // no bracketed part in the fallback
        EXPECT_EQ(record.text("edition"), "");
    }
}

TEST(HardwareInfoWithoutFactSource, EveryPartDegradesAndEachAttemptPrints) {
    Collector c;
    c.facts->fails = true;
    Record all = c.info.get_all_info();
    // The record has six parts but the source is tried five times, with one line printed per try.
    // A failure is therefore not remembered from one part to the next within the same request.
    EXPECT_EQ(c.facts->attempts, 5);
    EXPECT_EQ(c.lines(), 5);
    EXPECT_NE(c.console.str().find("WMI初始化失败: RPC server unavailable\n"), std::string::npos);

    const Record& cpu = *all.record("cpu");
    // With no source the two keys are left out altogether. That differs from a source that opens
    // but fails to list processors, where both keys exist and hold fallback values.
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
    // An assertion that stops the test, because the lines below index the first element.
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].as_record().text("model"), "/");
    EXPECT_EQ(disks[0].as_record().integer("total"), 1000);
    EXPECT_FALSE(disks[0].as_record().contains("bytes_per_sector"));
    EXPECT_EQ(all.keys(), (std::vector<std::string>{"system", "cpu", "memory", "disks", "gpu", "network"}));
}

// Three requests make two attempts: the first fails, the second connects and the third reuses that
// connection. Remembering the failure would leave the count at 1 and the list empty, and
// forgetting the success would raise it to 3.
TEST(HardwareInfoWithoutFactSource, ALaterRequestConnectsAgain) {
    Collector c;
    c.facts->fails = true;
    c.info.get_gpu_info();
    c.facts->fails = false;
    c.source().adapters = {{.name = "GPU"}};
    EXPECT_EQ(c.info.get_gpu_info().size(), 1u);
    c.info.get_gpu_info();
    EXPECT_EQ(c.facts->attempts, 2);  // a connection once made is kept
}

TEST(HardwareInfoWithoutFactSource, TheRatingAndTheCollectorShareOneOpenedSource) {
    auto stats = std::make_shared<FakeStats>();
    auto provider = std::make_shared<FakeFactProvider>();
    provider->fails = true;
    // The wrapper is what both objects receive, so the source opened for one serves the other.
    // Handing each of them the bare provider would let each open it separately.
    auto shared = shared_hardware_fact_provider(provider);
    std::ostringstream console;
    HardwareInfo info(stats, shared, std::make_shared<FakeRegistry>(), std::make_shared<FakeHost>(), console);
    ConfigRating rating(stats, shared, std::make_shared<FakeRegistry>(), std::make_shared<FakeStorage>(),
                        std::make_shared<FakeHost>(), console);
    EXPECT_TRUE(info.get_gpu_info().empty());
    // Exactly one line also shows that neither constructor had tried the source: the failed try
    // comes from the request just above.
    EXPECT_EQ(console.str(), "WMI初始化失败: RPC server unavailable\n");  // tried again next time

    provider->fails = false;
    provider->source->adapters = {{.name = "NVIDIA GeForce RTX 4070"}};
    EXPECT_EQ(info.get_gpu_info().size(), 1u);
    EXPECT_EQ(rating._rate_gpu().first, 95);
    // One failed attempt and one successful one. The rating call adds none, since the collector's
    // request has already opened the shared source.
    EXPECT_EQ(provider->attempts, 2);

    // A null provider may be wrapped: opening it then reports an error like other failures.
    EXPECT_EQ(shared_hardware_fact_provider(nullptr)->open().error(), "no hardware fact provider");
}

TEST(HardwareInfoCpu, RecordFromFacilityAndFirstProcessor) {
    Collector c;
    // Two processors are listed, but the record takes its name and manufacturer from the first
    // alone.
    c.source().cpus = {{.name = "Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz  ", .manufacturer = "GenuineIntel"},
                       {.name = "second", .manufacturer = "x"}};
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

TEST(HardwareInfoCpu, FrequencyAndListingFailuresFallBack) {
    Collector none;
    none.stats->freq = std::nullopt;
    // One processor is listed with its properties unset, so the name falls back to the host's
    // processor text and the manufacturer to "Unknown".
    none.source().cpus = {ProcessorFacts{}};
    Record cpu = none.info.get_cpu_info();
    // The second argument is returned when there is no value, so getting 0 and not -1 proves that
    // a zero was stored. Other checks in these tests use -1 or "x" in the same way.
    EXPECT_EQ(cpu.number("max_frequency", -1), 0);
    EXPECT_EQ(cpu.text("name"), "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel");
    EXPECT_EQ(cpu.text("manufacturer"), "Unknown");

    Collector failing;
    failing.stats->freq = std::nullopt;
    // A listing that fails gives the same fallbacks as a processor without properties.
    failing.source().failing["processors"] = "quota";
    cpu = failing.info.get_cpu_info();
    EXPECT_EQ(cpu.number("current_frequency", -1), 0);
    EXPECT_EQ(cpu.text("name"), failing.host->processor_text);
    EXPECT_EQ(cpu.text("manufacturer"), "Unknown");

    // A listing that succeeds but is empty is a third case: no fallback name is written and the
    // key is absent.
    Collector empty;
    cpu = empty.info.get_cpu_info();
    EXPECT_FALSE(cpu.contains("name"));

    Collector broken;
    broken.stats->counts_fail = true;
    // The processor count has no fallback, so its failure ends the whole collection. collect()
    // passes the error on, while get_all_info() turns it into a record with no keys, not a partial
    // one.
    EXPECT_EQ(broken.info.collect().error(), "no processor count");  // the page shows no cards
    EXPECT_EQ(broken.info.get_all_info().size(), 0u);
}

TEST(HardwareInfoMemory, LaterModulesOverwriteTypeAndSpeed) {
    struct Case {
        std::vector<std::pair<std::int64_t, std::int64_t>> modules;  // (MemoryType, Speed)
        std::string type;
        std::int64_t speed;
    };
    // Modules are read in order and a usable value replaces the one before it, while an unnamed
    // type code or a zero speed changes nothing. In the fourth row 34 sets DDR5, 99 names no type
    // and leaves it, and the speed moves from 4800 to 5600. In the last row the three codes each
    // name a type, so the third one stays.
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
            col.source().modules.push_back(
                {.capacity = 8589934592, .speed = speed, .cim_type = static_cast<int>(type)});
        Record memory = col.info.get_memory_info();
        EXPECT_EQ(memory.text("type"), c.type);
        EXPECT_EQ(memory.integer("speed"), c.speed);
    }
}

TEST(HardwareInfoMemory, TheSmbiosCodeNamesTheTypeBeforeTheCimCode) {
    struct Case {
        std::optional<int> smbios;
        int cim;
        std::string type;
    };
    // The two numberings agree in places, as with 34 (0x22 here), which is DDR5 in both, and
    // differ in others. Asking the CIM code first would therefore show up only in the row where
    // both are 20.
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
        col.source().modules.push_back({.capacity = 8589934592, .smbios_type = c.smbios, .cim_type = c.cim});
        EXPECT_EQ(col.info.get_memory_info().text("type"), c.type) << c.type;
    }
}

TEST(HardwareInfoMemory, SlotsForKnownNonZeroCapacitiesAndNoneWhenTheListingFails) {
    Collector c;
    // Five modules give three slots: the one with zero capacity and the one with none are skipped.
    // Slot positions therefore do not match module positions, and slots[1] is the third module.
    c.source().modules = {{.capacity = 17179869184, .speed = 0},
                          {.capacity = 0, .speed = 3200},
                          {.capacity = 1610612736},
                          {.speed = 9999},
                          {.capacity = 8589934592, .cim_type = 26}};
    Record memory = c.info.get_memory_info();
    const RecordList& slots = *memory.list("slots");
    ASSERT_EQ(slots.size(), 3u);
    // Capacities are bytes divided by 1073741824: 17179869184 gives 16 and 1610612736 gives 1.5,
    // so the fraction is kept.
    EXPECT_DOUBLE_EQ(slots[0].as_record().number("capacity"), 16.0);
    EXPECT_EQ(slots[0].as_record().integer("speed", -1), 0);
    EXPECT_DOUBLE_EQ(slots[1].as_record().number("capacity"), 1.5);
    EXPECT_DOUBLE_EQ(slots[2].as_record().number("capacity"), 8.0);
    EXPECT_EQ(memory.integer("speed"), 9999);  // from a module without a known capacity
    EXPECT_EQ(memory.text("type"), "DDR4");
    // The total comes from the system statistics, not from adding up the modules, which would come
    // to 25.5 GiB here.
    EXPECT_EQ(memory.integer("total"), 17179869184);
    EXPECT_DOUBLE_EQ(memory.number("swap_percentage"), 50.0);

    Collector failing;
    failing.source().modules = c.source().modules;
    // The modules are still set, so the empty slots and default values below come from the failure
    // alone. The total survives because it does not depend on the listing.
    failing.source().failing["memory"] = "quota";
    memory = failing.info.get_memory_info();
    EXPECT_TRUE(memory.list("slots")->empty());
    EXPECT_EQ(memory.text("type"), "Unknown");
    EXPECT_EQ(memory.integer("speed"), 0);
    EXPECT_EQ(memory.integer("total"), 17179869184);
}

TEST(HardwareInfoDisks, RecordsWithDefaultsAndTrimmedSerial) {
    Collector c;
    c.source().drives = {{.model = "Samsung SSD 980 PRO 1TB",
                          .size = 1000202273280,
                          .media_type = "Fixed hard disk media",
                          .interface_type = "SCSI",
                          .firmware = "5B2QGXA7",
                          .serial_number = "  S5GXNF0R123456  ",
                          .bytes_per_sector = 4096},
                         {.serial_number = ""}};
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

TEST(HardwareInfoDisks, AFailedListingFallsBackToThePartitions) {
    Collector fails;
    // This drive must not appear in the result: a failed listing is replaced by the partitions,
    // not merged with them.
    fails.source().drives = {{.model = "A", .size = 10}};
    fails.source().failing["disks"] = "access denied";
    fails.stats->partitions = {{"/", "/", "ext4", ""}, {"/media/cd", "/media/cd", "iso9660", ""},
                               {"/home", "/home", "ext4", ""}};
    // The first figure is the total checked below. No usage is set for /media/cd, which makes it
    // the unreadable drive.
    fails.stats->usage["/home"] = {5000, 1, 4999, 0.0};
    RecordList disks = fails.info.get_disk_info();
    EXPECT_EQ(fails.console.str(), "获取物理磁盘信息失败: access denied\n");
    ASSERT_EQ(disks.size(), 2u);  // the unreadable drive is skipped
    EXPECT_EQ(disks[1].as_record().text("model"), "/home");
    EXPECT_EQ(disks[1].as_record().integer("total"), 5000);

    // When no drive is listed and the partitions fail too, the caller gets an empty list and not
    // an error.
    Collector nothing;
    nothing.stats->partitions_fail = true;
    EXPECT_TRUE(nothing.info.get_disk_info().empty());
}

TEST(HardwareInfoGpu, NullsGiveDefaults) {
    Collector c;
    c.source().adapters = {{.name = "Microsoft Basic Display Adapter"}};
    RecordList gpus = c.info.get_gpu_info();
    ASSERT_EQ(gpus.size(), 1u);
    const Record& gpu = gpus[0].as_record();
    EXPECT_EQ(gpu.text("driver_version"), "Unknown");
    EXPECT_EQ(gpu.text("video_processor"), "Unknown");
    EXPECT_EQ(gpu.text("video_mode"), "Unknown");
    // Unset width and height are written as zeros, so the text keeps its shape.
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
    // A reported size from 1 byte up to and including 107374182400 (100 GiB) is kept, even when
    // the registry holds another figure for that adapter. Zero, negative and larger sizes are
    // looked up by name, and a match needs one of the two names to contain the other. When nothing
    // matches, as in the case-sensitive row, the size stays 0.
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
        // The search has to pass three entries before the good one: a key that cannot be opened,
        // one without a description and one that matches but holds zero. Accepting the second
        // would give 1, and stopping at the third would give 0.
        cls.subkeys = {locked, no_desc, zero, match};
        c.source().adapters = {{.name = k.name, .adapter_ram = k.adapter_ram}};
        RecordList gpus = c.info.get_gpu_info();
        ASSERT_EQ(gpus.size(), 1u);
        EXPECT_EQ(gpus[0].as_record().integer("adapter_ram"), k.expected) << k.name << " " << k.adapter_ram;
        // Checked for every row, so keys must be closed both when a match is found and when the
        // search ends without one.
        EXPECT_EQ(c.registry->open_keys, 0);
    }
}

TEST(HardwareInfoGpu, AFailedListingGivesNoAdaptersAndALine) {
    Collector c;
    c.source().adapters = {{.name = "first"}};
    // One adapter is set, yet none is returned: a failed listing yields no partial result.
    c.source().failing["graphics"] = "quota";
    EXPECT_TRUE(c.info.get_gpu_info().empty());
    EXPECT_EQ(c.console.str(), "GPU info error: quota\n");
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
    // An interface with neither a link nor an IPv4 address, such as "six", gets no entry. The
    // names come back in alphabetical order, not in the order written above.
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"eth0", "late", "tun0"}));
    EXPECT_EQ(map.record("eth0")->text("mac"), "52:54:00:12:34:56");
    EXPECT_EQ(map.record("eth0")->text("ip"), "10.0.0.6");  // a later address replaces an earlier one
    // A missing address is stored as null under its key, not left out, so a reader can look up
    // "mac" on each entry.
    EXPECT_TRUE(map.record("tun0")->find("mac")->is_null());
    EXPECT_EQ(map.record("tun0")->text("ip"), "10.8.0.2");
    // Windows lists the link address after the IPv4 ones: the record keeps both.
    EXPECT_EQ(map.record("late")->text("mac"), "aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(map.record("late")->text("ip"), "192.168.1.2");
}
