#include "platform/linux/linux_storage_query.h"

#include "platform/linux/block_devices.h"
#include "platform/linux/sysfs_text.h"

namespace quiva {

std::optional<StorageFacts> LinuxStorageQuery::query(const std::string& drive) {
    auto disk = disk_for_mount(_root, drive);
    if (!disk) return std::nullopt;
    auto rotational = sysfs::read_integer(below_root(_root, "/sys/block/" + *disk + "/queue/rotational"));
    if (!rotational) return std::nullopt;
    StorageFacts facts;
    facts.solid_state = *rotational == 0;
    facts.nvme = disk_transport(_root, *disk) == "NVMe";
    return facts;
}

std::shared_ptr<StorageQuery> default_storage_query() { return std::make_shared<LinuxStorageQuery>(); }

}  // namespace quiva
