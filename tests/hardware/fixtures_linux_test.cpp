// The Linux backends reading recorded /proc and /sys trees of machines we do not have:
// an NVMe laptop with two DDR5 modules and an AMD GPU, and a VM without SMBIOS or DRM.
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "fixture_machines.h"
#include "hardware_fakes.h"
#include "platform/linux/linux_host_identity.h"
#include "platform/linux/linux_storage_query.h"
#include "platform/linux/linux_system_stats.h"
#include "platform/linux/smbios.h"
#include "platform/linux/sysfs_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace quiva;
using quiva::testing_fakes::FixtureProvider;
using quiva::testing_fakes::TableNames;

namespace {

// The readers put this root in front of absolute paths such as /proc/meminfo, so it carries no
// trailing slash.
const std::string kLaptop = std::string(QUIVA_FIXTURES_DIR) + "/hardware/nvme_laptop";
const std::string kVm = std::string(QUIVA_FIXTURES_DIR) + "/hardware/vm";

// Builds a new source on each call, with the fixed name table in place of the host's PCI ID
// database, so the expected names do not depend on where the tests run.
LinuxHardwareFacts facts_at(const std::string& root) { return LinuxHardwareFacts(root, std::make_shared<TableNames>()); }

// Besides collecting the mount points, this checks that every partition names its mount point as
// its device. The order of the listing is kept, so callers comparing the result also pin the
// order.
std::vector<std::string> mountpoints(const std::vector<Partition>& partitions) {
    std::vector<std::string> points;
    for (const auto& p : partitions) {
        EXPECT_EQ(p.device, p.mountpoint);
        points.push_back(p.mountpoint);
    }
    return points;
}

}  // namespace

TEST(LaptopFixture, StatisticsFromProcAndSys) {
    // The root replaces the running system's /proc and /sys, so every figure below belongs to the
    // recorded laptop.
    LinuxSystemStats stats(kLaptop);
    EXPECT_EQ(*stats.cpu_count(true), 4);
    EXPECT_EQ(*stats.cpu_count(false), 2);
    auto freq = stats.cpu_freq();
    ASSERT_TRUE(freq);
    EXPECT_DOUBLE_EQ(freq->current, 2200.0);
    EXPECT_DOUBLE_EQ(freq->max, 4900.0);
    EXPECT_DOUBLE_EQ(freq->min, 400.0);
    EXPECT_DOUBLE_EQ(*stats.cpu_percent(0), 0.0);  // no ticks passed between the two reads

    auto vm = *stats.virtual_memory();
    // The kB figures of meminfo come back as bytes. The ull suffix keeps the product in 64 bits:
    // 32614428 * 1024 is 33397174272, too large for 32.
    EXPECT_EQ(vm.total, 32614428ull * 1024);
    EXPECT_EQ(vm.available, 20000000ull * 1024);
    EXPECT_EQ(vm.used, (32614428ull - 20000000ull) * 1024);
    // Used over total is 12614428 / 32614428, or 38.677 percent, so the value must have been
    // rounded to one decimal to match.
    EXPECT_DOUBLE_EQ(vm.percent, 38.7);
    auto swap = *stats.swap_memory();
    EXPECT_EQ(swap.used, (8388604ull - 7340028ull) * 1024);
    // 1048576 kB of 8388604 kB are in use, a hair above 12.5 percent; only the rounded value
    // passes this comparison.
    EXPECT_DOUBLE_EQ(swap.percent, 12.5);

    // Block-backed mounts only, escapes decoded, doubles and missing folders left out.
    EXPECT_EQ(mountpoints(*stats.disk_partitions()), (std::vector<std::string>{"/", "/boot/efi", "/home/my files"}));
    EXPECT_DOUBLE_EQ(*stats.boot_time(), 1700000000.0);
    // Numeric order: sorted as text, 42 would come before 7.
    EXPECT_EQ(*stats.pids(), (std::vector<int>{7, 42}));
    // A process name may hold blanks and brackets of its own. Ending it at the first closing
    // bracket would give "my (odd".
    EXPECT_EQ(*stats.process_name(42), "my (odd) proc");
    // Longer than the 15 characters Linux keeps of an ordinary task name, so this shows that the
    // name is not cut there.
    EXPECT_EQ(*stats.process_name(7), "kworker/u16:0-events_unbound");
}

TEST(LaptopFixture, ProcessorAndIdentification) {
    auto processors = *facts_at(kLaptop).processors();
    // One entry stands for the whole package: its two cores and four logical processors are counts
    // inside it, not entries of their own.
    ASSERT_EQ(processors.size(), 1u);
    EXPECT_EQ(processors[0].name, "AMD Ryzen 9 6900HX with Radeon Graphics");
    EXPECT_EQ(processors[0].manufacturer, "AuthenticAMD");
    EXPECT_EQ(processors[0].cores, 2);
    EXPECT_EQ(processors[0].logical_processors, 4);
    EXPECT_EQ(processors[0].max_clock_mhz, 4900);
    LinuxHostIdentity host(kLaptop);
    EXPECT_EQ(*host.processor(), "AMD64 Family 25 Model 68 Stepping 1, AuthenticAMD");
    // Host name and kernel release also come from the tree, not from the machine running the test.
    EXPECT_EQ(*host.hostname(), "laptop");
    EXPECT_EQ(*host.release(), "6.5.0-1-amd64");
}

TEST(LaptopFixture, TwoDdr5ModulesFromSmbios) {
    auto modules = *facts_at(kLaptop).memory_modules();
    ASSERT_EQ(modules.size(), 2u);  // the empty slot is not a module
    for (const auto& m : modules) {
        // 16 GiB per module, 16 * 1024 * 1024 * 1024 bytes.
        EXPECT_EQ(m.capacity, 17179869184);
        // On Linux the type arrives only as the SMBIOS code. The CIM field stays unset, and the
        // collector test below still has to arrive at "DDR5".
        EXPECT_FALSE(m.cim_type);
        EXPECT_EQ(m.smbios_type, 0x22);
        EXPECT_EQ(m.speed, 4800);  // the second through ExtendedSpeed
        EXPECT_EQ(m.configured_speed, 4800);
        EXPECT_EQ(m.manufacturer, "Samsung");
        EXPECT_EQ(m.part_number, "M425R2GA3BB0-CQKOL");
    }
    // The modules share every value checked in the loop, so the serial number and bank label are
    // what show that they are two separate entries in table order.
    EXPECT_EQ(modules[0].serial_number, "12345678");
    EXPECT_EQ(modules[1].bank_label, "P0 CHANNEL B");
}

TEST(SmbiosTable, EdgeCasesOfType17) {
    auto table = sysfs::read_text(kLaptop + "/sys/firmware/dmi/tables/DMI");
    ASSERT_TRUE(table);
    auto devices = parse_smbios_memory_devices(*table);
    // The parser reports the empty slot too, with a size of 0; leaving it out is the work of
    // memory_modules(), which lists two for the same table.
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[2].size_bytes, 0u);
    EXPECT_FALSE(devices[2].speed);               // 0 is unknown
    EXPECT_FALSE(devices[2].configured_speed);    // too short a structure to carry it
    EXPECT_EQ(devices[2].manufacturer, "");       // "Not Specified" is a placeholder
    // A table cut inside the second module keeps the whole first one.
    auto cut = parse_smbios_memory_devices(table->substr(0, table->find("P0 CHANNEL B")));
    // The cut falls at the bank label among the second module's strings, so that structure is
    // incomplete and must be dropped whole instead of being returned with missing text.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size_bytes, 17179869184u);
    EXPECT_TRUE(parse_smbios_memory_devices("").empty());
    // Type 0x11 is 17, a memory device, but the stated length of 2 is shorter than the four-byte
    // SMBIOS structure header. The parser has to stop without reading past the end.
    EXPECT_TRUE(parse_smbios_memory_devices(std::string("\x11\x02", 2)).empty());
}

TEST(LaptopFixture, NvmeDiskAndUsbStick) {
    auto drives = *facts_at(kLaptop).disk_drives();
    ASSERT_EQ(drives.size(), 2u);  // loop0 has no device
    EXPECT_EQ(drives[0].model, "Samsung SSD 980 PRO 1TB");
    // 1953525168 units of 512 bytes; sysfs counts a disk's size in that unit whatever its logical
    // sector size is.
    EXPECT_EQ(drives[0].size, 1000204886016);
    EXPECT_EQ(drives[0].interface_type, "NVMe");
    EXPECT_EQ(drives[0].media_type, "Fixed hard disk media");
    EXPECT_EQ(drives[0].firmware, "5B2QGXA7");
    EXPECT_EQ(drives[0].serial_number, "S5GXNF0R123456");
    EXPECT_EQ(drives[0].bytes_per_sector, 512);
    EXPECT_EQ(drives[1].model, "SanDisk Ultra");
    EXPECT_EQ(drives[1].interface_type, "USB");
    EXPECT_EQ(drives[1].media_type, "Removable Media");
    // A stick without a serial number leaves the field unset, not empty, so callers can tell that
    // nothing was reported.
    EXPECT_FALSE(drives[1].serial_number);

    LinuxStorageQuery storage(kLaptop);
    EXPECT_TRUE(storage.is_system_drive("/"));
    EXPECT_FALSE(storage.is_system_drive("/boot/efi"));
    // The query takes a mount point and has to find the disk behind the partition mounted there.
    auto facts = storage.query("/");
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->solid_state);
    EXPECT_TRUE(facts->nvme);
}

TEST(LaptopFixture, AmdGpuFromDrm) {
    auto gpus = *facts_at(kLaptop).graphics_adapters();
    ASSERT_EQ(gpus.size(), 1u);  // connectors and render nodes are not adapters
    // The name joins two entries of the PCI table: "AMD" from the vendor's bracketed "[AMD/ATI]"
    // and the bracketed product text of the device. What stands before that bracket, "Navi 22",
    // becomes the video processor.
    EXPECT_EQ(gpus[0].name, "AMD Radeon RX 6700/6700 XT/6750 XT / 6800M/6850M XT");
    EXPECT_EQ(gpus[0].adapter_ram, 12868124672);  // the whole VRAM, not the visible window
    // The same text as the kernel release of this tree: the adapter reports the kernel's version
    // as its driver version.
    EXPECT_EQ(gpus[0].driver_version, "6.5.0-1-amd64");
    EXPECT_EQ(gpus[0].video_processor, "Navi 22");
    EXPECT_EQ(gpus[0].horizontal_resolution, 2560);
    EXPECT_EQ(gpus[0].vertical_resolution, 1600);
}

TEST(LaptopFixture, CollectorAndRatingOverTheTree) {
    auto stats = std::make_shared<LinuxSystemStats>(kLaptop);
    auto provider = std::make_shared<FixtureProvider>(kLaptop);
    auto host = std::make_shared<LinuxHostIdentity>(kLaptop);
    std::ostringstream console;
    // The collector gets a provider, not an open source, so this also covers opening the facts.
    // Its messages go to the string stream, where the test can check them.
    HardwareInfo info(stats, provider, default_registry(), host, console);

    Record memory = info.get_memory_info();
    EXPECT_EQ(memory.text("type"), "DDR5");
    EXPECT_EQ(memory.integer("speed"), 4800);
    ASSERT_EQ(memory.list("slots")->size(), 2u);
    // The collector turns bytes into GiB: 17179869184 / 1024^3 is 16.0.
    EXPECT_DOUBLE_EQ(memory.list("slots")->at(1).as_record().number("capacity"), 16.0);

    RecordList gpus = info.get_gpu_info();
    ASSERT_EQ(gpus.size(), 1u);
    EXPECT_EQ(gpus[0].as_record().text("resolution"), "2560 x 1600");
    EXPECT_EQ(gpus[0].as_record().integer("adapter_ram"), 12868124672);

    Record system = info.get_system_info();
    EXPECT_EQ(system.text("system"), "Fedora Linux 39 (Workstation Edition)");
    EXPECT_EQ(system.text("release"), "6.5.0-1-amd64");
    EXPECT_EQ(system.text("version"), "39");
    EXPECT_EQ(system.text("edition"), "Workstation Edition");
    EXPECT_EQ(system.text("machine"), "x86_64 (64-bit)");
    EXPECT_EQ(info.get_disk_info().size(), 2u);
    // Nothing was printed while all the sections above were collected.
    EXPECT_EQ(console.str(), "");

    // Reuses the statistics, provider and host of the collector, so both engines judge the same
    // tree. Each rating is a pair of a score and a detail record.
    ConfigRating rating(stats, provider, default_registry(), std::make_shared<LinuxStorageQuery>(kLaptop), host,
                        console);
    EXPECT_EQ(rating._rate_disk().second.text("type"), "NVMe SSD");
    EXPECT_EQ(rating._rate_cpu().first, 90);  // Ryzen 9, four logical processors
    EXPECT_EQ(rating._rate_gpu().first, 80);  // RX 6
}

TEST(VmFixture, NoSmbiosNoDrmVirtioDisk) {
    LinuxSystemStats stats(kVm);
    EXPECT_EQ(*stats.cpu_count(true), 2);
    EXPECT_EQ(*stats.cpu_count(false), 2);
    auto freq = stats.cpu_freq();
    ASSERT_TRUE(freq);
    EXPECT_DOUBLE_EQ(freq->current, 2096.009);
    // With no maximum to read, the frequency is still returned and its maximum is 0.0, so callers
    // must not divide by it.
    EXPECT_DOUBLE_EQ(freq->max, 0.0);
    // Without MemAvailable: free + buffers + cached + reclaimable - shared.
    EXPECT_EQ(stats.virtual_memory()->available, 1600000ull * 1024);
    EXPECT_DOUBLE_EQ(stats.swap_memory()->percent, 0.0);
    auto partitions = *stats.disk_partitions();
    EXPECT_EQ(mountpoints(partitions), (std::vector<std::string>{"/", "/data"}));
    // The overlay root stays in the listing although no block device backs it; the storage query
    // below finds nothing for it.
    EXPECT_EQ(partitions[0].fstype, "overlay");

    auto facts = facts_at(kVm);
    // Absent tables and adapters are a successful, empty answer and not a failure.
    EXPECT_TRUE(facts.memory_modules()->empty());
    EXPECT_TRUE(facts.graphics_adapters()->empty());
    auto drives = *facts.disk_drives();
    ASSERT_EQ(drives.size(), 1u);
    // The name is built from the PCI table, with "Red Hat, Inc." shortened to "Red Hat" in front
    // of the device name.
    EXPECT_EQ(drives[0].model, "Red Hat Virtio 1.0 block device");
    EXPECT_EQ(drives[0].interface_type, "VirtIO");
    EXPECT_EQ(drives[0].serial_number, "vm-disk-01");
    EXPECT_FALSE(drives[0].firmware);
    auto os = *facts.operating_systems();
    ASSERT_EQ(os.size(), 1u);
    EXPECT_EQ(os[0].caption, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(os[0].version, "12");
    // Brackets in the caption do not by themselves make an edition: "(bookworm)" gives none, while
    // the laptop's "(Workstation Edition)" does.
    EXPECT_FALSE(os[0].edition);

    LinuxStorageQuery storage(kVm);
    EXPECT_FALSE(storage.query("/"));  // an overlay root has no device of its own
    auto data = storage.query("/data");
    ASSERT_TRUE(data);
    // The facts are present with both flags false, which differs from the overlay root, where
    // there are no facts at all.
    EXPECT_FALSE(data->solid_state);
    EXPECT_FALSE(data->nvme);

    std::ostringstream console;
    HardwareInfo info(std::make_shared<LinuxSystemStats>(kVm), std::make_shared<FixtureProvider>(kVm),
                      default_registry(), std::make_shared<LinuxHostIdentity>(kVm), console);
    Record memory = info.get_memory_info();
    // Without modules the record keeps its keys and holds "Unknown", 0 and an empty list, so
    // readers of it need no special case.
    EXPECT_EQ(memory.text("type"), "Unknown");
    EXPECT_EQ(memory.integer("speed"), 0);
    EXPECT_TRUE(memory.list("slots")->empty());
    EXPECT_TRUE(info.get_gpu_info().empty());
}

TEST(MissingTree, ReadersFailClearly) {
    LinuxSystemStats stats("/nonexistent-quiva-root");
    // The statistics name the full path including the root, while the processor facts further down
    // name it without the root. The texts are compared exactly, so rewording a message breaks this
    // test.
    EXPECT_EQ(stats.virtual_memory().error(), "cannot read /nonexistent-quiva-root/proc/meminfo");
    EXPECT_EQ(stats.boot_time().error(), "cannot read /nonexistent-quiva-root/proc/stat");
    EXPECT_EQ(stats.cpu_percent(0).error(), "cannot read /nonexistent-quiva-root/proc/stat");
    EXPECT_EQ(stats.disk_partitions().error(), "cannot read the mount table");
    EXPECT_FALSE(stats.cpu_freq());
    auto facts = facts_at("/nonexistent-quiva-root");
    EXPECT_EQ(facts.processors().error(), "cannot read /proc/cpuinfo");
    // Disks and memory modules count as optional: a missing tree gives empty lists here, where
    // processors() fails.
    EXPECT_TRUE(facts.disk_drives()->empty());
    EXPECT_TRUE(facts.memory_modules()->empty());
    EXPECT_FALSE(LinuxStorageQuery("/nonexistent-quiva-root").query("/"));
}

TEST(DesktopUdevFixture, ModulesAndFullModelFromTheUdevDatabase) {
    const std::string root = std::string(QUIVA_FIXTURES_DIR) + "/hardware/desktop_udev";
    auto facts = facts_at(root);
    auto modules = *facts.memory_modules();
    ASSERT_EQ(modules.size(), 2u);  // the absent slot is not a module
    EXPECT_EQ(modules[0].capacity, 17179869184);
    EXPECT_EQ(modules[0].smbios_type, 0x1A);
    EXPECT_EQ(modules[0].speed, 3200);
    EXPECT_EQ(modules[0].part_number, "KF432C16BB/16");
    EXPECT_EQ(modules[1].device_locator, "DIMM_B1");  // device 10 after device 1
    EXPECT_EQ(modules[1].speed, 2666);
    // The rated speed is not copied into the configured speed when only the rated one is recorded.
    EXPECT_FALSE(modules[1].configured_speed);

    auto drives = *facts.disk_drives();
    ASSERT_EQ(drives.size(), 1u);
    // Cut to 16 bytes the model would read "Crucial CT128MX1".
    EXPECT_EQ(drives[0].model, "Crucial CT128MX100SSD1");  // sysfs has only 16 bytes of it
    EXPECT_EQ(drives[0].interface_type, "SATA");
    EXPECT_EQ(drives[0].serial_number, "14330CEFF2EE");
    EXPECT_EQ(drives[0].firmware, "MU03");

    auto storage = LinuxStorageQuery(root).query("/");
    ASSERT_TRUE(storage);
    EXPECT_TRUE(storage->solid_state);
    EXPECT_FALSE(storage->nvme);
}

namespace {

// A copy of the laptop's tree in a temporary folder, for values no machine gives.
struct LaptopCopy {
    std::string root;
    LaptopCopy() {
        // The process id keeps test processes running side by side apart. Within one process all
        // copies share this path, so only one may live at a time.
        root = (std::filesystem::temp_directory_path() / ("quiva-laptop-" + std::to_string(::getpid()))).string();
        // Clears what an aborted run with the same process id may have left, since copying onto
        // existing files fails.
        std::filesystem::remove_all(root);
        // Links are copied as links. Following them would turn one sysfs file into several
        // separate copies, and a value written to one would not show through the others.
        std::filesystem::copy(kLaptop, root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }
    ~LaptopCopy() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Replaces the whole file. The path starts with a slash because it is appended to the root,
    // and the temporary stream closes at the end of the statement, so a reader made afterwards
    // sees the text.
    void write(const std::string& file, const std::string& text) const {
        std::ofstream(root + file, std::ios::trunc) << text;
    }
};

}  // namespace

TEST(ImpossibleValues, MemoryTotalsClampToUnknown) {
    const LaptopCopy copy;
    const std::string rest = "MemFree: 1000 kB\nMemAvailable: 2000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n";
    // Negative, too large to parse, not a number and empty. 18014398509481984 is 2^54: it parses,
    // but times 1024 it is 2^64, which would wrap to 0 in 64 bits.
    for (const char* total : {"-5 kB", "-1", "99999999999999999999 kB", "18014398509481984 kB", "x kB", ""}) {
        // The other lines stay valid, so the failure can only come from the total.
        copy.write("/proc/meminfo", std::string("MemTotal: ") + total + "\n" + rest);
        EXPECT_EQ(LinuxSystemStats(copy.root).virtual_memory().error(), "no MemTotal in " + copy.root + "/proc/meminfo")
            << total;
    }
    // A negative available figure is no figure: estimated from the caches instead.
    copy.write("/proc/meminfo", "MemTotal: 4000 kB\nMemFree: 1000 kB\nMemAvailable: -7 kB\nCached: 500 kB\n");
    const VirtualMemory vm = *LinuxSystemStats(copy.root).virtual_memory();
    EXPECT_EQ(vm.total, 4000u * 1024);
    // 1000 kB free plus 500 kB cached; the fields the file lacks add nothing.
    EXPECT_EQ(vm.available, 1500u * 1024);
    EXPECT_GE(vm.percent, 0.0);
}

TEST(ImpossibleValues, BytesPerSectorClampsToUnknown) {
    const LaptopCopy copy;
    const std::string file =
        "/sys/devices/pci0000:00/0000:00:02.4/0000:02:00.0/nvme/nvme0/nvme0n1/queue/logical_block_size";
    // 9223372036854775807 still fits a signed 64-bit number and 4294967296 is 2^32, which would
    // become 0 if cut to 32 bits, so parsing alone is not enough and the range must be checked.
    for (const char* sector : {"-512", "0", "99999999999999999999", "9223372036854775807", "4294967296", "abc"}) {
        copy.write(file, std::string(sector) + "\n");
        const auto drives = *facts_at(copy.root).disk_drives();
        // The drive itself must survive a bad sector size; stopping here also guards the index
        // below.
        ASSERT_FALSE(drives.empty());
        EXPECT_FALSE(drives[0].bytes_per_sector.has_value()) << sector;
    }
    copy.write(file, "4096\n");
    // A valid size in the same file is read back, which shows that the rejections above came from
    // the values and not from a wrong path.
    EXPECT_EQ(*(*facts_at(copy.root).disk_drives())[0].bytes_per_sector, 4096);
}
