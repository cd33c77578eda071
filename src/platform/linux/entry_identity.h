#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace quiva::posix {

// Who an entry is and which mount holds it, read without following a final
// symbolic link.
struct EntryId {
    mode_t mode = 0;  // 0 when unknown
    dev_t dev = 0;
    ino_t ino = 0;
    std::uint64_t mount_id = 0;
    bool has_mount_id = false;  // the kernel told the mount ID (statx, Linux 5.8+)
    bool mount_root = false;    // the kernel said it is the root of a mount
    std::uint64_t length = 0;     // its own status size
    std::uint64_t allocated = 0;  // blocks x 512
};

// The entry `name` of the open folder `dir_fd`, or the folder itself when
// `name` is empty: the one status reader of the Linux backend. Never
// triggers an automount nor waits for a network file system to sync.
// Absent with errno set.
std::optional<EntryId> entry_id(int dir_fd, const char* name);

// True when `entry`, found inside the folder `folder`, is a mount point: its
// mount differs from the folder's (mount IDs where the kernel gives both, so
// a bind mount on the same device counts; devices otherwise), or the kernel
// marks it as a mount root.
bool is_mount_point_in(const EntryId& folder, const EntryId& entry);

bool same_entry(const EntryId& a, const EntryId& b);

}  // namespace quiva::posix
