#pragma once

#include "platform/file_system.h"

#include <string>
#include <vector>

namespace quiva::posix {

// An error record for errno `err`; `path`, when given, is named in the text.
FsError errno_error(int err, const std::string& path = {});

// A path with an embedded NUL would name a different file once handed to the
// system; such paths are refused.
bool has_nul(const std::string& path);

// Gives the owner read, write and search permission on the folder `name` of
// the folder `dir_fd`. Anything else is left alone: removing a file needs
// only its folder's permission, and a file's mode is shared with its hard
// links elsewhere.
FsError make_entry_owner_writable(int dir_fd, const std::string& name);

struct DirEntry {
    std::string name;
    bool is_dir = false;   // a real folder, not a link to one
    bool is_link = false;
};

// Opens the folder `name` inside `dir_fd` (AT_FDCWD for a path) for a walk:
// never through a symbolic link. Returns -1 with errno set on failure.
int open_dir_nofollow(int dir_fd, const std::string& name);

// Reads every entry of the open folder `fd` in listing order, "." and ".."
// excluded. `fd` stays open. Returns false with errno set on failure.
bool read_entries(int fd, std::vector<DirEntry>& out);

}  // namespace quiva::posix
