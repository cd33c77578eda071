/*
 * Lists the mounted drives and measures how full one is. The partition list starts from the mount
 * table, keeps the mounts whose type needs a block device, drops repeated mount points and those
 * that are not directories, and puts the root in front if it did not get through. Usage comes from
 * statvfs on the path below the root folder.
 */
#include "platform/linux/linux_system_stats.h"

#include "platform/linux/sysfs_text.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace quiva {

namespace {

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescape_mount_field(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool octal = true;
            for (std::size_t k = 1; k <= 3; ++k)
                if (field[i + k] < '0' || field[i + k] > '7') octal = false;
            if (octal) {
                // Three octal digits form one byte: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
                out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0'));
                // Together with the loop's own step this passes the backslash and its three
                // digits. An incomplete escape is copied as it stands.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// File system types that need a block device ("nodev" ones do not).
std::optional<std::set<std::string>> block_filesystem_types(const std::string& file) {
    auto text = sysfs::read_text(file);
    if (!text) return std::nullopt;
    std::set<std::string> types;
    for (const auto& line : sysfs::split_lines(*text)) {
        if (line.empty() || line.compare(0, 5, "nodev") == 0) continue;
        auto name = sysfs::trim(line);
        if (!name.empty()) types.insert(name);
    }
    return types;
}

// stat follows symbolic links, so a link to a folder counts; a path that cannot be examined does
// not.
bool is_directory(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Outcome<std::vector<Partition>> LinuxSystemStats::disk_partitions() {
    auto text = sysfs::read_text(path("/proc/self/mounts"));
    if (!text) text = sysfs::read_text(path("/proc/mounts"));
    if (!text) return Failure{"cannot read the mount table"};
    // An unreadable list gives no value, unlike an empty set, and switches the test below to the
    // "/dev/" prefix of the device.
    auto block_types = block_filesystem_types(path("/proc/filesystems"));

    std::vector<Partition> partitions;
    std::set<std::string> seen;
    std::optional<Partition> root_entry;
    for (const auto& line : sysfs::split_lines(*text)) {
        std::istringstream in(line);
        std::string device, mountpoint, fstype, opts;
        if (!(in >> device >> mountpoint >> fstype >> opts)) continue;
        // Unescaping must wait until the line is split, or a space within a path would break the
        // field apart.
        device = unescape_mount_field(device);
        mountpoint = unescape_mount_field(mountpoint);
        Partition p{mountpoint, mountpoint, fstype, opts};
        // Remembered before the filters, so that a root without a block device still brings its
        // type and options to the entry added at the end.
        if (mountpoint == "/" && !root_entry) root_entry = p;

        bool on_block_device = block_types ? block_types->count(fstype) > 0
                                           : device.compare(0, 5, "/dev/") == 0;
        if (device.empty() || device == "none" || !on_block_device) continue;
        // A mount point mounted over twice is one drive.
        if (!seen.insert(mountpoint).second) continue;
        if (!is_directory(path(mountpoint))) continue;
        partitions.push_back(std::move(p));
    }
    // The root is always a drive, even on an overlay or tmpfs root.
    if (!seen.count("/")) {
        Partition root = root_entry.value_or(Partition{"/", "/", "", ""});
        partitions.insert(partitions.begin(), std::move(root));
    }
    return partitions;
}

Outcome<DiskUsage> LinuxSystemStats::disk_usage(const std::string& p) {
    struct statvfs st {};
    if (::statvfs(path(p).c_str(), &st) != 0) {
        // Saved first, because building the message may change errno.
        const int error = errno;
        return Failure{"statvfs " + p + ": " + std::strerror(error)};
    }
    // The block counts are in units of f_frsize; f_bsize stands in when that is 0.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    DiskUsage usage;
    usage.total = static_cast<std::uint64_t>(st.f_blocks) * unit;
    const std::uint64_t free_for_root = static_cast<std::uint64_t>(st.f_bfree) * unit;
    const std::uint64_t free_for_user = static_cast<std::uint64_t>(st.f_bavail) * unit;
    usage.free = free_for_user;
    // The comparison keeps the unsigned subtraction from wrapping round to a huge number.
    usage.used = usage.total > free_for_root ? usage.total - free_for_root : 0;
    // The share counts only the space a normal user can reach, as df does.
    const std::uint64_t user_total = usage.used + free_for_user;
    // With 100 units in total, 20 free and 15 of them open to users, 80 are used and the share is
    // 80 / 95, rounded to 84.2.
    usage.percent = user_total == 0
                        ? 0.0
                        : std::round(static_cast<double>(usage.used) / user_total * 1000.0) / 10.0;
    return usage;
}

}  // namespace quiva
