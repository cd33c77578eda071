/*
 * Tells a boundary by device first, then by mount id where both folders have one; an unknown
 * identity never counts as a boundary.
 */
#include "engines/scan/file_system_boundary.h"

namespace quiva {

bool is_other_file_system(const FolderIdentity& start, const FolderIdentity& folder) {
    if (!start.known || !folder.known) return false;
    if (start.device != folder.device) return true;
    return start.has_mount_id && folder.has_mount_id && start.mount_id != folder.mount_id;
}

}  // namespace quiva
