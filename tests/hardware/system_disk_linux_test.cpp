// The disk behind a mount point on machines unlike this one: btrfs on LUKS, LVM across
// two disks, multi-device btrfs, eMMC boards, overlay and ZFS roots.
#include "engines/hardware/config_rating.h"
#include "hardware_fakes.h"
#include "platform/linux/block_devices.h"
#include "platform/linux/linux_host_identity.h"
#include "platform/linux/linux_storage_query.h"
#include "platform/linux/linux_system_stats.h"
#include "platform/linux/linux_hardware_facts.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

std::string machine(const char* name) { return std::string(QUIVA_FIXTURES_DIR) + "/hardware/" + name; }

std::vector<std::string> drive_ids(const std::string& root) {
    std::vector<std::string> ids;
    for (const auto& drive : *LinuxHardwareFacts(root).disk_drives()) ids.push_back(drive.device_id.value_or(""));
    return ids;
}

}  // namespace

TEST(SystemDisk, MountsResolveThroughEveryLayerToPhysicalDisks) {
    using Disks = std::vector<std::string>;
    const struct {
        const char* machine;
        const char* mountpoint;
        Disks disks;
    } cases[] = {
        {"luks_btrfs_laptop", "/", {"nvme0n1"}},  // btrfs's anonymous number, found by its device list
        {"luks_btrfs_laptop", "/home", {"nvme0n1"}},
        {"luks_btrfs_laptop", "/boot/efi", {"nvme0n1"}},
        {"lvm_desktop", "/", {"sda", "sdb"}},  // one logical volume over two disks
        {"lvm_desktop", "/data", {"nvme0n1", "sdc"}},  // two-disk btrfs named by one member
        {"lvm_desktop", "/srv/mirror", {"sda", "sdb"}},  // number unknown to sysfs: the /dev link
        {"lvm_desktop", "/tank", {}},  // ZFS has no block device to follow
        {"lvm_desktop", "/nowhere", {}},
        {"soc_emmc_board", "/", {"mmcblk0"}},
        {"nvme_laptop", "/", {"nvme0n1"}},
        {"desktop_udev", "/", {"sda"}},
        {"vm", "/", {}},  // overlay
        {"vm", "/data", {"vda"}},
        {"no-such-machine", "/", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(disks_for_mount(machine(c.machine), c.mountpoint), c.disks) << c.machine << " " << c.mountpoint;
}

TEST(SystemDisk, SlowestDiskSetsTheClassAndUnresolvedRootsKeepTheFallback) {
    const struct {
        const char* machine;
        const char* mountpoint;
        std::optional<StorageFacts> facts;
    } cases[] = {
        {"luks_btrfs_laptop", "/", StorageFacts{true, true}},
        {"lvm_desktop", "/", StorageFacts{false, false}},  // SSD and spinning disk: the spinning one
        {"lvm_desktop", "/data", StorageFacts{false, false}},
        {"lvm_desktop", "/boot", StorageFacts{true, false}},
        {"soc_emmc_board", "/", StorageFacts{true, false}},
        {"lvm_desktop", "/tank", std::nullopt},
        {"vm", "/", std::nullopt},
    };
    for (const auto& c : cases) {
        auto facts = LinuxStorageQuery(machine(c.machine)).query(c.mountpoint);
        ASSERT_EQ(facts.has_value(), c.facts.has_value()) << c.machine << " " << c.mountpoint;
        if (!facts) continue;
        EXPECT_EQ(facts->solid_state, c.facts->solid_state) << c.machine << " " << c.mountpoint;
        EXPECT_EQ(facts->nvme, c.facts->nvme) << c.machine << " " << c.mountpoint;
    }

    // The rating reads the encrypted btrfs root as the NVMe disk it is, not as a hard disk.
    const std::string root = machine("luks_btrfs_laptop");
    std::ostringstream console;
    ConfigRating rating(std::make_shared<LinuxSystemStats>(root), std::make_shared<FakeFactProvider>(),
                        default_registry(), std::make_shared<LinuxStorageQuery>(root),
                        std::make_shared<LinuxHostIdentity>(root), console);
    auto [score, detail] = rating._rate_disk();
    EXPECT_EQ(score, 95);
    EXPECT_EQ(detail.text("type"), "NVMe SSD");
}

TEST(DiskList, OnlyWholePhysicalDisksAreListed) {
    // eMMC boot areas and RPMB, zram, loop, RAM disks and device-mapper volumes are no disks.
    EXPECT_EQ(drive_ids(machine("soc_emmc_board")), (std::vector<std::string>{"/dev/mmcblk0"}));
    EXPECT_EQ(drive_ids(machine("luks_btrfs_laptop")), (std::vector<std::string>{"/dev/nvme0n1"}));
    EXPECT_EQ(drive_ids(machine("lvm_desktop")),
              (std::vector<std::string>{"/dev/nvme0n1", "/dev/sda", "/dev/sdb", "/dev/sdc"}));
    for (const char* name : {"mmcblk0boot0", "mmcblk1boot1", "mmcblk0rpmb", "zram0", "loop12", "ram3", "sr0"})
        EXPECT_FALSE(is_disk_name(name)) << name;
    for (const char* name : {"sda", "nvme0n1", "mmcblk0", "vda", "xvda", "md0"}) EXPECT_TRUE(is_disk_name(name)) << name;
}
