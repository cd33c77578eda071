#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quiva {

// Whole physical disks below `root`/sys/block, by name in sorted order: entries with a
// device link, without CD drives, loop, zram and ram disks, and eMMC boot and RPMB areas.
std::vector<std::string> physical_disk_names(const std::string& root);

// Whether a /sys/block name is a disk of its own rather than a virtual or auxiliary device.
bool is_disk_name(const std::string& name);

// "NVMe", "USB", "SATA", "SCSI", "VirtIO", "MMC" or empty when the bus is not recognised.
std::string disk_transport(const std::string& root, const std::string& disk);

// The physical disks that hold the file system mounted at `mountpoint`, sorted: the mount's
// device (by number, by /dev or /dev/mapper name, or by btrfs's own device list when the
// number is anonymous), then every device-mapper and md layer (LUKS, LVM, RAID) followed
// through slaves/ down to whole disks. Empty when nothing resolves (ZFS, overlay, tmpfs).
std::vector<std::string> disks_for_mount(const std::string& root, const std::string& mountpoint);

// A path below the root folder ("/" means the live system).
std::string below_root(const std::string& root, const std::string& absolute);

}  // namespace quiva
