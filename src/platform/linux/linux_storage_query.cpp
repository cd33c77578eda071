#include "platform/linux/linux_storage_query.h"

#include "platform/linux/block_devices.h"
#include "platform/linux/sysfs_text.h"

namespace quiva {

namespace {

// Slower classes rank lower: a spinning disk, a solid-state disk, an NVMe disk.
int speed_rank(const StorageFacts& facts) { return facts.nvme ? 2 : facts.solid_state ? 1 : 0; }

}  // namespace

std::optional<StorageFacts> LinuxStorageQuery::query(const std::string& drive) {
    // When several disks hold the file system, the slowest one sets its pace.
    std::optional<StorageFacts> slowest;
    for (const auto& disk : disks_for_mount(_root, drive)) {
        auto rotational = sysfs::read_integer(below_root(_root, "/sys/block/" + disk + "/queue/rotational"));
        if (!rotational) continue;
        StorageFacts facts;
        facts.solid_state = *rotational == 0;
        facts.nvme = disk_transport(_root, disk) == "NVMe";
        if (!slowest || speed_rank(facts) < speed_rank(*slowest)) slowest = facts;
    }
    return slowest;
}

std::shared_ptr<StorageQuery> default_storage_query() { return std::make_shared<LinuxStorageQuery>(); }

}  // namespace quiva
