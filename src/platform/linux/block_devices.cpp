#include "platform/linux/block_devices.h"

#include "platform/linux/sysfs_text.h"

#include <climits>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace quiva {

namespace {

bool exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

std::string real_path(const std::string& p) {
    char buffer[PATH_MAX];
    if (!::realpath(p.c_str(), buffer)) return {};
    return buffer;
}

std::string base_name(const std::string& p) {
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string parent_of(const std::string& p) {
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

}  // namespace

std::string below_root(const std::string& root, const std::string& absolute) {
    if (root.empty() || root == "/") return absolute;
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + absolute;
}

std::vector<std::string> physical_disk_names(const std::string& root) {
    std::vector<std::string> disks;
    const std::string block = below_root(root, "/sys/block");
    for (const auto& name : sysfs::list_names(block)) {
        const std::string dir = block + "/" + name;
        if (!exists(dir + "/device")) continue;
        if (name.compare(0, 2, "sr") == 0) continue;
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
    const std::string device = real_path(dir);
    if (device.find("/usb") != std::string::npos) return "USB";
    if (device.find("/nvme") != std::string::npos) return "NVMe";
    if (device.find("/ata") != std::string::npos) return "SATA";
    if (device.find("/virtio") != std::string::npos) return "VirtIO";
    if (device.find("/mmc") != std::string::npos) return "MMC";
    auto transport = sysfs::read_line(dir + "/device/transport");
    if (transport && *transport == "nvme") return "NVMe";
    if (device.find("/host") != std::string::npos || exists(dir + "/device/scsi_disk")) return "SCSI";
    return {};
}

std::optional<std::string> disk_for_mount(const std::string& root, const std::string& mountpoint) {
    auto text = sysfs::read_text(below_root(root, "/proc/self/mountinfo"));
    if (!text) return std::nullopt;
    std::string numbers, source;
    for (const auto& line : sysfs::split_lines(*text)) {
        std::istringstream in(line);
        std::string id, parent, majmin, mount_root, mount_point, field;
        if (!(in >> id >> parent >> majmin >> mount_root >> mount_point)) continue;
        while (in >> field && field != "-") {
        }
        std::string fstype, src;
        in >> fstype >> src;
        // The last mount on a point is the one in view.
        if (mount_point == mountpoint) {
            numbers = majmin;
            source = src;
        }
    }
    if (numbers.empty()) return std::nullopt;

    std::string dir = real_path(below_root(root, "/sys/dev/block/" + numbers));
    if (dir.empty() && source.compare(0, 5, "/dev/") == 0)
        dir = real_path(below_root(root, "/sys/class/block/" + base_name(source)));
    // Device-mapper and md layers name what they sit on in slaves/.
    for (int depth = 0; !dir.empty() && depth < 8; ++depth) {
        auto slaves = sysfs::list_names(dir + "/slaves");
        if (slaves.empty()) break;
        dir = real_path(dir + "/slaves/" + slaves.front());
    }
    if (dir.empty()) return std::nullopt;
    if (exists(dir + "/partition")) dir = parent_of(dir);
    return base_name(dir);
}

}  // namespace quiva
