#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quiva {

// Whole physical disks below `root`/sys/block, by name in sorted order:
// entries with a device link (so no loop, zram or device-mapper), CD drives left out.
std::vector<std::string> physical_disk_names(const std::string& root);

// "NVMe", "USB", "SATA", "SCSI", "VirtIO", "MMC" or empty when the bus is not recognised.
std::string disk_transport(const std::string& root, const std::string& disk);

// The whole disk that holds the file system mounted at `mountpoint`, following
// partitions and device-mapper layers (LVM, LUKS) down to a physical disk.
std::optional<std::string> disk_for_mount(const std::string& root, const std::string& mountpoint);

// A path below the root folder ("/" means the live system).
std::string below_root(const std::string& root, const std::string& absolute);

}  // namespace quiva
