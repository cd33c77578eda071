#pragma once

#include "platform/dir_listing.h"

namespace quiva {

// Whether a scan that started in `start` must leave `folder` unentered: it is
// the mount point of another file system (another device) or another mount of
// any file system (a bind mount, which could loop back into the tree). Where the
// system could not say, the folder is entered.
bool is_other_file_system(const FolderIdentity& start, const FolderIdentity& folder);

}  // namespace quiva
