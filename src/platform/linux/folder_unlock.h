#pragma once

#include "platform/file_system.h"

#include <string>

namespace quiva::posix {

// Gives the owner read, write and search permission on the open folder
// `dir_fd`: on POSIX the right to list and remove entries lies in the folder
// that holds them.
void unlock_folder(int dir_fd);

// unlinkat(dir_fd, name, flags) with the owner given write and search
// permission on the folder for the call; the folder's mode is restored after.
FsError unlink_in_unlocked_folder(int dir_fd, const std::string& name, int flags, const std::string& path);

}  // namespace quiva::posix
