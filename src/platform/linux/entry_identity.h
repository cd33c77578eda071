#pragma once

#include "platform/folder_identity.h"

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

// Where the entry lives, in the terms the mount predicate reads.
inline FolderIdentity folder_identity(const EntryId& id) {
    return {true, id.dev, id.has_mount_id, id.mount_id, id.mount_root, id.length, id.allocated};
}

// True when `entry`, found inside the folder `folder`, is a mount point as
// is_other_mount judges it.
inline bool is_mount_point_in(const EntryId& folder, const EntryId& entry) {
    return is_other_mount(folder_identity(folder), folder_identity(entry));
}

bool same_entry(const EntryId& a, const EntryId& b);

}  // namespace quiva::posix
