/*
 * Finds physical disks and their bus from the sysfs tree under a given root. Listing filters the
 * block entries by name, then by device link and SCSI type. The transport is judged from the disk
 * name, then the resolved device path, then single attributes.
 */
#include "platform/linux/block_devices.h"

#include "platform/linux/sysfs_text.h"

namespace quiva {

std::string below_root(const std::string& root, const std::string& absolute) {
    if (root.empty() || root == "/") return absolute;
    // Trailing slashes go first: "/tmp/r/" with "/sys/block" gives "/tmp/r/sys/block".
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + absolute;
}

bool is_disk_name(const std::string& name) {
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (starts("sr") || starts("loop") || starts("ram") || starts("zram")) return false;
    // An eMMC card shows its boot partitions and replay-protected area beside the user area.
    if (starts("mmcblk") && (name.find("boot") != std::string::npos || name.find("rpmb") != std::string::npos))
        return false;
    return true;
}

std::vector<std::string> physical_disk_names(const std::string& root) {
    std::vector<std::string> disks;
    const std::string block = below_root(root, "/sys/block");
    for (const auto& name : sysfs::list_names(block)) {
        const std::string dir = block + "/" + name;
        if (!is_disk_name(name) || !sysfs::exists(dir + "/device")) continue;
        // SCSI peripheral type 5 is a CD/DVD drive, not a disk.
        if (sysfs::read_integer(dir + "/device/type").value_or(0) == 5) continue;
        disks.push_back(name);
    }
    return disks;
}

std::string disk_transport(const std::string& root, const std::string& disk) {
    if (disk.compare(0, 4, "nvme") == 0) return "NVMe";
    if (disk.compare(0, 6, "mmcblk") == 0) return "MMC";
    const std::string dir = below_root(root, "/sys/block/" + disk);
    const std::string device = sysfs::real_path(dir);
    // The order matters: USB and SATA disks also have a "/host" part in their path, so the
    // specific buses must be tested before the SCSI fallback below.
    if (device.find("/usb") != std::string::npos) return "USB";
    if (device.find("/nvme") != std::string::npos) return "NVMe";
    if (device.find("/ata") != std::string::npos) return "SATA";
    if (device.find("/virtio") != std::string::npos) return "VirtIO";
    if (device.find("/mmc") != std::string::npos) return "MMC";
    // Reached only when the resolved path named no known bus, for example when it came back empty.
    auto transport = sysfs::read_line(dir + "/device/transport");
    if (transport && *transport == "nvme") return "NVMe";
    if (device.find("/host") != std::string::npos || sysfs::exists(dir + "/device/scsi_disk")) return "SCSI";
    return {};
}

}  // namespace quiva
