#pragma once

#include <cstdint>

namespace quiva {

// Where a folder lives: the device of its file system and, where the system
// names it, the mount it belongs to (a bind mount has its own).
struct FolderIdentity {
    bool known = false;  // false: the system could not say
    std::uint64_t device = 0;
    bool has_mount_id = false;
    std::uint64_t mount_id = 0;
    bool mount_root = false;      // the kernel marks it as the root of a mount
    std::uint64_t length = 0;     // the folder's own status size (not its contents)
    std::uint64_t allocated = 0;  // blocks × 512 of the folder itself
};

// Whether `inner`, met inside `outer`, lies across a mount boundary that no
// scan enters and no delete crosses: another device (a btrfs subvolume or
// snapshot keeps the mount ID but not the device), another mount ID where
// both are known (a bind mount of the same device), or a folder the kernel
// marks as a mount root. False where either side is unknown.
bool is_other_mount(const FolderIdentity& outer, const FolderIdentity& inner);

}  // namespace quiva
