/*
 * Tells mounts apart by the root mark or device first, and by mount IDs only when both exist.
 */
#include "platform/folder_identity.h"

namespace quiva {

bool is_other_mount(const FolderIdentity& outer, const FolderIdentity& inner) {
    if (!outer.known || !inner.known) return false;
    if (inner.mount_root || outer.device != inner.device) return true;
    return outer.has_mount_id && inner.has_mount_id && outer.mount_id != inner.mount_id;
}

}  // namespace quiva
