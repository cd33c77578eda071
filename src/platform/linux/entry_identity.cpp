/*
 * Reads type, device, inode, mount data and sizes of an entry through statx, or through fstatat
 * where statx does not exist, into one record whose device and inode tell entries apart.
 */
#include "platform/linux/entry_identity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quiva::posix {

std::optional<EntryId> entry_id(int dir_fd, const char* name) {
    // With an empty name, AT_EMPTY_PATH makes the call describe dir_fd itself.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    constexpr unsigned kMask = STATX_TYPE | STATX_INO | STATX_MNT_ID | STATX_SIZE | STATX_BLOCKS;
    EntryId id;
    struct statx sx {};
    if (statx(dir_fd, name, flags | AT_STATX_DONT_SYNC, kMask, &sx) == 0) {
        id.mode = (sx.stx_mask & STATX_TYPE) ? sx.stx_mode : 0;
        id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        id.ino = sx.stx_ino;
        id.has_mount_id = (sx.stx_mask & STATX_MNT_ID) != 0;
        id.mount_id = sx.stx_mnt_id;
        // The attribute bit means something only when the mask marks it as supported.
        id.mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        id.length = sx.stx_size;
        id.allocated = sx.stx_blocks * 512;
        return id;
    }
    // Any other error is the answer for this entry, and errno stays set for the caller.
    if (errno != ENOSYS) return std::nullopt;
    // Without statx only the device tells mounts apart.
    struct stat st {};
    if (fstatat(dir_fd, name, &st, flags) != 0) return std::nullopt;
    id.mode = st.st_mode;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.length = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    id.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    return id;
}

// Inode numbers are unique only within one device.
bool same_entry(const EntryId& a, const EntryId& b) { return a.dev == b.dev && a.ino == b.ino; }

}  // namespace quiva::posix
