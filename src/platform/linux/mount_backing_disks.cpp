#include "platform/linux/block_devices.h"

#include "platform/linux/sysfs_text.h"
#include "platform/path_rules.h"

#include <set>
#include <sstream>

namespace quiva {

namespace {

struct MountEntry {
    std::string numbers;  // "major:minor"
    std::string fstype;
    std::string source;
};

// The last mount on a point is the one in view.
std::optional<MountEntry> mount_entry(const std::string& root, const std::string& mountpoint) {
    auto text = sysfs::read_text(below_root(root, "/proc/self/mountinfo"));
    if (!text) return std::nullopt;
    std::optional<MountEntry> found;
    for (const auto& line : sysfs::split_lines(*text)) {
        std::istringstream in(line);
        std::string id, parent, numbers, mount_root, mount_point, field;
        if (!(in >> id >> parent >> numbers >> mount_root >> mount_point)) continue;
        while (in >> field && field != "-") {
        }
        MountEntry entry{numbers, "", ""};
        in >> entry.fstype >> entry.source;
        if (mount_point == mountpoint) found = entry;
    }
    return found;
}

// The sysfs folder of a /dev name: "/dev/sda2", "/dev/mapper/luks-…", "/dev/vg/root".
std::string block_folder_of_source(const std::string& root, const std::string& source) {
    if (source.rfind("/dev/", 0) != 0) return {};
    const std::string block = below_root(root, "/sys/class/block");
    if (source.rfind("/dev/mapper/", 0) == 0) {
        const std::string name = source.substr(12);
        for (const auto& entry : sysfs::list_names(block))
            if (sysfs::read_line(block + "/" + entry + "/dm/name").value_or("") == name)
                return sysfs::real_path(block + "/" + entry);
        return {};
    }
    // "/dev/vg/root" and other links in /dev point at the kernel's name.
    std::string kernel_name = sysfs::base_name(source);
    const std::string linked = sysfs::real_path(below_root(root, source));
    if (!linked.empty()) kernel_name = sysfs::base_name(linked);
    return sysfs::real_path(block + "/" + kernel_name);
}

// The device folders of the btrfs file system that has `member` among its devices,
// or of the only btrfs file system when the member is not known.
std::vector<std::string> btrfs_devices(const std::string& root, const std::string& member) {
    const std::string btrfs = below_root(root, "/sys/fs/btrfs");
    std::vector<std::vector<std::string>> filesystems;
    for (const auto& fsid : sysfs::list_names(btrfs)) {
        const std::string devices = btrfs + "/" + fsid + "/devices";
        std::vector<std::string> folders;
        bool has_member = false;
        for (const auto& name : sysfs::list_names(devices)) {
            std::string folder = sysfs::real_path(devices + "/" + name);
            if (folder.empty()) continue;
            if (!member.empty() && folder == member) has_member = true;
            folders.push_back(std::move(folder));
        }
        if (folders.empty()) continue;
        if (has_member) return folders;
        filesystems.push_back(std::move(folders));
    }
    if (member.empty() && filesystems.size() == 1) return filesystems.front();
    return {};
}

// Follows slaves/ down from a block device to the whole disks beneath it.
void collect_disks(const std::string& root, const std::string& folder, int depth, std::set<std::string>& seen,
                   std::set<std::string>& disks) {
    if (folder.empty() || depth > 16 || !seen.insert(folder).second) return;
    const auto slaves = sysfs::list_names(folder + "/slaves");
    if (!slaves.empty()) {
        for (const auto& slave : slaves)
            collect_disks(root, sysfs::real_path(folder + "/slaves/" + slave), depth + 1, seen, disks);
        return;
    }
    const std::string whole = sysfs::exists(folder + "/partition")
                                  ? parent_path(folder, linux_path_rules()).value_or("")
                                  : folder;
    const std::string name = sysfs::base_name(whole);
    // A loop device or a RAM disk at the bottom is no physical disk to ask about.
    if (!is_disk_name(name) || !sysfs::exists(below_root(root, "/sys/block/" + name + "/device"))) return;
    disks.insert(name);
}

}  // namespace

std::vector<std::string> disks_for_mount(const std::string& root, const std::string& mountpoint) {
    auto entry = mount_entry(root, mountpoint);
    if (!entry) return {};

    // Major 0 is the anonymous block device that btrfs (among others) mounts under.
    const bool anonymous = entry->numbers.rfind("0:", 0) == 0;
    std::string device;
    if (!anonymous) device = sysfs::real_path(below_root(root, "/sys/dev/block/" + entry->numbers));
    if (device.empty()) device = block_folder_of_source(root, entry->source);

    std::vector<std::string> starts;
    if (entry->fstype == "btrfs") starts = btrfs_devices(root, device);
    if (starts.empty() && !device.empty()) starts.push_back(device);

    std::set<std::string> seen, disks;
    for (const auto& start : starts) collect_disks(root, start, 0, seen, disks);
    return {disks.begin(), disks.end()};
}

}  // namespace quiva
